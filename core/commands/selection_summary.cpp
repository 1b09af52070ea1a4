/*
 * Keeps the one selection summary record and answers questions from it. Readers of the type and
 * counts first check that the record still describes the current page, while the text style reader
 * refreshes it beforehand.
 */
#include "core/commands/selection_summary.h"

#include "core/model/sketch.h"

namespace {

SelectionSummary g_summary = {};

}  // namespace

const SelectionSummary& CurrentSelectionSummary() { return g_summary; }

SelectionSummary& MutableSelectionSummary() { return g_summary; }

bool SelectionSummaryIsCurrent() {
  const Sketch* page = CurrentPage();
  // The page pointer alone is not enough: a different selection counter on the same page also
  // makes the record out of date.
  return g_summary.built && page && g_summary.page == page && g_summary.selectionCounter == page->selectionCounter;
}

// Zeroing clears built, so the next currency check fails.
void InvalidateSelectionSummary() { g_summary = {}; }

bool GetSummarizedSelectionType(int32_t* type, int32_t* count) {
  bool current = SelectionSummaryIsCurrent();
  if (type) *type = current ? g_summary.commonType : 0;
  if (count) *count = current ? static_cast<int32_t>(g_summary.flags[kFlagSelectedCount]) : 0;
  return current;
}

int32_t GetSelectionSummaryCount(int32_t index) {
  if (index < 0 || index >= kSummaryCountCount || !SelectionSummaryIsCurrent()) return 0;
  return g_summary.counts[index];
}

bool GetSelectionTextStyle(TextStyle* style) {
  RefreshSelectionSummary();  // also outside a menu refresh (the text bar's buttons)
  bool some = g_summary.built && g_summary.flags[kFlagSomeShowText] != 0;
  if (style) {
    if (some) {
      *style = g_summary.textStyle;
    } else {
      FillTextStyle(style, 0);
    }
  }
  return some;
}
