// Engine start-up and shut-down, and the exit request by which the engine's
// Quit command reaches the application.
//
// The application starts the engine once, before any document exists, and
// shuts it down when the main frame window is destroyed. Both are
// idempotent: starting a running engine and shutting down a stopped one do
// nothing.
#pragma once

#include <cstdint>

/*
** Starts the engine, in this order: the memory reserve; the stream table;
** the separator strings and the build-tag test; a custom colour table of
** the default colours; the preference defaults, then the preferences file;
** the display metrics; the status provider and the exit request reset; the
** print scale of the screen; the type names; the Tool Folder scan queued as
** an idle task. Answers 1, or 0 after undoing everything made so far (the
** stream table, the reserve, the colour table, the preferences read) when
** the stream table cannot be made, the strings belong to another build or
** the display metrics cannot be set up. 1 at once when already started.
*/
int32_t EngineInit();

/*
** Shuts the engine down: writes the preferences file when an exit request
** asked for it or the preferences changed since start-up, then frees the
** menu entries, the stream table, the status text, the custom colour table,
** the Tool Folder's tool lists and the memory reserve. Answers false only
** when the preferences had to be written and could not be; true otherwise
** (also when the engine was not running).
*/
bool EngineShutdown();

/* Whether the engine is started. */
bool EngineStarted();

// --- The exit request ----------------------------------------------------------

/* Records a pending request; code 1 asks shut-down to write the preferences. */
void PostExitRequest(int32_t code, int32_t value);

/* When a request is pending, gives its code and value and answers true; false otherwise. */
bool TakeExitRequest(int32_t* code, int32_t* value);

/* Clears the pending flag only: the code stays for shut-down. */
void ClearExitRequest();

/* The engine's Quit command: ends a custom tool's use in progress and posts the request (1, 1). */
int32_t QuitCommand(uint32_t parameter);

// --- For tests ----------------------------------------------------------------

/* Replaces the strings check of start-up (LoadSeparatorStrings); null restores it. */
using StartupStringCheck = bool (*)();
void SetStartupStringCheck(StartupStringCheck check);
