/*
 * Forwards requests to a table of function pointers installed from outside, and gives a neutral
 * answer when the table or the entry asked for is absent. Every forwarding call reads the table
 * pointer anew, so installing or removing a table takes effect with the next call. The pointer and
 * the busy flag are plain globals without a lock.
 */
#include "winport/shell_services.h"

namespace winport {

namespace {

// Borrowed, not copied: the table must stay alive until another one or null is installed.
const ShellServices* g_shell = nullptr;
bool g_busy = false;

}  // namespace

void InstallShellServices(const ShellServices* services) { g_shell = services; }
const ShellServices* InstalledShellServices() { return g_shell; }

bool IsShellBarVisible(ShellBar bar) { return g_shell && g_shell->isBarVisible && g_shell->isBarVisible(bar); }

// False can mean that the bar was hidden before the call or that no table or entry could be asked.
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

bool RunFrameCommand(int32_t id) { return g_shell && g_shell->runFrameCommand && g_shell->runFrameCommand(id); }

void ShowToolboxTool(int32_t button, int32_t image) {
  if (g_shell && g_shell->showToolboxTool) g_shell->showToolboxTool(button, image);
}

void* ShellBarWidget(ShellBar bar) { return g_shell && g_shell->barWidget ? g_shell->barWidget(bar) : nullptr; }

void SetShellBarTitle(ShellBar bar, const char* text) {
  if (g_shell && g_shell->setBarTitle) g_shell->setBarTitle(bar, text ? text : "");
}

void* ShellMainWindow() { return g_shell && g_shell->mainWindow ? g_shell->mainWindow() : nullptr; }

// A null visit is dropped here, so the entry can call it without a test.
void ForEachShellDocument(void (*visit)(SketchDocument*, Sketch*, void*), void* data) {
  if (g_shell && g_shell->forEachDocument && visit) g_shell->forEachDocument(visit, data);
}

/* Every name is free while no document is open. */
bool IsDocumentNameFree(const char* name) {
  // The tests are negated, unlike in the other wrappers, because the neutral answer here is true.
  return !g_shell || !g_shell->isDocumentNameFree || g_shell->isDocumentNameFree(name ? name : "");
}

void GetDocumentTitle(SketchDocument* document, char* buffer, int32_t size) {
  // Ends the buffer before the entry is called, so the caller reads an empty title when nothing
  // fills it.
  if (buffer && size > 0) buffer[0] = 0;
  if (g_shell && g_shell->getDocumentTitle && buffer && size > 0) g_shell->getDocumentTitle(document, buffer, size);
}

std::string ShellDocumentPath(const SketchDocument* document) {
  return g_shell && g_shell->documentPath && document ? g_shell->documentPath(document) : std::string();
}

void FitFramesToSketch(SketchDocument* document) {
  if (g_shell && g_shell->fitFramesToSketch && document) g_shell->fitFramesToSketch(document);
}

void OnPageSwitched(const PageSwitch* change) {
  if (g_shell && g_shell->onPageSwitched && change) g_shell->onPageSwitched(change);
}

void ResetViewImages(Sketch* page) {
  if (g_shell && g_shell->resetViewImages && page) g_shell->resetViewImages(page);
}

bool CanSaveWithoutPrompt() { return g_shell && g_shell->canSaveWithoutPrompt && g_shell->canSaveWithoutPrompt(); }

void ScrollSketchTo(int16_t x, int16_t y) {
  if (g_shell && g_shell->scrollSketchTo) g_shell->scrollSketchTo(x, y);
}

void ScheduleExtentUpdate() {
  if (g_shell && g_shell->scheduleExtentUpdate) g_shell->scheduleExtentUpdate();
}

bool OpenShellDocument(const std::string& path) {
  return g_shell && g_shell->openDocument && g_shell->openDocument(path);
}

// A flag, not a count: after two calls with true, a single false clears it. It works without a
// table.
void SetLongOperationBusy(bool busy) { g_busy = busy; }
bool LongOperationBusy() { return g_busy; }

}  // namespace winport
