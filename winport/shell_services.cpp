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

bool ShellMenusReady() { return g_shell && g_shell->menusReady && g_shell->menusReady(); }

void ForEachShellDocument(const std::function<void(const ShellDocumentInfo&)>& visit) {
  if (!g_shell || !g_shell->forEachDocument) return;
  g_shell->forEachDocument(
      [](const ShellDocumentInfo& info, void* data) {
        (*static_cast<const std::function<void(const ShellDocumentInfo&)>*>(data))(info);
      },
      const_cast<std::function<void(const ShellDocumentInfo&)>*>(&visit));
}

bool RunFrameCommand(int32_t id) { return g_shell && g_shell->runFrameCommand && g_shell->runFrameCommand(id); }

void ShowToolboxTool(int32_t button, int32_t image) {
  if (g_shell && g_shell->showToolboxTool) g_shell->showToolboxTool(button, image);
}

void* ShellBarWidget(ShellBar bar) { return g_shell && g_shell->barWidget ? g_shell->barWidget(bar) : nullptr; }

void SetShellBarTitle(ShellBar bar, const char* text) {
  if (g_shell && g_shell->setBarTitle) g_shell->setBarTitle(bar, text ? text : "");
}

void* ShellMainWindow() { return g_shell && g_shell->mainWindow ? g_shell->mainWindow() : nullptr; }

void SetLongOperationBusy(bool busy) { g_busy = busy; }
bool LongOperationBusy() { return g_busy; }

}  // namespace winport
