// The engine's view of a drawing port. A DrawPort is the drawing state of one
// sketch view (device contexts, off-screen image, fade layer, scroll position,
// clip and update rectangles, contrast and highlight colours). It is built
// and owned by the window side; the engine only passes it on to renderers and
// reads what it needs through the services table (core/services/ui_views.h):
// its current device context (where drawing goes), its window device context
// (where the text editor draws its caret and frame), and its contrast and
// highlight colours.
#pragma once

struct DrawPort;       // opaque to the engine
struct DeviceContext;  // the drawing layer's device context, opaque to the engine
