// Reading undo records in tests: the steps of a page and their entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/undo/undo.h"

struct Sketch;

struct UndoEntryView {
  uint32_t type;
  std::vector<uint32_t> payload;  // the payload's 32-bit words
};

/* The number of done steps of the page (from the last done record to the oldest). */
int UndoDepth(const Sketch* page);

/*
** Calls visit(type, payload words) for each entry of a record in stored
** order, up to its end word; a payload running past the record ends the walk.
*/
template <class Visit>
void ForEachUndoEntry(const UndoRecord* record, Visit visit) {
  const uint32_t* w = UndoEntries(record);
  const uint32_t* end = w + record->wordCount;
  while (w < end) {
    uint32_t type = UndoEntryTypeOf(*w), words = UndoPayloadWords(UndoEntryLengthOf(*w));
    ++w;
    if (type == kUndoEntryEnd || words > static_cast<size_t>(end - w)) return;
    visit(type, std::span<const uint32_t>(w, words));
    w += words;
  }
}

/* The entries of a record in stored order, up to its end word. */
std::vector<UndoEntryView> UndoEntriesOf(const UndoRecord* record);
