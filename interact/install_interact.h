// Fills the engine tables' entries owned by the interaction layer (undo entry
// handlers, command handlers, state functions, the action button kind).
#pragma once

/* Installs the interaction layer's table entries; idempotent. */
void InstallInteraction();
