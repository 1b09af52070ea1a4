// Least form of Edit > Paste for pictures, until the Edit commands and the
// clipboard formats are built: the paste availability reports only whether
// the clipboard offers a picture, the Paste entry ("粘贴图片(&P)") is enabled
// while it does, and Paste pastes it (PastePicture); with a text editor open
// they are the editor's paste of the clipboard's text. Each part is filled in
// only where the real one has not been installed, so the real commands take
// over as they come.
#pragma once

namespace shell {

/* Fills Paste's state function (17), its handler (54) and the engine entry UpdatePasteAvailability where empty. */
void InstallPicturePasteStandIn();

}  // namespace shell
