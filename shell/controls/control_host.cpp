/*
 * Finds a control's host by walking up its parents, and holds the shared pop-up flag.
 */
#include "shell/controls/control_host.h"

#include <QWidget>

namespace {

// A plain flag, not a count: one false clears it even after two trues.
bool g_popupOpen = false;

}  // namespace

ControlHost* HostOf(const QWidget* control) {
  // Starts at the parent, so a control that is itself a host is skipped; null yields null.
  for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* host = dynamic_cast<ControlHost*>(w)) return host;
  }
  return nullptr;
}

void SetPopupOpen(bool open) { g_popupOpen = open; }

bool PopupOpen() { return g_popupOpen; }
