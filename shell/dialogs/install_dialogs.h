// The shell's dialogs handed to the window side's services: the message
// dialog that engine alerts and refused entries show, the progress dialog
// of long operations, the calculator, the text style dialog, the object
// Properties sheet, the command dialogs the engine asks for by dialog kind
// and the New Tool dialog. The main frame installs them when it is made and
// takes them back when it goes.
#pragma once

namespace shell {

void InstallShellDialogs();
void RemoveShellDialogs();

}  // namespace shell
