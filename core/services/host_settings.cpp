#include "core/services/host_settings.h"

#include <cstdint>

#include "core/services/ui_services.h"

namespace {

std::string& PreferencesPath() {
  static std::string path;
  return path;
}

}  // namespace

const std::string& GetPreferencesPath() { return PreferencesPath(); }

void SetPreferencesPath(std::string_view path) { PreferencesPath().assign(path); }

void GetScreenResolution(int16_t* pixelsPerInch) {
  int32_t dpi = GetScreenPixelsPerInch();
  if (pixelsPerInch && dpi > 0 && dpi <= INT16_MAX) *pixelsPerInch = static_cast<int16_t>(dpi);
}

void ForwardInvalidateToolboxItem(int32_t item) { UpdateMotionBarItem(item); }
