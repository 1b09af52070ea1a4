#include "tests/support/recording_ui.h"

namespace {

RecordingUi* g_current = nullptr;

uint32_t RecTick() { return g_current ? g_current->Tick() : 0; }

int RecShowMessageDialog(const char* caption, const char* text, int32_t code, int32_t buttonStyle,
                         int32_t callerFlag, int32_t noticeFlag) {
  g_current->Record({"ShowMessageDialog", {caption, text}, {code, buttonStyle, callerFlag, noticeFlag}});
  return g_current->NextAnswer();
}

const UiServices kRecordingServices = {
    .GetTickCount = RecTick,
    .ShowMessageDialog = RecShowMessageDialog,
};

}  // namespace

RecordingUi::RecordingUi() : previous_(InstallUiServices(&kRecordingServices)) { g_current = this; }

RecordingUi::~RecordingUi() {
  InstallUiServices(previous_);
  g_current = nullptr;
}

RecordingUi* RecordingUi::Current() { return g_current; }

std::vector<RecordedCall> RecordingUi::CallsNamed(const std::string& name) const {
  std::vector<RecordedCall> out;
  for (const auto& c : calls_) {
    if (c.name == name) out.push_back(c);
  }
  return out;
}

int RecordingUi::NextAnswer() {
  if (answers_.empty()) return 0;
  int a = answers_.front();
  answers_.pop_front();
  return a;
}
