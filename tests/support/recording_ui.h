// RecordingUi: a headless stand-in for the platform's user-interface
// services. It records every call with its arguments, answers from a script,
// and runs a tick clock that tests move by hand. Installed for the lifetime
// of the object.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/ui_services.h"

struct RecordedCall {
  std::string name;                // the service's name, e.g. "ShowMessageDialog"
  std::vector<std::string> text;   // its text arguments in order
  std::vector<int64_t> numbers;    // its number arguments in order
};

class RecordingUi {
 public:
  RecordingUi();
  ~RecordingUi();
  RecordingUi(const RecordingUi&) = delete;
  RecordingUi& operator=(const RecordingUi&) = delete;

  // The tick clock: starts at 1000 and moves only when told to.
  void SetTick(uint32_t ms) { tick_ = ms; }
  void AdvanceTick(uint32_t ms) { tick_ += ms; }
  uint32_t Tick() const { return tick_; }

  // Scripted answers of dialogs and questions, taken in order; 0 when empty.
  void QueueAnswer(int answer) { answers_.push_back(answer); }

  const std::vector<RecordedCall>& Calls() const { return calls_; }
  std::vector<RecordedCall> CallsNamed(const std::string& name) const;
  void ClearCalls() { calls_.clear(); }

  // Used by the recording entries.
  static RecordingUi* Current();
  void Record(RecordedCall call) { calls_.push_back(std::move(call)); }
  int NextAnswer();

 private:
  const UiServices* previous_;
  uint32_t tick_ = 1000;
  std::deque<int> answers_;
  std::vector<RecordedCall> calls_;
};
