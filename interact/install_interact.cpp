#include "interact/install_interact.h"

void InstallInteraction() {
  // The interaction layer's table entries are installed from here as they are built.
}
