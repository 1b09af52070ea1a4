#include "kinds/paths/label_anchors.h"

#include "core/base/screen_rects.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "kinds/paths/path_table.h"
#include "text/labels/label_placement.h"

namespace {

// Where along the visible part of a path a label is first anchored.
constexpr double kCircleAnchor = 0.875;
constexpr double kAxisAnchor = 0.05;
constexpr double kOtherAnchor = 0.25;

/* The page's window when it is known. */
const Rect16* VisibleArea() {
  const Sketch* page = CurrentPage();
  return page && !IsEmptyRect(page->window) ? &page->window : nullptr;
}

/*
** The point at the object's anchor parameter. An unset parameter is first
** chosen: a random point of a locus (in the window when it can be), else a
** fixed fraction of the visible parameter range. A parameter whose point is
** undefined is replaced by the projection of the label's position.
*/
bool AnchorOnPath(SketchObject* object, PointD labelAt, double* parameter, PointD* point) {
  const PathRow* row = PathRowOf(object);
  if (!row || !row->positionAt) return false;
  if (*parameter == kLabelAnchorUnset) {
    if (row == &PathTypeTable[kPathLocus] && row->newPoint) {
      PathParameter stored = {};
      PointD at = {0, 0};
      row->newPoint(object, true, VisibleArea(), &stored, &at);
      *parameter = stored.t;
    } else {
      ParameterRange range = {0, 1};
      if (row->visibleRange) row->visibleRange(object, VisibleArea(), &range);
      const double t = object->kind == kKindAxis ? kAxisAnchor
                       : row == &PathTypeTable[kPathCircle] ? kCircleAnchor
                                                   : kOtherAnchor;
      *parameter = range.low + t * (range.high - range.low);
    }
  }
  int32_t defined = 0;
  row->positionAt(object, *parameter, point, &defined);
  if (defined) return true;
  if (!row->project) return false;
  PathParameter stored = {};
  row->project(object, labelAt, point, parameter, &stored);
  return true;
}

bool NearestOnPath(SketchObject* object, PointD target, double* parameter, PointD* point) {
  const PathRow* row = PathRowOf(object);
  if (!row || !row->project) return false;
  PathParameter stored = {};
  row->project(object, target, point, parameter, &stored);
  return true;
}

constexpr LabelAnchorOps kAnchorOps = {.anchor = AnchorOnPath, .nearest = NearestOnPath};

}  // namespace

void InstallLabelAnchors() { SetLabelAnchorOps(&kAnchorOps); }
