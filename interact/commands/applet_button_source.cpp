#include "interact/commands/applet_button_source.h"

#include "core/document/applet/applet_sources.h"
#include "interact/commands/awaited_parts.h"

void InstallAppletButtonSource() { MutableAppletSources()->buttonTypeAndOptions = ActionButtonTypeAndOptions; }
