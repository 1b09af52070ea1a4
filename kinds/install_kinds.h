// The one place that fills the kind table's and the construction-code
// table's entries owned by the construction kinds.
#pragma once

/* Installs every construction kind's operation entries; idempotent. */
void InstallConstructionKinds();
