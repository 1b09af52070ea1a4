// What the parts of Document Options share while the dialog runs: the
// document and the two snapshots.
#pragma once

#include <cstdint>

#include "interact/docoptions/document_options.h"

struct ChunkedArray;
struct Sketch;
struct SketchDocument;

// A page as it was when the dialog opened.
struct PageSnapshotRow {
  Sketch* page;
  int32_t brokenLinks;             // link buttons on it whose target was missing
  char name[kOptionsNameBytes];    // empty for an unnamed page
};

struct PageSnapshot {
  int32_t pageCount;
  int32_t currentPage;   // index, -1 for none
  int32_t changed;
  int32_t showPageTabs;
  PageSnapshotRow rows[1];  // pageCount of them (at least one slot)
};

// A tool in the order it will have.
struct ToolSnapshotRow {
  int32_t tool;                   // its index in the tool list (at the start, then during the commit)
  char name[kOptionsNameBytes];   // always terminated
};

struct DocumentOptionsSession {
  SketchDocument* document;
  PageSnapshot* pages;
  ChunkedArray* tools;   // ToolSnapshotRow
  int32_t toolRows;
};

extern DocumentOptionsSession g_options;

/* Whether the page was in the document when the dialog opened. */
bool PageInSnapshot(const Sketch* page);

/* A row of the tool snapshot; null outside it. */
ToolSnapshotRow* ToolRow(int32_t row);
