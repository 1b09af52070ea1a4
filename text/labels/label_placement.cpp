/*
 * Keeps an object's label at an anchor point plus a small offset: it decides whether the label is
 * shown, measures it, finds its place, draws it and follows a drag. Showing runs in a fixed order:
 * the shown flag is set, then the text is measured, then placed, because measuring gives up on a
 * label not shown and placing needs the size. The result is stored as a position relative to the
 * object's bounds, from which GetLabelRect derives the rectangle used for drawing, redrawing and
 * hit tests. A label width of -1 means not measured, and such a label has no rectangle.
 */
#include "text/labels/label_placement.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/base/screen_rects.h"
#include "core/base/work_array.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/services/output_state.h"
#include "core/services/ui_services.h"
#include "text/labels/auto_labels.h"

namespace {

constexpr int32_t kMaxDelegatingVertices = 6;
constexpr int32_t kMaxShownPolygonVertices = 6;  // polygons with 7 or more vertices name themselves

// Kept as a plain pointer, so the table must outlive its use. While it is null, labels are
// anchored at the centre of the bounds.
const LabelAnchorOps* g_anchorOps = nullptr;

// The drag in progress; a null object means none. The grab is the pointer's distance from the
// label's top-left corner, which stays constant during the drag.
struct LabelDrag {
  SketchObject* object = nullptr;
  PointD grab = {0, 0};
};
LabelDrag g_drag;

bool Visible(const SketchObject* o) { return o->hidden == kShown; }

bool FollowsGeometry(SketchObject* o) {
  const ObjectKind* kind = GetObjectKind(o->kind);
  return kind && kind->labelFollowsGeometry && kind->labelFollowsGeometry(o);
}

int16_t Clamp16(double v) {
  // The negated comparison also catches NaN, which fails every comparison and would otherwise
  // reach the cast.
  if (!(v > -30000)) return -30000;
  if (v > 30000) return 30000;
  return static_cast<int16_t>(v);
}

/* The vertices of a polygon interior (its parents without the closing one). */
uint32_t VertexCount(const SketchObject* o) {
  // A closed list A, B, C, A gives 3. The loop stops at 1, so a list holding one vertex repeatedly
  // still counts as one, and an empty list gives 0.
  uint32_t n = ListCount(o->parents);
  while (n > 1 && ListItemAt(o->parents, static_cast<uint16_t>(n - 1)) == ListItemAt(o->parents, 0)) --n;
  return n;
}

/* One character, or a letter followed by a digit or a prime. */
bool LooksLikeLetterLabel(std::string_view text) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (text.size() == 1) return true;
  return text.size() == 2 && letter(text[0]) && ((text[1] >= '0' && text[1] <= '9') || text[1] == '\'');
}

/*
** Whether a polygon interior shows its vertices' labels in place of its
** own: a derived label, not shown itself, at most 6 vertices, all visible,
** every typed vertex label a letter label.
*/
bool DelegatesToVertices(const SketchObject* o) {
  if (o->constructionCode != kCodePolygonInterior || o->label.origin >= kLabelAskedShown || o->label.shown) {
    return false;
  }
  const uint32_t n = VertexCount(o);
  // An empty polygon has to be refused here: the loop below would pass it, and IsLabelShown would
  // then report its label as shown.
  if (n == 0 || n > kMaxDelegatingVertices) return false;
  for (uint32_t i = 0; i < n; ++i) {
    SketchObject* v = ObjectAt(o->parents, static_cast<uint16_t>(i));
    // Callers rely on this check: once delegation is granted, IsLabelShown and SetLabelShown use
    // the vertices without testing for null.
    if (!v || IsNotLinked(v) || !Visible(v)) return false;
    if (v->label.origin >= kLabelTyped && !LooksLikeLetterLabel(LabelText(v))) return false;
  }
  return true;
}

/* The offset held near the anchor for a label of the measured size. */
void ClampOffset(LabelBlock* label) {
  // A width or height of -1 counts as 0. At the left limit the label's right edge lies
  // kLabelOffsetRight before the anchor, and at the right limit its left edge lies the same
  // distance after it; the vertical limits work alike.
  const int32_t w = std::max<int32_t>(label->width, 0), h = std::max<int32_t>(label->height, 0);
  label->offsetX = static_cast<int16_t>(std::clamp<int32_t>(label->offsetX, -(w + kLabelOffsetRight), kLabelOffsetRight));
  label->offsetY = static_cast<int16_t>(std::clamp<int32_t>(label->offsetY, -(h + kLabelOffsetBelow), kLabelOffsetBelow));
}

PointD BoundsCentre(const SketchObject* o) {
  return {(o->bounds.left + o->bounds.right) / 2.0, (o->bounds.top + o->bounds.bottom) / 2.0};
}

bool HasPath(const SketchObject* o) {
  const TypeRow* row = GetTypeRow(o->type);
  return row && row->pathType != kPathNone;
}

/* The label position from the anchor and the offset, relative to the bounds' top-left. */
void PositionFromAnchor(SketchObject* o, PointD anchor) {
  LabelBlock& label = o->label;
  // The anchor is floored before the whole-number offset is added. An anchor at 103.7 with offset
  // -12 and bounds starting at 90 gives 103 - 12 - 90 = 1.
  label.positionX = Clamp16(std::floor(anchor.x) + label.offsetX - o->bounds.left);
  label.positionY = Clamp16(std::floor(anchor.y) + label.offsetY - o->bounds.top);
}

/* A coordinate of a label drawn while printing: the tile offset added, scaled, rounded and clamped. */
int16_t ToOutput(int32_t v, int16_t origin) {
  if (!g_outputState.outputFlag) return static_cast<int16_t>(std::clamp(v, -32768, 32767));
  return ScreenCoordinate((v + origin) * g_outputState.outputScale);
}

}  // namespace

void SetLabelAnchorOps(const LabelAnchorOps* ops) { g_anchorOps = ops; }

bool IsLabelShown(SketchObject* object) {
  if (!DelegatesToVertices(object)) return object->label.shown != 0;
  for (uint32_t i = 0, n = VertexCount(object); i < n; ++i) {
    if (!ObjectAt(object->parents, static_cast<uint16_t>(i))->label.shown) return false;
  }
  return true;
}

void SetLabelShown(SketchObject* object, bool show, const PointD* point, bool refresh) {
  NoteAreaChange();
  if (DelegatesToVertices(object)) {
    for (uint32_t i = 0, n = VertexCount(object); i < n; ++i) {
      // The caller's point is dropped, so each vertex label goes through PlaceLabel with its own
      // offset.
      SetLabelShown(ObjectAt(object->parents, static_cast<uint16_t>(i)), show, nullptr, refresh);
    }
    return;
  }
  LabelBlock& label = object->label;
  if (!show) {
    // The redraw must be requested before the flag is cleared, since GetLabelRect has no rectangle
    // for a label not shown.
    if (label.shown && Visible(object)) InvalidateLabel(object);
    label.shown = 0;
    return;
  }
  const ObjectKind* kind = GetObjectKind(object->kind);
  // This tests the origin as it stood before AssignAutoLabel is called below.
  if (kind && kind->textCategory == kTextLabelOnly &&
      (label.origin < kLabelAskedShown || label.anchorParameter == kLabelAnchorUnset)) {
    ApplyDefaultStyle(object);
  }
  AssignAutoLabel(object, kLabelAskedShown, {}, false, false);
  const bool newlyShown = !label.shown;
  // Set before measuring, because UpdateLabelSize answers -1 for a label not shown. A hidden
  // object keeps the flag but is neither measured nor placed now.
  label.shown = 1;
  if (!Visible(object)) return;
  UpdateLabelSize(object);
  if (point) {
    // The point becomes the corner just past the label's bottom right: with the point at x = 100
    // and a width of 40, the label runs from 59 to 99. PlaceLabelAt may still pull it nearer to
    // the anchor.
    PlaceLabelAt(object, {point->x - 1 - std::max<int32_t>(label.width, 0),
                          point->y - 1 - std::max<int32_t>(label.height, 0)});
  } else {
    PlaceLabel(object);
  }
  if (newlyShown && refresh) InvalidateLabel(object);
}

/*
** Parents that make their name of their own parents (labels from parents,
** small polygons) pass the request on with an explicit stack; every other
** parent whose label follows its geometry shows its label.
*/
void ShowParentLabels(SketchObject* object) {
  // No record of visited objects is kept, so a parent reached by two paths is handled twice.
  WorkArray<SketchObject*, 16> pending;
  if (!pending.Push(object)) return;
  while (!pending.Empty()) {
    SketchObject* o = pending.Back();
    pending.Pop();
    const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
    const uint32_t first = row && (row->flags & kCcLabelSkipsFirstParent) ? 1 : 0;
    for (uint32_t i = first, n = ListCount(o->parents); i < n; ++i) {
      SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(i));
      if (!p || IsNotLinked(p)) continue;
      const ConstructionCodeRow* prow = GetConstructionCodeRow(p->constructionCode);
      const bool namedByParents =
          (prow && (prow->flags & kCcLabelFromParents)) ||
          (p->constructionCode == kCodePolygonInterior && VertexCount(p) <= kMaxShownPolygonVertices);
      // Once the label's origin reaches kLabelAskedShown the object no longer passes the request
      // on; it is treated like other parents and shows its own label.
      if (namedByParents && p->label.origin < kLabelAskedShown) {
        if (!pending.Push(p)) return;
      } else if (FollowsGeometry(p)) {
        SetLabelShown(p, true, nullptr, true);
      }
    }
  }
}

void AutoShowPointLabel(SketchObject* point) {
  Sketch* page = CurrentPage();
  if (page && Visible(point) && page->prefs.labelNewPoints) SetLabelShown(point, true, nullptr, true);
}

void UpdateLabelSize(SketchObject* object) {
  NoteAreaChange();
  LabelBlock& label = object->label;
  if (!Visible(object) || !object->defined || !label.shown) {
    label.width = -1;
    return;
  }
  const std::string_view text = LabelText(object);
  const int32_t sub = label.subscriptPosition;
  int16_t width = 0, height = 0;
  if (sub > 0 && static_cast<size_t>(sub) < text.size()) {
    MeasureStyledText(text.data(), sub, &label.style, &label.baseWidth, &label.baseHeight);
    // Everything but the closing bracket is measured in the full style. For "A[1]" with the
    // subscript at 1, the base is "A" and the width is that of "A[1".
    MeasureStyledText(text.data(), static_cast<int32_t>(text.size()) - 1, &label.style, &width, &height);
    // The extra third makes room for the lowered subscript: a measured height of 12 becomes 16.
    height = static_cast<int16_t>(height + height / 3);
  } else {
    label.baseWidth = label.baseHeight = 0;
    MeasureStyledText(text.data(), static_cast<int32_t>(text.size()), &label.style, &width, &height);
  }
  label.width = width;
  label.height = height;
  // The limits depend on the size, so a new size can move the offset.
  ClampOffset(&label);
}

void PlaceLabel(SketchObject* object) {
  NoteAreaChange();
  LabelBlock& label = object->label;
  if (!Visible(object) || !object->defined || !label.shown || !FollowsGeometry(object)) return;
  if (label.width < 0) UpdateLabelSize(object);
  PointD anchor = BoundsCentre(object);
  if (!HasPath(object) || !g_anchorOps || !g_anchorOps->anchor) {
    label.anchorParameter = kLabelAnchorUnset;
  } else {
    // The label's present place, taken from the current bounds and the stored relative position,
    // so it has already moved along with the bounds.
    const PointD labelAt = {static_cast<double>(object->bounds.left + label.positionX),
                            static_cast<double>(object->bounds.top + label.positionY)};
    double parameter = label.anchorParameter;
    if (g_anchorOps->anchor(object, labelAt, &parameter, &anchor)) {
      label.anchorParameter = parameter;
    } else {
      // Computed afresh so that nothing a failed call left in the anchor is used.
      anchor = BoundsCentre(object);
      label.anchorParameter = kLabelAnchorUnset;
    }
  }
  PositionFromAnchor(object, anchor);
}

void PlaceLabelAt(SketchObject* object, PointD topLeft) {
  NoteAreaChange();
  LabelBlock& label = object->label;
  PointD anchor = BoundsCentre(object);
  double parameter = kLabelAnchorUnset;
  if (HasPath(object) && g_anchorOps && g_anchorOps->nearest &&
      g_anchorOps->nearest(object, topLeft, &parameter, &anchor)) {
    label.anchorParameter = parameter;
  } else {
    label.anchorParameter = kLabelAnchorUnset;
  }
  label.offsetX = Clamp16(topLeft.x - std::floor(anchor.x));
  label.offsetY = Clamp16(topLeft.y - std::floor(anchor.y));
  // The clamp comes before the position is derived, so a request too far from the anchor leaves
  // the label at the limit and not at the requested corner.
  ClampOffset(&label);
  PositionFromAnchor(object, anchor);
}

int32_t GetLabelRect(const SketchObject* object, Rect16* rect) {
  const LabelBlock& label = object->label;
  // The rectangle is left untouched when 0 is returned, so callers must test the result first.
  if (!label.shown || label.width < 0) return 0;
  const int32_t left = object->bounds.left + label.positionX, top = object->bounds.top + label.positionY;
  auto clamp = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  *rect = {clamp(left), clamp(top), clamp(left + label.width), clamp(top + label.height)};
  return 1;
}

void InvalidateLabel(SketchObject* object) {
  Rect16 r;
  if (GetLabelRect(object, &r)) UnionDirtyRect(&r);
}

void DrawLabel(DrawPort* port, SketchObject* object) {
  const LabelBlock& label = object->label;
  if (label.origin < kLabelDerived) return;
  Rect16 r;
  if (!GetLabelRect(object, &r)) return;
  const std::string_view text = LabelText(object);
  const int16_t x = ToOutput(r.left, g_outputState.originX), y = ToOutput(r.top, g_outputState.originY);
  const int32_t sub = label.subscriptPosition;
  // The subscript form needs at least the two brackets from this position on, which keeps the
  // length passed for the subscript text from going negative.
  if (sub <= 0 || static_cast<size_t>(sub) + 2 > text.size()) {
    DrawStyledText(port, text.data(), static_cast<int32_t>(text.size()), &label.style, x, y, object);
    return;
  }
  DrawStyledText(port, text.data(), sub, &label.style, x, y, object);
  // A copy, so the label's own style keeps its size. The scaled size is truncated: 12 becomes 9.
  TextStyle small = label.style;
  small.size = static_cast<int16_t>(small.size * 0.8);
  const int16_t sx = ToOutput(r.left + label.baseWidth, g_outputState.originX);
  const int16_t sy = ToOutput(r.top + label.height / 3, g_outputState.originY);
  // Skips the opening bracket and leaves out the closing one: "A[12]" with the subscript at 1
  // draws 2 characters from index 2.
  DrawStyledText(port, text.data() + sub + 1, static_cast<int32_t>(text.size()) - sub - 2, &small, sx, sy, object);
}

bool PointInLabel(PointD point, const SketchObject* object) {
  Rect16 r;
  if (!GetLabelRect(object, &r)) return false;
  // The right and bottom edges count as inside.
  return point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom;
}

void BeginLabelDrag(SketchObject* object, PointD point) {
  g_drag.object = object;
  // With the pointer at x = 110, bounds starting at 50 and a position of 40, the grab is 20;
  // moving the pointer to 130 then asks for a left edge at 110.
  g_drag.grab = {point.x - object->bounds.left - object->label.positionX,
                 point.y - object->bounds.top - object->label.positionY};
}

void DragLabel(PointD point) {
  SketchObject* o = g_drag.object;
  if (!o) return;
  // Requested before and after the move, so that both the area left behind and the new one are
  // redrawn.
  InvalidateLabel(o);
  PlaceLabelAt(o, {point.x - g_drag.grab.x, point.y - g_drag.grab.y});
  InvalidateLabel(o);
}

void EndLabelDrag(PointD point) {
  // The release point counts as a last move, so the object may be forgotten only afterwards; later
  // DragLabel calls then do nothing.
  DragLabel(point);
  g_drag.object = nullptr;
}
