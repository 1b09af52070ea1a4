// The window side of the text layer: the port texts are measured on outside
// painting (a measuring device context), the text port of a drawing port
// (the port over its current device context), and formatted text on the
// clipboard as mark-up ("DVL400MfsFormat") beside its plain text.
#pragma once

#include <cstdint>

struct DrawPort;
class TextPort;

namespace winport {

/* Installs the measuring port and the drawing ports' text source into the text layer. */
void InstallTextPorts();

/* The text port over the drawing port's current device context; null without one. */
TextPort* TextPortOfPort(DrawPort* port);

}  // namespace winport
