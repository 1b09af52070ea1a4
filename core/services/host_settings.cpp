/*
 * Holds the host's paths in process-wide storage that the setters replace, and passes screen and
 * item requests to the platform.
 */
#include "core/services/host_settings.h"

#include <cstdint>
#include <utility>

#include "core/services/ui_services.h"

namespace {

// Built on first call, so it is ready even during another file's static initialisation.
std::string& PreferencesPath() {
  static std::string path;
  return path;
}

std::vector<std::string>& ToolFolderPaths() {
  static std::vector<std::string> paths;
  return paths;
}

}  // namespace

const std::string& GetPreferencesPath() { return PreferencesPath(); }

void SetPreferencesPath(std::string_view path) { PreferencesPath().assign(path); }

const std::vector<std::string>& GetToolFolderPaths() { return ToolFolderPaths(); }

void SetToolFolderPaths(std::vector<std::string> paths) { ToolFolderPaths() = std::move(paths); }

void GetScreenResolution(int16_t* pixelsPerInch) {
  int32_t dpi = GetScreenPixelsPerInch();
  // A value above 32767 would not fit the 16-bit field, so the old one stays, as for 0.
  if (pixelsPerInch && dpi > 0 && dpi <= INT16_MAX) *pixelsPerInch = static_cast<int16_t>(dpi);
}

void ForwardInvalidateToolboxItem(int32_t item) { UpdateMotionBarItem(item); }
