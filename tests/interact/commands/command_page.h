// The page of the command tests, on the scripted harness with the engine
// installed as the program installs it (kinds, text, interaction): free
// points A (100, 100), B (300, 100), C (200, 250) and D (400, 300), the
// segment AB, the line CD, the circle with centre C through D, the length
// of AB and a caption; a menu entry bound to every command row.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/commands/command_rows.h"
#include "tests/support/sketch_harness.h"

struct SketchObject;

// An entry's state after a refresh.
struct RowState {
  int32_t enabled;
  int32_t text;
  int32_t marks;
  int32_t handler;
  uint32_t parameter;
};

class CommandPage : public ::testing::Test {
 protected:
  CommandPage();
  ~CommandPage() override;

  /* Makes exactly these objects the selection, in this order (the first is the oldest). */
  void Select(std::initializer_list<SketchObject*> objects);
  void Select(const std::vector<SketchObject*>& objects);
  /* The objects named by the letters of a selection text: "A B AB CD circle length caption". */
  std::vector<SketchObject*> Named(const std::string& names);

  /* Refreshes every stale group and answers the row's state. */
  RowState StateOf(int32_t row);
  /* Runs the row's entry as a menu command. */
  int32_t Run(int32_t row) { return h.Menu(entry_[row]); }
  int32_t EntryOf(int32_t row) const { return entry_[row]; }

  SketchHarness h;
  SketchObject *A, *B, *C, *D, *AB, *CD, *circle, *length, *caption;
  std::map<std::string, SketchObject*> names;

 private:
  int32_t entry_[kCommandRowCount];
};

/* A caption at (x, y) with a short text; null on failure. */
SketchObject* MakeCaption(int32_t x, int32_t y);
