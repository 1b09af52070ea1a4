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

constexpr char kFormattedTextFormat[] = "DVL400MfsFormat";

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

bool PutClipboardText(const char* markup, int32_t markupLength, const char* plain, int32_t plainLength) {
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard) return false;
  auto* data = new QMimeData;
  if (markup && markupLength > 0) data->setData(QLatin1String(kFormattedTextFormat), QByteArray(markup, markupLength));
  data->setText(QString::fromUtf8(plain ? plain : "", std::max(plainLength, 0)));
  clipboard->setMimeData(data);
  return true;
}

int32_t GetClipboardText(char* buffer, int32_t size, int32_t* markup) {
  QClipboard* clipboard = QApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data) return 0;
  QByteArray bytes;
  if (data->hasFormat(QLatin1String(kFormattedTextFormat))) {
    bytes = data->data(QLatin1String(kFormattedTextFormat));
    if (markup) *markup = 1;
  } else if (data->hasText()) {
    bytes = data->text().toUtf8();
    if (markup) *markup = 0;
  }
  if (buffer && size > 0) {
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(bytes.size()), size - 1);
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(n));
    buffer[n] = '\0';
  }
  return static_cast<int32_t>(bytes.size());
}

}  // namespace winport
