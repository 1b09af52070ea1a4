// Fills the kind table's text entries owned by the formatted-text engine.
#pragma once

/* Installs the text engine's operation entries; idempotent. */
void InstallTextEngine();
