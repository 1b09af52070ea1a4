#include "kinds/install_kinds.h"

#include "kinds/path_table.h"

void InstallConstructionKinds() {
  // Each kind's installer is called from here as the kind is built.
  InstallPathTable();
}
