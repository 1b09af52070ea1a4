// The construction entries the pointer dispatches through: the installer
// fills every one, and without them a construction tool's gestures reach no
// construction run.
#include "interact/toolbox/tool_entries.h"

#include <gtest/gtest.h>

#include <cstring>

#include "interact/toolbox/toolbox.h"
#include "tests/support/page_fixture.h"
#include "tests/support/sketch_harness.h"

namespace {

using Entry = void (*)();
// Keeps the division below exact, so that the array of pointers covers the whole table.
static_assert(sizeof(ConstructionEntries) % sizeof(Entry) == 0, "the table holds function pointers only");
constexpr size_t kEntryCount = sizeof(ConstructionEntries) / sizeof(Entry);

TEST(ToolEntriesTest, TheInstallerFillsEveryEntry) {
  // Copying the table into an array lets the test walk it by index, so an entry added later is
  // checked without a change here. The pointers are only compared, not called through this type.
  Entry entries[kEntryCount];
  std::memcpy(entries, &InstalledConstructionEntries(), sizeof entries);
  for (size_t i = 0; i < kEntryCount; ++i) EXPECT_NE(entries[i], nullptr) << "entry " << i << " is left empty";
}

TEST(ToolEntriesTest, APointToolClickGoesThroughTheEntries) {
  NoObjectLeft noObjectLeft;
  SketchHarness s;
  SelectTool(kToolPoint);
  const ConstructionEntries* installed = &InstalledConstructionEntries();
  const int32_t depth = s.UndoDepth();
  // The table is shared state, so the installed one is kept above and put back before the second
  // click. The same click at the same place then differs only in the entries.
  SetConstructionEntries(nullptr);
  s.Click(120, 80);
  EXPECT_EQ(s.UndoDepth(), depth) << "no construction without the entries";
  SetConstructionEntries(installed);
  s.Click(120, 80);
  EXPECT_EQ(s.UndoDepth(), depth + 1) << "the click made its point as one undo step";
}

}  // namespace
