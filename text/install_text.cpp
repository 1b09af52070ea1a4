#include "text/install_text.h"

void InstallTextEngine() {
  // The text-like kinds' text entries are installed from here as they are built.
}
