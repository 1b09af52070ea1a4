// Where labels sit on paths: the anchor operations the text layer places
// labels with, over the path table.
#pragma once

/* Installs the anchor operations into the text layer's label placement. */
void InstallLabelAnchors();
