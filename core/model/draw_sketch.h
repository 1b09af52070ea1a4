// The drawing walk: paints the current page through the kind table's
// renderers, ring by ring.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"

struct DrawPort;
struct PrintSettings;
struct Sketch;

enum DrawMode : int32_t {
  kDrawScreen = 0,
  kDrawPrint = 1,
  kDrawPicture = 2,  // a picture (metafile) of the selected objects
};

/*
** Draws the part of the current page inside rect. The redraw rectangle is
** rect grown by 7 on each side (a side stays inside -32760 to 32760).
** Categories 1 to 10 are drawn in that order (the iteration rules of
** category 0 never), each ring from its last object back to its first,
** skipping undefined and hidden objects and those whose bounds and label
** miss the redraw rectangle.
**
** Screen: the selection highlights of categories 5, 6 and 10 are drawn below
** their objects, those of 2, 3, 8 and 9 above them, and those of 1, 4 and 7
** stand for their selected objects; up to 2 pick-highlighted objects of a
** ring are drawn after its others; traced moving objects go into the trace
** layer; labels that follow the geometry are drawn. Afterwards the update
** observers run, and the drawn extent replaces the page's extent when it
** differs.
**
** Print and picture: objects are drawn at the output scale with their
** labels; a picture holds only the selected objects, each as one group
** opened with its area. An empty rectangle draws nothing except in picture
** mode.
*/
void DrawSketch(DrawPort* port, const Rect16* rect, int32_t mode, const PrintSettings* settings);

/*
** Draws the selection highlights of ring k that meet the redraw rectangle:
** the highlight pen of the category around the selected, defined objects'
** selection renderers.
*/
void DrawSelectionHighlights(DrawPort* port, const Rect16* redraw, int32_t k);

/*
** A ring or an object's hidden state changed on the page (null: the
** current page): the next drawing makes the shown objects' lists again.
** The drawing walks those lists instead of the whole rings, so that hidden
** objects cost nothing; an object hidden since still fails the walk's own
** test, but one shown without this call would be missed.
*/
void ShownObjectsChanged(Sketch* page);

/* DrawSketch in screen mode. */
void DrawSketchRect(DrawPort* port, const Rect16* rect);

/* DrawSketch in print mode. */
void PrintSketchRect(DrawPort* port, const Rect16* rect, const PrintSettings* settings);

/* Updates the page's window from its view and draws the part of the extent inside it as a picture. */
void DrawSketchForMetafile(DrawPort* port);

/* The redraw rectangle of an invalid rectangle: grown by 7, each side kept inside -32760 to 32760. */
Rect16 RedrawRectangle(const Rect16& rect);
