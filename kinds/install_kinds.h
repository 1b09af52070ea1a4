// The one place that fills the kind table's and the construction-code
// table's entries owned by the construction kinds, and the kinds' group of
// the core's layer hooks.
#pragma once

/* Installs every construction kind's operation entries and the kinds' layer hooks; idempotent. */
void InstallConstructionKinds();

/*
** Fills the kind entries of the core's layer hooks (core/model/
** layer_hooks.h: the transformation dialog record, the locus check,
** points, straight objects and coordinate systems); idempotent.
*/
void InstallKindLayerHooks();
