// The open documents and their views as the engine asks about them: every
// document with its current page, whether a name is free, a document's
// title, scrolling the current page's view to a new origin.
#pragma once

#include <cstddef>
#include <cstdint>

struct Sketch;
struct SketchDocument;

namespace winport {

/* Calls visit with every open document's record, its current page and data, in the document template's order. */
void ForEachDocument(void (*visit)(SketchDocument* document, Sketch* currentPage, void* data), void* data);

/*
** False when an open document has this path (compared exactly: names that
** differ in case are different files) or this title (compared without
** regard to case).
*/
bool IsDocumentNameFree(const char* path);

/*
** The title of the document (or, for null, of the current page's), cut to
** the buffer on a character boundary, always terminated, its first letter
** in capitals; the length written.
*/
size_t GetDocumentTitle(const SketchDocument* document, char* buffer, size_t size);

/* The current page's window origin becomes (x, y) and its active view scrolls there. */
void ScrollSketchTo(int16_t x, int16_t y);

/* After the document was read, each of its views scrolls to its page's stored origin. */
void FitFramesToSketch(SketchDocument* document);

/*
** Whether the current page's document was opened from an existing file it
** may write (so the menu shows Save rather than Save As).
*/
bool CanSaveWithoutPrompt();

}  // namespace winport
