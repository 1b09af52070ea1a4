// The engine's File commands: handlers 7 (Open), 8 (Save, or Save As for
// any parameter but 17), 12 (New) and 45 (Close) of the command table.
// Each ends a custom tool being applied (but Save) and hands the class
// library's command to the main frame at once.
#pragma once

/* Registers the four handlers in the command table. */
void InstallFileCommands();
