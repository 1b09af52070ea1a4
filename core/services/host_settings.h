// What the application tells the engine about its host: the preferences
// file's path, the Tool Folder's candidate paths, the screen's resolution,
// and the window-side item the engine's command-state refresh updates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/* The preferences file's path, set by the application at start-up (empty until then). */
const std::string& GetPreferencesPath();
void SetPreferencesPath(std::string_view path);

/*
** The folders the Tool Folder may be, in the order they are tried: the
** first that can be opened is scanned (set by the application before the
** engine starts; empty until then).
*/
const std::vector<std::string>& GetToolFolderPaths();
void SetToolFolderPaths(std::vector<std::string> paths);

/*
** Stores the screen's horizontal pixels per inch (from the platform) in the
** preferences field given; leaves it unchanged when the platform gives no
** resolution.
*/
void GetScreenResolution(int16_t* pixelsPerInch);

/* Forwards to the platform's refresh of a Motion Controller bar item. */
void ForwardInvalidateToolboxItem(int32_t item);
