#include "tests/support/undo_inspect.h"

#include "core/sketch.h"
#include "core/undo.h"

int UndoDepth(const Sketch* page) {
  int n = 0;
  for (const UndoRecord* r = page->lastDoneUndo; r; r = r->older) ++n;
  return n;
}

std::vector<UndoEntryView> UndoEntriesOf(const UndoRecord* record) {
  std::vector<UndoEntryView> entries;
  const uint32_t* w = UndoEntries(record);
  const uint32_t* end = w + record->wordCount;
  while (w < end) {
    uint32_t type = UndoEntryTypeOf(*w), length = UndoEntryLengthOf(*w);
    ++w;
    if (type == kUndoEntryEnd) break;
    uint32_t words = (length + 3) / 4;
    entries.push_back({type, std::vector<uint32_t>(w, w + words)});
    w += words;
  }
  return entries;
}
