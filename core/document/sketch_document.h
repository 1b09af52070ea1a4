// SketchDocument: the engine's record of one open document. It owns its
// pages (in page order), its custom tools (a ToolList of the interaction
// layer), the opaque blocks that describe the document's own menus and an
// always-empty fourth list, and keeps the current page, the changed flag and
// the display settings the file header stores. The shell's document and its
// SketchDocument point to each other and live together.
//
// Every page has a 16-bit id with bit 15 set, unique in its document; link
// buttons keep page ids in memory and page indexes in files (FixPageLinks).
#pragma once

#include <cstdint>

#include "core/base/result_code.h"
#include "core/storage/record_stream.h"

struct ProgressRecord;
struct Sketch;
struct ToolList;

// The lists of a document, by kind.
enum DocumentListKind : int32_t {
  kDocumentPages = 1,
  kDocumentTools = 2,
  kDocumentMenuBlocks = 3,
  kDocumentFourthList = 4,
};

// A menu block: a copy of bytes read from a file, handed to the menu builder
// as they are (null bytes and length 0 once removed).
struct MenuBlock {
  uint8_t* bytes;
  int32_t length;
};

struct SketchDocument {
  Sketch** pages;            // kind 1, in page order
  int32_t pageCount;
  int32_t pageCapacity;
  ToolList* tools;           // kind 2; null until the document has tools
  MenuBlock* menuBlocks;     // kind 3
  int32_t menuBlockCount;
  int32_t menuBlockCapacity;
  uint32_t* fourthList;      // kind 4: nothing adds to it; its count is still stored
  int32_t fourthCount;
  int32_t fourthCapacity;
  Sketch* currentPage;       // one of the pages, or null while there is none
  void* owner;               // the shell's document
  int32_t changed;           // unsaved changes that are not undo state
  int32_t showPageTabs;
  int16_t windowWidth;       // the size the views of every page share; 0 until known
  int16_t windowHeight;
};

// Results of the link-button targets.
inline constexpr ResultCode kResultMissingLinkedPage = 400;  // "This button links to a page that is missing ..."
inline constexpr ResultCode kResultMissingLinkedButton = 402;

// The command-state group of the document's state (saving, the changed flag).
inline constexpr int32_t kDocumentStateGroup = 4;

// Page ids have bit 15 set.
inline constexpr uint16_t kPageIdBit = 0x8000;

// The tool flags that mark a tool changed since the last save (1 and 4).
inline constexpr uint8_t kToolUnsavedFlags = 0x01 | 0x04;

/* A new empty document of the shell's document owner: no pages, show page tabs 1, window size 0; 100 when memory is short. */
ResultCode NewSketchDocument(SketchDocument** document, void* owner);

/*
** Frees the document with its pages, tools and menu blocks. When it was the
** active document no page is current and active afterwards and the page
** that was current before is made current again (unless it was one of the
** document's); when it was the current page's document, no page is current.
*/
void FreeSketchDocument(SketchDocument* document);

/*
** Empties a list: pages (the current page cleared, each page removed and
** freed from the last to the first), tools (the current custom tool released
** when it is one of them, every tool page freed with the list, the Toolbox
** put back on its default tool when a tool was released), menu blocks or the
** fourth list. The array is freed and its count and capacity are 0.
*/
void ClearDocumentList(SketchDocument* document, int32_t kind);

/*
** Makes room for n more entries of a list (the tool list is only made when
** there is none): an existing array grows by the larger of its growth step
** and the shortfall, a missing one is made for max(first capacity, count +
** n). 100 when memory is short (the old array stays).
*/
ResultCode ReserveDocumentList(SketchDocument* document, int32_t kind, int32_t n);

/*
** Kind 1: a new empty page of the document, appended with a new page id and
** made the current page when it is the first (*page receives it). Kind 3:
** room for one more menu block. 100 when memory is short.
*/
ResultCode AddPage(SketchDocument* document, Sketch** page, int32_t kind);

/*
** Kind 1: appends an existing page (item) as the last page; it keeps its id
** unless that is 0 or another page has it, and becomes current when it is
** the first. Kind 2: appends a tool page to the tool list. 100 when memory
** is short.
*/
ResultCode AttachDocumentItem(SketchDocument* document, void* item, int32_t kind);

/* Appends a copy of the bytes as a menu block; 100 when memory is short (nothing added). */
ResultCode AddMenuBlock(SketchDocument* document, const void* bytes, int32_t length);

/*
** Kind 1: removes page index (result 1; an index out of range is ignored with
** result 0): the active page first stops being current and active, a page
** with objects or with undo steps since its last save marks the document
** changed, the page stops being current, and with freePage it is freed.
** Kind 3: frees the bytes of menu block index; the entry stays, empty.
*/
ResultCode RemoveDocumentItem(SketchDocument* document, int32_t index, int32_t kind, bool freePage);

/* The page at index, or null. */
Sketch* GetDocumentPage(const SketchDocument* document, int32_t index);

/* True when another page of the document has the page's id. */
bool PageIdInUse(const Sketch* page, const SketchDocument* document);

/*
** An id with bit 15 set that no page of the document has: random draws
** first, then the lowest free one. 0 only when all 32768 ids are taken.
*/
uint16_t NewPageId(const SketchDocument* document);

/* The page with the id and its index; null and -1 when none (or no document). */
Sketch* FindPageById(const SketchDocument* document, uint16_t id, int32_t* index);

/* The index of the current page; -1 without a document, pages or a current page among them. */
int32_t GetCurrentPageIndex(const SketchDocument* document);

/*
** Makes page index the document's current page: the old page's view
** rectangle is refreshed and its tick stopped, the new page becomes active
** when the document is the active one or none is, and the shell hears of
** the switch. Nothing for the current index. Returns 0.
*/
ResultCode GoToPage(SketchDocument* document, int32_t index);

/*
** The target of link buttons: in the current page's document goes to page
** index and, for a nonzero button id, presses that page's action button of
** that id. 400 without a document or for an index out of range, 402 when no
** button has the id, else the result of GoToPage.
*/
ResultCode GoToPageAndPressButton(int32_t pageIndex, int32_t buttonId);

/* Stores the changed flag (nothing for null); marks the document state stale for the active document. */
void SetDocumentChanged(SketchDocument* document, int32_t value);

/* Changed flag set, a page with undo steps since its last save, or a tool marked changed. */
bool DocumentIsModified(const SketchDocument* document);

// Directions of FixPageLinks.
enum PageLinkDirection : int32_t {
  kLinksIdsFromIndexes = 0,  // after a file's pages are read
  kLinksIndexesFromIds = 1,  // before a page is written
};

/*
** Converts the page targets of one page's link buttons: direction 1 sets
** each index from the page that has the id (the id itself when none has),
** direction 0 each id from the page at the index (the index itself when
** there is none).
*/
void FixPageLinks(SketchDocument* document, Sketch* page, int32_t direction);

/*
** Builds the menu bar from the document's first menu block when it has one,
** falling back on the built-in description when the builder answers above
** 2; BuildMenuBar receives the MenuBlock, or null for the built-in
** description. Without force the bar is rebuilt only when the document has
** a menu block or the bar shows a document's own menus. Returns the
** builder's result (0 when nothing was built).
*/
int32_t BuildDocumentMenus(SketchDocument* document, bool force);

/* Reports the stream position / 16 to the progress record (none: nothing). */
void ReadProgressStep(StreamHandle stream, ProgressRecord* progress);
