// The engine's layers above the core, for programs that are not the
// application: tests, benchmarks and fuzz targets call this where the
// program's start-up installs the text engine, the interaction layer and the
// kinds, so that the core's layer hooks reach the same code.
#pragma once

/*
** Fills every group of the core's layer hooks (labels and the text editor,
** running modes, motion, buttons and tools, the kinds' records and
** accessors); no other table entry is touched.
*/
void InstallEngineLayerHooks();
