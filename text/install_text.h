// Fills the kind table's text entries owned by the formatted-text engine,
// and the text layer's group of the core's layer hooks (labels, the text
// editor).
#pragma once

/* Installs the text engine's operation entries and its layer hooks; idempotent. */
void InstallTextEngine();

/* Fills the text entries of the core's layer hooks (core/model/layer_hooks.h); idempotent. */
void InstallTextLayerHooks();
