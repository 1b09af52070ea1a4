#include "kinds/install_kinds.h"

void InstallConstructionKinds() {
  // Each kind's installer is called from here as the kind is built.
}
