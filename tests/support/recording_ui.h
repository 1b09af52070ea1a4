// RecordingUi: a headless stand-in for the platform's user-interface
// services. Every entry of the services table records its call (the entry's
// name and its text, number, real and pointer arguments in order) and
// answers from a script; the tick clock moves only when a test moves it.
// Installed for the lifetime of the object.
//
// Answers, in the order they are looked for:
//   1. answers queued for the entry by name (QueueAnswerFor), in order;
//   2. for the entries that ask the user (ShowMessageDialog, ShowMessageBox,
//      RunModalDialog, RunCalculator), answers queued with QueueAnswer, in
//      order, whichever of them asks;
//   3. the entry's standing answer (SetStandingAnswer);
//   4. the neutral answer: 0, false, null.
// An entry that must fill an out argument can be replaced in Services().
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/services/ui_services.h"

struct RecordedCall {
  std::string name;                  // the entry's name, e.g. "ShowMessageDialog"
  std::vector<std::string> text;     // its text arguments in order (null as "")
  std::vector<int64_t> numbers;      // its integer arguments in order
  std::vector<double> reals;         // its floating-point arguments in order
  std::vector<const void*> pointers; // its other pointer arguments in order
};

class RecordingUi {
 public:
  RecordingUi();
  ~RecordingUi();
  RecordingUi(const RecordingUi&) = delete;
  RecordingUi& operator=(const RecordingUi&) = delete;

  // The tick clock (GetTickCount, which is not recorded): starts at 1000.
  void SetTick(uint32_t ms) { tick_ = ms; }
  void AdvanceTick(uint32_t ms) { tick_ += ms; }
  uint32_t Tick() const { return tick_; }

  // The script.
  void QueueAnswer(int answer) { answers_.push_back(answer); }
  void QueueAnswerFor(const std::string& entry, int64_t answer) { queued_[entry].push_back(answer); }
  void QueuePointerFor(const std::string& entry, const void* answer);
  void SetStandingAnswer(const std::string& entry, int64_t answer) { standing_[entry] = answer; }

  const std::vector<RecordedCall>& Calls() const { return calls_; }
  std::vector<RecordedCall> CallsNamed(const std::string& name) const;
  void ClearCalls() { calls_.clear(); }

  // The installed table; a test may replace an entry, which takes effect at once.
  UiServices& Services() { return services_; }

  // Used by the recording entries.
  static RecordingUi* Current();
  void Record(RecordedCall call) { calls_.push_back(std::move(call)); }
  int NextAnswer();
  int64_t AnswerFor(const std::string& entry, bool asksUser);

 private:
  UiServices services_;
  const UiServices* previous_;
  RecordingUi* previousCurrent_;
  uint32_t tick_ = 1000;
  std::deque<int> answers_;
  std::map<std::string, std::deque<int64_t>> queued_;
  std::map<std::string, int64_t> standing_;
  std::vector<RecordedCall> calls_;
};
