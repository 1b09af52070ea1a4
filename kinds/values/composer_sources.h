// The kinds' side of the text layer's composer (text/labels/label_composer.h).
#pragma once

/* Installs the sources through which the composer reads value objects, calculations, functions and axes. */
void InstallComposerSources();
