// The shell's dialogs handed to the window side's services: the message
// dialog that engine alerts and refused entries show, and the progress
// dialog of long operations. The main frame installs them when it is made
// and takes them back when it goes.
#pragma once

namespace shell {

void InstallShellDialogs();
void RemoveShellDialogs();

}  // namespace shell
