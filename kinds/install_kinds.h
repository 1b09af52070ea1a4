// The one place that fills the kind table's and the construction-code
// table's entries owned by the construction kinds, their command handlers
// (Transform, Construct Locus, Iterate) and undo entries (a locus's range), and the
// kinds' group of the core's layer hooks.
#pragma once

/* Installs every construction kind's entries, commands, undo entries and layer hooks; idempotent. */
void InstallConstructionKinds();

/*
** Fills the kind entries of the core's layer hooks (core/model/
** layer_hooks.h: the transformation dialog record, the locus check,
** points, straight objects and coordinate systems); idempotent.
*/
void InstallKindLayerHooks();
