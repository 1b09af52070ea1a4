// Labels next to their objects: showing and hiding them (a polygon interior
// of few vertices shows its vertices' labels instead), measuring them (a
// trailing "[..]" is drawn as a subscript at 0.8 of the size), placing them
// at an anchor on the object's path or at the centre of its bounds with an
// offset held near the anchor, drawing them and dragging them.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"

struct DrawPort;
struct SketchObject;

// The offset from the anchor is held within these bounds around it.
inline constexpr int32_t kLabelOffsetRight = 8;
inline constexpr int32_t kLabelOffsetBelow = 5;

/*
** Where a label is anchored on a path object; installed by the kinds (the
** path table), so that the text layer places labels without knowing paths.
** anchor: the point at the object's anchor parameter, first choosing one
** when it is unset (7/8 of a circle's visible range, 1/20 of an axis's, 1/4
** of others', a random point of a locus), projecting the label onto the
** path when the point is undefined; false for an object without a path.
** nearest: the path point nearest the target, with its parameter.
*/
struct LabelAnchorOps {
  bool (*anchor)(SketchObject* object, PointD labelAt, double* parameter, PointD* point);
  bool (*nearest)(SketchObject* object, PointD target, double* parameter, PointD* point);
};
void SetLabelAnchorOps(const LabelAnchorOps* ops);

/* The shown flag; for a polygon interior that shows its vertices' labels, whether they all are shown. */
bool IsLabelShown(SketchObject* object);

/*
** Shows or hides the label. Showing gives it a label of origin 3 at least,
** measures it and, with a point, places it so that its bottom-right corner
** is one pixel above and left of the point. A polygon interior with a
** derived label and at most 6 vertices, all visible and lettered, shows or
** hides its vertices' labels instead. With refresh a newly shown label is
** invalidated.
*/
void SetLabelShown(SketchObject* object, bool show, const PointD* point, bool refresh);

/* Shows the labels of the parents that make the object's name (through parents that derive their own). */
void ShowParentLabels(SketchObject* object);

/* Shows a visible point's label when its page labels new points. */
void AutoShowPointLabel(SketchObject* point);

/*
** Measures a shown label of a visible, defined object (the base before a
** subscript separately; a subscript adds a third to the height) and holds
** its offset within (-(width + 8) .. 8, -(height + 5) .. 5) of the anchor;
** any other label's width becomes -1 (unknown).
*/
void UpdateLabelSize(SketchObject* object);

/* Puts a shown label of a visible, defined object whose label follows its geometry at its anchor + offset. */
void PlaceLabel(SketchObject* object);

/* Moves a label's top-left to the target: the anchor nearest it, the offset held, the position following. */
void PlaceLabelAt(SketchObject* object, PointD topLeft);

/*
** The label's rectangle on the page (bounds top-left + position, measured
** size) in *rect; 0 when the label is not shown or its size is unknown.
*/
int32_t GetLabelRect(const SketchObject* object, Rect16* rect);

/* Adds the label's rectangle to the current page's invalid rectangle. */
void InvalidateLabel(SketchObject* object);

/*
** Draws a label of origin 2 or more at bounds top-left + position in the
** label's style; a subscript follows its base at 0.8 of the size, a third
** of the label's height lower. While printing each coordinate is taken to
** the output (tile offset, scale, clamped to +-30000).
*/
void DrawLabel(DrawPort* port, SketchObject* object);

/* Whether the point lies in the label's rectangle, edges included. */
bool PointInLabel(PointD point, const SketchObject* object);

/* A label drag of the pointer handling: the grab offset is kept, each step places the label, the end forgets it. */
void BeginLabelDrag(SketchObject* object, PointD point);
void DragLabel(PointD point);
void EndLabelDrag(PointD point);
