/*
 * Turns undo chains and records into counts and vectors that tests can compare.
 */
#include "tests/support/undo_inspect.h"

#include "core/model/sketch.h"
#include "core/undo/undo.h"

int UndoDepth(const Sketch* page) {
  int n = 0;
  for (const UndoRecord* r = page->lastDoneUndo; r; r = r->older) ++n;
  return n;
}

std::vector<UndoEntryView> UndoEntriesOf(const UndoRecord* record) {
  std::vector<UndoEntryView> entries;
  ForEachUndoEntry(record, [&](uint32_t type, std::span<const uint32_t> payload) {
    // The payload is copied, so the view does not depend on the record's storage.
    entries.push_back({type, std::vector<uint32_t>(payload.begin(), payload.end())});
  });
  return entries;
}
