/*
 * Fills the core's layer hooks through the text, interaction and kinds installers.
 */
#include "tests/support/engine_layers.h"

#include "interact/install_interact.h"
#include "kinds/install_kinds.h"
#include "text/install_text.h"

void InstallEngineLayerHooks() {
  InstallTextLayerHooks();
  InstallInteractionLayerHooks();
  InstallKindLayerHooks();
}
