// Document Options, engine side: the pages and the custom tools of the
// active document, managed while the dialog runs and then committed or put
// back exactly as they were.
//
// Before the dialog runs the document's pages and tools are snapshotted.
// Page edits (names, order, blank and copied pages, removals, the page-tabs
// option) happen on the document itself, so its window follows; tool edits
// (names, order, tools copied in, removals) happen on the tool snapshot and
// reach the tool list only on OK. After OK removed pages are disposed (once
// the user agreed to lose them and to break links to them); after Cancel,
// or a No, the document gets back its pages in their order with their
// names, its current page, its changed flag and its page-tabs option, and
// the tools copied in go again.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"

struct ProgressRecord;
struct Sketch;
struct SketchDocument;
struct SketchObject;

inline constexpr int32_t kOptionsNameCharacters = 80;             // page and tool names in the dialog
inline constexpr int32_t kOptionsNameBytes = 4 * kOptionsNameCharacters + 1;  // UTF-8 and its terminator

// The views of the dialog, and the value of its one field record.
enum DocumentOptionsView : int32_t {
  kOptionsPagesView = 0,
  kOptionsToolsView = 1,
};

// The questions of the commit.
inline constexpr ResultCode kQuestionBrokenLinks = 404;  // "Broken Link"
inline constexpr ResultCode kQuestionPagesRemoved = 405;  // "Pages Removed"

/*
** Runs Document Options on the active document, opening the pages view or
** the tools view: the snapshots (the current custom tool let go when it is
** one of the document's), any tool use cancelled, the dialog (DialogKind
** 12, help topic 40), then the pages and the tools applied after OK or put
** back after Cancel. The result of the tools' commit: false when a rename
** failed or nothing could be run.
*/
bool RunDocumentOptions(bool pagesView);

/* The Document Options command (handler 41): the pages view. */
int32_t RunDocumentOptionsPages(uint32_t parameter);

/* The document the dialog is run on (null while none is). */
SketchDocument* DocumentOptionsDocument();

// --- Snapshots and their commit ---------------------------------------------------------------

/* Snapshots the document's pages: count, current page, changed flag, page-tabs option; each page with its broken links and name. False when memory is short. */
bool SnapshotDocumentPages(SketchDocument* document);

/*
** Snapshots the document's tools (index and name of each), first letting
** go of the current custom tool when it is one of them. False when memory
** is short.
*/
bool SnapshotDocumentTools(SketchDocument* document);

/*
** The pages after the dialog. OK: when pages are gone, question 405; then,
** when a page left has more broken link buttons than at the start, question
** 404; agreed, the pages gone are disposed. Cancel or a No: the document is
** put back as snapshotted (pages added disposed, the order, count, names,
** changed flag, page-tabs option and current page restored, the tabs
** rebuilt). The snapshot is freed.
*/
void ApplyDocumentPages(bool ok);

/*
** The tools after the dialog. OK: tools copied in are kept, removed ones
** freed, the list put in the snapshot's order by swaps and renamed tools
** named (a failure ends the commit with false), moved and renamed tools
** marked changed and the document with them when anything changed.
** Cancel: rename marks cleared with the Script View's title given back,
** remove marks cleared, tools copied in removed; true. The snapshot is
** freed.
*/
bool ApplyDocumentTools(bool ok);

/* Frees both snapshots without applying anything. */
void FreeDocumentSnapshots();

// --- Page services ------------------------------------------------------------------------

/* The page's name (at most 80 characters) or, without one, its number; true when it has a name. */
bool GetPageName(const SketchDocument* document, int32_t index, char* buffer, int32_t size);

/*
** Names the page: the text it already has, or for an unnamed page an
** empty text or its number, change nothing; an empty text or the page's
** number leave it unnamed; any other text (cut to 80 characters) names it.
** The document's titles and tabs follow and it is marked changed. 100 when
** memory is short (the page is then unnamed).
*/
ResultCode SetPageName(SketchDocument* document, int32_t index, const char* text);

/* Moves a page from one index to another, those between shifting; the document is marked changed and its tabs follow. */
void MovePage(SketchDocument* document, int32_t from, int32_t to);

/*
** Takes a page out of the document without freeing it (Cancel puts it
** back; a page added during the dialog is disposed at once). The current
** page first moves to the next page, or to the previous one from the last;
** the engine's current page follows when it was this one. False (nothing
** removed) for the only page or an index outside the document.
*/
bool RemovePageFromDocument(SketchDocument* document, int32_t index);

/*
** Appends a copy of the page (of this or another document) as the
** document's last page, through memory, its link buttons keeping their
** target pages; the document is marked changed. The largest result met; a
** fatal one leaves the document without the copy.
*/
ResultCode DuplicatePage(SketchDocument* document, Sketch* source, ProgressRecord* progress);

/*
** Names the document's last page, a copy of page sourceIndex of another
** document, after its source when it has no name of its own: the source's
** title without its extension, and ":n" with the source page's number when
** the source has more pages, unless that would pass 80 characters.
*/
void NameCopiedPage(SketchDocument* document, SketchDocument* source, int32_t sourceIndex);

/* The page's link buttons whose target is missing; with select they become the selection, shown if hidden. */
int32_t CountBrokenLinkButtons(SketchDocument* document, Sketch* page, bool select);

/* Whether a link button's target page is in the document and holds the target button it names, if any. */
bool LinkTargetExists(const SketchDocument* document, SketchObject* button);

/* Keep: each link button's target page id into its spare field (what a page stream stores); restore: back. */
void KeepLinkTargets(Sketch* page, bool keep);

// --- Tool snapshot services (the tools view works only on these) -----------------------------------

int32_t ToolSnapshotCount();

/* The row's name, cut to the buffer and terminated; with no buffer, the bytes it needs. */
int32_t GetToolSnapshotName(int32_t row, char* buffer, int32_t size);

/* The row's new name (80 characters at most); its tool is marked renamed and the Script View retitled at once. */
void RenameToolSnapshotEntry(int32_t row, const char* text);

/* Moves a row, those between shifting. */
void MoveToolSnapshotEntry(int32_t from, int32_t to);

/* Marks the row's tool removed and deletes the row. */
void RemoveToolSnapshotEntry(int32_t row);

/* The tool just copied in at the end of the tool list: marked copied in, with a new last row. False when memory is short. */
bool AppendToolSnapshotEntry();

/* Registers the Document Options command. */
void InstallDocumentOptionsCommand();
