// The shell's side of the services through which the engine and the window
// side reach the open documents and their views: the documents in the
// template's order, their names and titles, fitting the frames to a
// document read, a page switch with the views, titles and page tabs that
// follow it, the view images, the scroll position and the extent update.
// The main frame puts these into the window side's shell table
// (winport/shell_services.h), which the engine's services table reaches.
// The frames' entries of the document host (shell/documents/document_host.h)
// are here too: what a document asks of its frames, the document manager
// and the main frame.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "winport/shell_services.h"

class CScribbleDoc;
struct PageSwitch;
struct Sketch;
struct SketchDocument;

namespace shell {

/* Calls visit with every open document's engine document, its current page and data, in the template's order. */
void ForEachDocument(void (*visit)(SketchDocument* document, Sketch* currentPage, void* data), void* data);

/*
** False when an open document (other than except) has the name as its
** path name, compared exactly (file names differ by case here), or as its
** title, compared without regard to case.
*/
bool IsDocumentNameFree(const std::string& name, const CScribbleDoc* except = nullptr);
bool IsDocumentNameFree(const char* name);

/* The document's title in the buffer, cut on a character boundary within size, its first letter upper-case. */
void GetDocumentTitle(SketchDocument* document, char* buffer, int32_t size);

/* The document's file, UTF-8; empty while it has none. */
std::string DocumentPath(const SketchDocument* document);

/* After a document was read: its views take the stored origin and their frames the stored size. */
void FitFramesToSketch(SketchDocument* document);

/*
** A document's current page changed (nothing for a negative page): the
** active view scrolls to the page's origin, the extent follows, every view
** is repainted whole and picks its colours for the page, the title shows
** the page and the page tabs select it.
*/
void OnPageSwitched(const PageSwitch* change);

/* Every view of the page's document clears its off-screen image and ends its fade. */
void ResetViewImages(Sketch* page);

/* The current page's document has a writable file of its own (the menu shows Save, not Save...). */
bool CanSaveWithoutPrompt();

/* The current page's visible rectangle starts at (x, y); the active view scrolls there, the others repaint. */
void ScrollSketchTo(int16_t x, int16_t y);

/* The current page's document updates its scroll extent once, 500 ms from the first call. */
void ScheduleExtentUpdate();

/*
** The window title of a document: its title, then " - " and the current
** page's name, or " - " and its number when the document has more pages
** and the page no name.
*/
QString DocumentWindowTitle(const CScribbleDoc* document);
/* Every frame of the document shows its window title. */
void UpdateDocumentTitle(CScribbleDoc* document);

/*
** The page tabs of every view of the document: one per page, its name or
** number; shown only with the document's option set and more than one
** page; the current page's tab selected.
*/
void RebuildPageTabs(SketchDocument* document);

/* The current page of the document's engine document; null without one. */
Sketch* GetDocCurrentPage(const CScribbleDoc* document);

/* Whether a sketch view of any document holds the mouse (a press or drag under way). */
bool AnyViewHoldsMouse();

/* Puts the document services into the shell table. */
void FillDocumentServices(winport::ShellServices* table);

/* Fills the frames' entries of the document host. */
void InstallFrameDocumentHost();

}  // namespace shell
