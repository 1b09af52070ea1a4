// What the web page export (core/document/applet/applet_sources.h) takes
// of the action buttons: a button's type and options.
#pragma once

/* Fills the interaction layer's entry of the export's sources; idempotent. */
void InstallAppletButtonSource();
