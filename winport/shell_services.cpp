#include "winport/shell_services.h"

namespace winport {

namespace {

const ShellServices* g_shell = nullptr;
bool g_busy = false;

}  // namespace

void InstallShellServices(const ShellServices* services) { g_shell = services; }
const ShellServices* InstalledShellServices() { return g_shell; }

bool IsShellBarVisible(ShellBar bar) { return g_shell && g_shell->isBarVisible && g_shell->isBarVisible(bar); }

bool ShowShellBar(ShellBar bar, bool show) {
  return g_shell && g_shell->showBar && g_shell->showBar(bar, show);
}

void SetShellStatusText(const char* text) {
  if (g_shell && g_shell->setStatusText) g_shell->setStatusText(text ? text : "");
}

void SetTextSizeBoxState(int32_t enabled) {
  if (g_shell && g_shell->setTextSizeBoxState) g_shell->setTextSizeBoxState(enabled);
}

void SetLongOperationBusy(bool busy) { g_busy = busy; }
bool LongOperationBusy() { return g_busy; }

}  // namespace winport
