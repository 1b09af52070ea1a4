#include "winport/ui_services_qt.h"

#include "core/ui_services.h"
#include "platform/message_box.h"
#include "platform/ticks.h"

namespace {

int MessageDialog(const char* caption, const char* text, int32_t /*code*/, int32_t buttonStyle,
                  int32_t /*callerFlag*/, int32_t /*noticeFlag*/) {
  return PlatformMessageBox(caption, text, buttonStyle) ? 1 : 0;
}

const UiServices kPlatformServices = {
    .GetTickCount = PlatformTickCount,
    .ShowMessageDialog = MessageDialog,
};

}  // namespace

void InstallPlatformUiServices() { InstallUiServices(&kPlatformServices); }
