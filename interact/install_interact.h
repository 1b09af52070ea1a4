// Fills the engine tables' entries owned by the interaction layer (undo entry
// handlers, command handlers, state functions, the action button kind), and
// the interaction group of the core's layer hooks.
#pragma once

/* Installs the interaction layer's table entries and its layer hooks; idempotent. */
void InstallInteraction();

/*
** Fills the interaction entries of the core's layer hooks
** (core/model/layer_hooks.h: running modes, motion, action buttons, custom
** tools, the pointer state); idempotent.
*/
void InstallInteractionLayerHooks();
