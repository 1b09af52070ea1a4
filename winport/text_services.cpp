#include "winport/text_services.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "platform/dc_text_port.h"
#include "platform/draw_port.h"
#include "platform/raster_dc.h"
#include "text/drawing/text_drawing.h"
#include "text/labels/object_text.h"

namespace winport {

namespace {


// The text ports of the device contexts drawn on lately. A DcTextPort only
// wraps its context, so a port made for a context serves every later use of
// that address; the oldest of the few kept is replaced.
constexpr size_t kKeptPorts = 8;
std::array<std::unique_ptr<DcTextPort>, kKeptPorts> g_ports;
size_t g_nextPort = 0;

// The measuring context lives as long as the program: the device-context
// objects it holds go with their own table, so it is never destroyed at exit.
DeviceContext* g_measureDc = nullptr;
DcTextPort* g_measurePort = nullptr;

}  // namespace

TextPort* TextPortOfPort(DrawPort* port) {
  DeviceContext* dc = port ? port->currentDc : nullptr;
  if (!dc) return nullptr;
  for (const auto& p : g_ports) {
    if (p && p->Dc() == dc) return p.get();
  }
  auto& slot = g_ports[g_nextPort];
  g_nextPort = (g_nextPort + 1) % kKeptPorts;
  slot = std::make_unique<DcTextPort>(dc);
  return slot.get();
}

void InstallTextPorts() {
  if (!g_measureDc) g_measureDc = CreateMeasureDc().release();
  if (!g_measurePort && g_measureDc) g_measurePort = new DcTextPort(g_measureDc);
  SetDesktopTextPort(g_measurePort);
  SetDrawPortTextSource(TextPortOfPort);
}

}  // namespace winport
