// What the web page export (core/document/applet/applet_sources.h) takes
// of the text layer: engine texts as UTF-8, an object's text as plain text
// and the height of its first line.
#pragma once

/* Fills the text layer's entries of the export's sources; idempotent. */
void InstallAppletTextSources();
