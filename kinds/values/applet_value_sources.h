// What the web page export (core/document/applet/applet_sources.h) takes
// of the kinds: values, compiled expressions, the sample count of a locus
// and the direction of an axis.
#pragma once

/* Fills the kinds' entries of the export's sources; idempotent. */
void InstallAppletValueSources();
