// The Preferences sheet and Document Options handed to the window side as
// the dialogs of their kinds (5 and 12). The main frame installs them with
// the other dialogs and takes them back when it goes.
#pragma once

namespace shell {

void InstallOptionDialogs();
void RemoveOptionDialogs();

}  // namespace shell
