// Installs the window side's renderers into the kind table at start-up.
#pragma once

namespace winport {

/*
** Fills the draw and drawSelected entries of every kind that has a renderer
** here and the element renderers of loci and iterated images, and installs
** the Iterate dialog grid's cell painter.
*/
void InstallRenderers();

}  // namespace winport
