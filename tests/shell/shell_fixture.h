// The fixture of the shell's tests: the engine started as the program starts
// it (platform services, the layers, EngineInit) on a preferences file of
// its own, the main frame created and shown, one untitled document in its
// view with the engine's menus, and the engine entries the window side calls
// recorded instead of run.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "interact/pointer/pointer.h"

class CDVLView;
class CMainFrame;
class CScribbleDoc;
struct Sketch;

// One call of an engine entry: its name and arguments.
struct EntryCall {
  std::string name;
  int32_t flags;  // flags, or the key code, or the character
  int16_t x;
  int16_t y;
  bool operator==(const EntryCall& o) const {
    return name == o.name && flags == o.flags && x == o.x && y == o.y;
  }
};
std::ostream& operator<<(std::ostream& os, const EntryCall& c);

// What the recording entries answer.
struct EntryAnswers {
  int32_t hoverCursor = 0;     // PointerCursorState
  bool printable = false;      // ComputePrintBounds
  int32_t printPages = 1;      // PrintPageCount
  int32_t mapKeys = 1;         // MapKeyToCommand answers this for a key it records
};

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  CMainFrame* frame() { return frame_; }
  CDVLView* view() { return view_; }
  Sketch* page();
  CScribbleDoc* doc();

  /* The calls recorded since the last Take, and forgets them. */
  std::vector<EntryCall> Take();
  /* The recorded calls of one entry. */
  std::vector<EntryCall> CallsOf(const std::string& name);

 public:
  static EntryAnswers answers;
  static std::vector<EntryCall> calls;

 private:
  QTemporaryDir dir_;
  CMainFrame* frame_ = nullptr;
  CDVLView* view_ = nullptr;
};
