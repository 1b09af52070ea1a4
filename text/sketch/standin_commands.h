// Least forms of the Edit commands the text editor takes part in and that
// are built with the Edit menu: the editor's side of Cut, Copy and Paste
// (handlers 52 to 54) and Paste's state. They are installed only into empty
// slots, so the full commands, when present, take precedence; once those
// are built this file goes.
#pragma once

/* Fills the empty slots of Paste's state and of handlers 52, 53 and 54 with the least forms. */
void InstallStandinCommands();
