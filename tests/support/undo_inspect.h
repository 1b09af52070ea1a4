// Reading undo records in tests: the steps of a page and their entries.
#pragma once

#include <cstdint>
#include <vector>

struct Sketch;
struct UndoRecord;

struct UndoEntryView {
  uint32_t type;
  std::vector<uint32_t> payload;  // the payload's 32-bit words
};

/* The number of done steps of the page (from the last done record to the oldest). */
int UndoDepth(const Sketch* page);

/* The entries of a record in stored order, up to its end word. */
std::vector<UndoEntryView> UndoEntriesOf(const UndoRecord* record);
