/*
 * Stores ActionButtonTypeAndOptions in the applet sources' table, replacing whatever entry was
 * there.
 */
#include "interact/commands/applet_button_source.h"

#include "core/document/applet/applet_sources.h"
#include "interact/targets/action_buttons.h"

void InstallAppletButtonSource() { MutableAppletSources()->buttonTypeAndOptions = ActionButtonTypeAndOptions; }
