// Services of the application shell that the engine calls: the window side of
// a page change and of resetting a page's view images, and the open
// documents. Wrappers of the services table (core/services/ui_services.h).
#pragma once

#include <cstdint>

struct Sketch;
struct SketchDocument;

// A change of a document's current page.
struct PageSwitch {
  SketchDocument* document;
  int32_t oldPage;  // page indexes in the document
  int32_t newPage;  // negative: nothing to show
};

/*
** Scrolls and re-maps the document's views to the new page, repaints them,
** updates the window title, picks each view's highlight colour and selects
** the page tab; nothing for a negative new page.
*/
void OnPageSwitched(const PageSwitch* change);

/* Clears the off-screen image of every view of the page's document and ends any fade. */
void ResetViewImages(Sketch* page);

/*
** Calls visit (DocumentVisitor, core/services/ui_services.h) with every open
** document, its current page and data, in the document template's order.
*/
void ForEachDocument(void (*visit)(SketchDocument* document, Sketch* currentPage, void* data), void* data);

/* The document's title into the buffer, terminated within the size; empty without a platform. */
void GetDocumentTitle(SketchDocument* document, char* buffer, int32_t size);

/*
** The page tabs of the document's windows again: one per page, named or
** numbered, shown only with the document's option and more than one page,
** the current page's chosen.
*/
void RebuildPageTabs(SketchDocument* document);

/* The titles of the document's windows again: the document's title and the current page's name or number. */
void UpdateDocumentTitle(SketchDocument* document);
