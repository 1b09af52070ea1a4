/*
 * Answers the questions that the command-state programs ask about the current selection, and works
 * out the states of the Motion Controller bar's controls. A predicate picks the objects it needs
 * through ForEachOldestFirst, tests their geometry, codes or marks, and gives its answer back
 * through EvalStatePredicate. Predicates 0 and 8 are asked for their effect and answer 1. The
 * collinearity verdict is kept in the selection summary while that is current; the bar's last
 * states and speed text live in g_bar, so that a refresh tells the window side about differences
 * alone.
 */
#include <cmath>
#include <cstring>

#include "core/base/plane_geometry.h"
#include "core/commands/selection_summary.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_kinds.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/services/number_format.h"
#include "core/services/ui_services.h"
#include "interact/targets/action_buttons.h"
#include "text/editor/markup_editor.h"
#include "interact/commands/selection_state.h"
#include "interact/motion/motion.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/point_line_access.h"
#include "kinds/geometry/intersections.h"
#include "kinds/loci/locus_check.h"
#include "kinds/coords/coordinate_systems.h"
#include "kinds/iteration/iterations.h"
#include "kinds/tables/tables.h"

namespace {

constexpr int32_t kTypePoint = 4;
constexpr int32_t kTypeStraight = 7;
constexpr int32_t kTypeCircle = 22;
constexpr int32_t kTypeValue = 28;
constexpr int32_t kTypeTable = 65;
// As d^2 - r^2 is (d - r)(d + r), about 2r(d - r) near the circle, this lets d differ from r by
// about 0.0004 at any size. For r = 100 the bound is 0.08, so d may lie between about 99.9996 and
// 100.0004.
constexpr double kConcyclicTolerance = 0.0008;  // times the radius, on d^2 - r^2

bool IsParameterType(int32_t type) { return type >= 62 && type <= 64; }

/*
** Calls visit on the selected objects oldest first until it answers false:
** from the summary's first objects when they are the whole selection, else
** through a snapshot of the selection.
*/
template <class Visit>
void ForEachOldestFirst(Visit visit) {
  const SelectionSummary& s = CurrentSelectionSummary();
  if (SelectionSummaryIsCurrent() && s.flags[kFlagSelectedCount] <= kSummaryFirstObjects) {
    for (uint32_t k = 0; k < s.flags[kFlagSelectedCount]; ++k) {
      if (!visit(s.first[k])) return;
    }
    return;
  }
  uint32_t count = 0;
  HandleList list = 0;
  // A failed snapshot ends without one visit, just like an empty selection, so a caller's starting
  // values must already be the answer for that case.
  if (!SnapshotSelection(&count, &list, 0)) return;
  for (uint32_t k = 0; k < count; ++k) {
    // Leaves the loop instead of returning, so that the snapshot list is still freed below.
    if (!visit(ObjectAt(list, static_cast<uint16_t>(k)))) break;
  }
  ListFree(&list);
}

/* The first `want` selected objects of the type (oldest first); how many were found. */
int32_t FirstOfType(int32_t type, SketchObject** out, int32_t want) {
  int32_t found = 0;
  ForEachOldestFirst([&](SketchObject* o) {
    // The visit stops as soon as found reaches want, so out needs room for exactly want entries;
    // want must be at least 1.
    if (TypeIsA(o->type, type)) out[found++] = o;
    return found < want;
  });
  return found;
}

SketchObject* FirstSelected() {
  SketchObject* first = nullptr;
  ForEachOldestFirst([&](SketchObject* o) {
    first = o;
    return false;
  });
  return first;
}

bool Position(const SketchObject* point, PointD* at) { return point && PointPosition(point, at); }

/* P1: the first three selected points on one line, kept for the summary's lifetime. */
bool Collinear() {
  SelectionSummary& s = MutableSelectionSummary();
  const bool cache = SelectionSummaryIsCurrent();
  // The flag tells a known false from a verdict not yet worked out. An outdated summary is neither
  // read here nor written below, since its verdict may belong to another selection.
  if (cache && s.flags[kFlagCollinearKnown]) return s.collinear != 0;
  SketchObject* p[3] = {};
  PointD a{}, b{}, c{};
  bool collinear = false;
  if (FirstOfType(kTypePoint, p, 3) == 3 && Position(p[0], &a) && Position(p[1], &b) && Position(p[2], &c)) {
    // A relation that cannot be worked out counts as collinear; otherwise side has to come back as
    // 0, which puts the third point on the line.
    int32_t side = 1;
    // Two points at one place make a line with any third one.
    collinear = PointsEqual(a, b) || !PointLineRelation(a, b, c, nullptr, nullptr, nullptr, nullptr, &side) ||
                side == 0;
  }
  if (cache) {
    s.collinear = collinear;
    s.flags[kFlagCollinearKnown] = 1;
  }
  return collinear;
}

/* P3: collinear, and the third point's foot lies beyond the second, away from the first. */
bool FarSide() {
  if (!Collinear()) return false;
  SketchObject* p[3] = {};
  PointD a{}, b{}, c{};
  if (FirstOfType(kTypePoint, p, 3) != 3 || !Position(p[0], &a) || !Position(p[1], &b) || !Position(p[2], &c)) {
    return false;
  }
  double t = 0;
  // Collinear also says yes when PointLineRelation fails; here such a failure answers no, because
  // without t there is no telling on which side the third point lies.
  return PointLineRelation(a, b, c, nullptr, &t, nullptr, nullptr, nullptr) && t < 0;
}

/*
** P2: the selected points lie on the first selected circle within
** |d^2 - r^2| < 0.0008 r; without a circle, on the circle about the first
** point through the second: (d^2 - r^2)^2 < 6.4e-7 r^2 for each later one.
*/
bool Concyclic() {
  SketchObject* circle = nullptr;
  FirstOfType(kTypeCircle, &circle, 1);
  PointD centre{};
  double r = 0;
  SketchObject* firstPoints[2] = {};
  if (circle) {
    CircleLike c;
    if (!GetCircleLike(circle, &c)) return false;
    centre = {c.cx, c.cy};
    r = c.radius;
  } else {
    PointD through{};
    if (FirstOfType(kTypePoint, firstPoints, 2) != 2 || !Position(firstPoints[0], &centre) ||
        !Position(firstPoints[1], &through)) {
      return false;
    }
    r = std::hypot(through.x - centre.x, through.y - centre.y);
  }
  bool on = true;
  ForEachOldestFirst([&](SketchObject* o) {
    // Other kinds of object are passed over. Without a circle, the centre and the point that fixed
    // r are skipped, as the centre is at distance 0 and would fail; with a circle firstPoints
    // stays null and each point is tested.
    if (!TypeIsA(o->type, kTypePoint) || o == firstPoints[0] || o == firstPoints[1]) return true;
    PointD at{};
    if (!Position(o, &at)) {
      on = false;
      return false;
    }
    double dx = at.x - centre.x, dy = at.y - centre.y;
    double e = dx * dx + dy * dy - r * r;
    on = circle ? std::fabs(e) < kConcyclicTolerance * r
                : e * e < kConcyclicTolerance * kConcyclicTolerance * r * r;
    return on;
  });
  return on;
}

/* P4: the first two selected straight objects meet (within their extents). */
bool LinesMeet() {
  SketchObject* s[2] = {};
  if (FirstOfType(kTypeStraight, s, 2) != 2) return false;
  LineRecord a, b;
  int32_t ta = 0, tb = 0;
  return GetLineGeometry(s[0], &a, &ta, nullptr) && GetLineGeometry(s[1], &b, &tb, nullptr) &&
         IntersectLines(a, ta, b, tb, nullptr);
}

const MarkSlot* MarkedSystemSlot() {
  Sketch* page = CurrentPage();
  // The slot is part of the page, so a non-null pointer does not mean that something is marked;
  // callers also look at its state and object.
  return page ? &page->marks.slot[kSlotCoordinateSystem] : nullptr;
}

/* P5: no system marked, or the marked one has no polar grid. */
bool NotPolar() {
  const MarkSlot* slot = MarkedSystemSlot();
  if (!slot || slot->state != kMarkStateSet || !slot->object) return true;
  const CoordSystemKindData* data = KindDataOf<CoordSystemKindData>(slot->object, kKindCoordinateSystem);
  return !data || data->gridForm != kGridPolar;
}

/* P11: a defined system is marked. */
bool SystemMarked() {
  const MarkSlot* slot = MarkedSystemSlot();
  return slot && slot->state == kMarkStateSet && slot->object && slot->object->defined;
}

/* P14: the first is a value; every other a point or parameter made free or on a path. */
bool ValueAndFree() {
  // holds starts as false for an empty selection. A single value on its own passes, so row 104 of
  // the programs asks for N1>=2 as well.
  bool first = true, holds = false;
  ForEachOldestFirst([&](SketchObject* o) {
    if (first) {
      first = false;
      holds = TypeIsA(o->type, kTypeValue);
      return holds;
    }
    bool free = o->constructionCode == kCodeIndependent || o->constructionCode == kCodePointOnPath;
    holds = free && (TypeIsA(o->type, kTypePoint) || IsParameterType(o->type));
    return holds;
  });
  return holds;
}

bool AllIteratedPointImages() {
  bool all = true, any = false;
  ForEachOldestFirst([&](SketchObject* o) {
    any = true;
    all = IsIteratedPointImage(o);
    return all;
  });
  // Without this test of any, an empty selection would pass, because all starts as true.
  return any && all;
}

MarkupEditor* FrontEditor() { return FrontPage() ? FrontPage()->activeEditor : nullptr; }

// --- The Motion Controller bar --------------------------------------------------------------

enum MotionBarControlIndex : int32_t {
  kControlPlay = 0,
  kControlStop = 1,
  kControlPause = 2,
  kControlFaster = 3,
  kControlSlower = 4,
  kControlSpeed = 5,
  kControlTarget = 6,
  kControlReverse = 7,
};

struct MotionBar {
  int32_t states[kMotionBarControlCount] = {2, 2, 2, 2, 2, 2, 2, 2};
  double low = -1, high = -1;  // the speed range shown last
  char speedText[64] = "";
};
MotionBar g_bar;

}  // namespace

int32_t SelectionRelation() {
  SketchObject* pair[2] = {};
  int32_t n = 0;
  ForEachOldestFirst([&](SketchObject* o) {
    pair[n++] = o;
    return n < 2;
  });
  if (n < 2) return 0;
  LineRecord la, lb;
  int32_t ta = 0, tb = 0, arcA = 0, arcB = 0;
  // GetLineGeometry also accepts an arc whose points are collinear and reports it through arcA, so
  // such an arc is handled as a straight object. Circles are ruled out before the call.
  bool straightA = pair[0]->kind != kKindCircle && GetLineGeometry(pair[0], &la, &ta, &arcA);
  bool straightB = pair[1]->kind != kKindCircle && GetLineGeometry(pair[1], &lb, &tb, &arcB);
  const int32_t collinearArc = (straightA && arcA) || (straightB && arcB) ? 2 : 1;
  if (straightA && straightB) return IntersectLines(la, ta, lb, tb, nullptr) ? collinearArc : 0;
  SketchObject* first = straightB ? pair[1] : pair[0];
  SketchObject* second = straightB ? pair[0] : pair[1];
  int32_t branches = IntersectionBranch(first, second, 1, nullptr) + IntersectionBranch(first, second, -1, nullptr);
  // Each call adds 1 for a branch that exists, so a line crossing a circle twice gives 1 + 1 = 2.
  // A single branch becomes 1, or 2 when a collinear arc takes part, so 2 does not by itself mean
  // two points.
  return branches == 1 ? collinearArc : branches;
}

// entry matters to predicate 0 alone. Predicates 0 and 8 act when asked, so in a clause they
// belong behind the tests that decide whether the action is wanted: row 19 reaches P0 after its
// counts have matched.
int32_t EvalStatePredicate(int32_t predicate, int32_t entry) {
  const SelectionSummary& s = CurrentSelectionSummary();
  switch (predicate) {
    case kPredLocusCheck:
      RestartLocusCheckTask(entry, 1);
      return 1;
    case kPredCollinear: return Collinear();
    case kPredConcyclic: return Concyclic();
    case kPredFarSide: return FarSide();
    case kPredLinesMeet: return LinesMeet();
    case kPredNotPolar: return NotPolar();
    case kPredPlottedPoint: {
      const SketchObject* first = FirstSelected();
      return first && (first->constructionCode == kCodePlotStoredRectangular ||
                       first->constructionCode == kCodePlotStoredPolar);
    }
    // 0 is even too, so an empty selection answers 1; row 51 asks for N4>=2 first.
    case kPredEvenCount: return s.flags[kFlagSelectedCount] % 2 == 0;
    case kPredMotionBar:
      RefreshMotionBarControls();
      return 1;
    case kPredEditorActive: return FrontEditor() != nullptr;
    case kPredEditorSelection: return FrontEditor() && EditorHasSelection(FrontEditor());
    case kPredSystemMarked: return SystemMarked();
    case kPredDefinesSystem: return CoordSystemOfObject(FirstSelected()) != nullptr;
    case kPredIteratedImages: return AllIteratedPointImages();
    case kPredValueAndFree: return ValueAndFree();
    case kPredTableShrinks: {
      SketchObject* table = nullptr;
      return FirstOfType(kTypeTable, &table, 1) == 1 && TableCanRemoveEntry(table);
    }
    default: return 0;
  }
}

void RefreshMotionBarControls() {
  int32_t c[kMotionBarControlCount] = {2, 2, 2, 2, 2, 2, 2, 2};
  const SelectionSummary& s = CurrentSelectionSummary();
  const uint32_t* F = s.flags;
  if (CurrentPage() && !F[kFlagNoPage]) {
    const uint32_t selected = F[kFlagSelectedCount];
    if (F[kFlagMotionRunning]) {
      if (F[kFlagSomeAnimating] || selected == 0) {
        c[kControlSpeed] = c[kControlStop] = kControlEnabled;
        c[kControlTarget] = selected == 0 ? kControlPressed : kControlEnabled;
        c[kControlPlay] = F[kFlagAllAnimating] ? kControlDisabled : kControlEnabled;
      } else if (F[kFlagSomeAnimatable]) {
        c[kControlPlay] = c[kControlTarget] = kControlEnabled;
      }
      if (F[kFlagMotionPaused]) {
        c[kControlPause] = kControlPressed;
        // Disabling the speed control here also skips the range block below, so reverse stays
        // disabled, and faster and slower follow through the copy after it.
        c[kControlSpeed] = kControlDisabled;
      } else {
        c[kControlPause] = kControlEnabled;
      }
    } else if (F[kFlagSomeAnimatable]) {
      c[kControlPlay] = c[kControlTarget] = kControlEnabled;
    }
    if (c[kControlSpeed] == kControlEnabled) {
      double low = 0, high = 0;
      int32_t pathFlag = 0;
      if (!MotionSpeedRange(selected != 0, &low, &high, &pathFlag)) {
        c[kControlSpeed] = kControlDisabled;
      } else if (low != g_bar.low || high != g_bar.high) {
        // The range and its text are stored before the window side is told, so that
        // MotionBarSpeedText already answers with the new text. Control 5 may be told a second
        // time below if its state changes as well.
        g_bar.low = low;
        g_bar.high = high;
        FormatValueRange(low, high, g_bar.speedText, sizeof g_bar.speedText);
        UpdateMotionBarItem(kControlSpeed);
      }
      c[kControlReverse] = pathFlag ? kControlEnabled : kControlDisabled;
    }
  }
  // Copied after the range block, because that block can still disable the speed control.
  c[kControlFaster] = c[kControlSlower] = c[kControlSpeed];
  for (int32_t i = 0; i < kMotionBarControlCount; ++i) {
    if (c[i] == g_bar.states[i]) continue;
    g_bar.states[i] = c[i];
    UpdateMotionBarItem(i);
  }
}

int32_t MotionBarControl(int32_t control) {
  return control >= 0 && control < kMotionBarControlCount ? g_bar.states[control] : kControlDisabled;
}

const char* MotionBarSpeedText() { return g_bar.speedText; }

// Does not tell the window side. With the range back at -1, the next range found is formatted and
// reported again, even if it is the same one as before.
void ResetMotionBarControls() { g_bar = MotionBar{}; }
