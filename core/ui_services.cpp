/*
 * Forwards engine calls to the installed table of function pointers. With nothing installed,
 * g_services points at an all-null table instead of being null, so a wrapper tests just the entry
 * it calls.
 */
#include "core/ui_services.h"

#include <chrono>

namespace {

const UiServices kNoServices = {};
const UiServices* g_services = &kNoServices;

}  // namespace

const UiServices* InstallUiServices(const UiServices* services) {
  // The built-in table is reported as null, so the result can be passed back later to restore the
  // earlier state.
  const UiServices* previous = g_services == &kNoServices ? nullptr : g_services;
  // The pointer is kept, not a copy, so the table must outlive its installation.
  g_services = services ? services : &kNoServices;
  return previous;
}

const UiServices* InstalledUiServices() { return g_services == &kNoServices ? nullptr : g_services; }

uint32_t GetTickCount() {
  if (g_services->GetTickCount) return g_services->GetTickCount();
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  // Keeps the low 32 bits: 4294967300 ms becomes 4.
  return static_cast<uint32_t>(ms);
}

int ShowMessageDialog(const char* caption, const char* text, int32_t code, int32_t buttonStyle,
                      int32_t callerFlag, int32_t noticeFlag) {
  if (!g_services->ShowMessageDialog) return 0;
  return g_services->ShowMessageDialog(caption, text, code, buttonStyle, callerFlag, noticeFlag);
}

bool InitMenuBuilder() { return g_services->InitMenuBuilder && g_services->InitMenuBuilder(); }

void UpdateMotionBarItem(int32_t index) {
  if (g_services->UpdateMotionBarItem) g_services->UpdateMotionBarItem(index);
}

int32_t GetScreenPixelsPerInch() {
  return g_services->GetScreenPixelsPerInch ? g_services->GetScreenPixelsPerInch() : 0;
}
