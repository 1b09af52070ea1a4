// Least forms of the Edit commands the text editor takes part in and that
// are built with the Edit menu: the editor's side of Cut, Copy and Paste
// (handlers 52 to 54) and Paste's state. Cut and Copy are installed only
// into empty slots, so the full commands, when present, take precedence;
// the editor's Paste is handed to the window side's paste, which pastes
// pictures when no editor is open. Once the Edit commands are built this
// file goes.
#pragma once

#include <cstdint>

/* Fills the empty slots of handlers 52 and 53 with the editor's Cut and Copy. */
void InstallStandinCommands();

/* Paste's state with an editor open on the front page: enabled while the clipboard holds text. */
int32_t EditorPasteState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                         uint32_t* parameter);

/* Pastes the clipboard's text into the front page's editor; nothing without one. */
int32_t EditorPasteCommand(uint32_t parameter);
