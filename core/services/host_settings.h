// What the application tells the engine about its host: the preferences
// file's path, the screen's resolution, and the window-side item the
// engine's command-state refresh updates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/* The preferences file's path, set by the application at start-up (empty until then). */
const std::string& GetPreferencesPath();
void SetPreferencesPath(std::string_view path);

/*
** Stores the screen's horizontal pixels per inch (from the platform) in the
** preferences field given; leaves it unchanged when the platform gives no
** resolution.
*/
void GetScreenResolution(int16_t* pixelsPerInch);

/* Forwards to the platform's refresh of a Motion Controller bar item. */
void ForwardInvalidateToolboxItem(int32_t item);
