#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/base/string_lists.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "interact/pointer/pointer.h"
#include "interact/pointer/pointer_internal.h"
#include "interact/toolbox/toolbox.h"
#include "interact/tools/construction_internal.h"
#include "kinds/coords/grid_snap.h"
#include "kinds/geometry/points.h"
#include "kinds/paths/path_table.h"
#include "text/labels/auto_labels.h"
#include "text/labels/templates.h"

namespace {

constexpr int32_t kPromptList = 15;
constexpr int32_t kHintAltHeld = 14;
constexpr size_t kPromptBytes = 256;

// What lies under the pointer for the feedback.
struct Target {
  int32_t kind;               // FeedbackKind
  SketchObject* objects[2];   // the point, the object matched, the path or the two paths
  int32_t code;               // an intersection's construction code
  PointD point;               // where the point goes
  SketchObject* other;        // an object of no use to the step (kind 4)
};

PointD At(PointerPoint p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

PointerPoint Rounded(PointD p) {
  Point16 s = ScreenPoint(p);
  return {s.x, s.y};
}

bool WithinFreeze(PointerPoint a, PointerPoint b) {
  return std::abs(a.x - b.x) < kFeedbackFreeze && std::abs(a.y - b.y) < kFeedbackFreeze;
}

bool IsBuiltInPointTool() { return Run().builtIn && Run().builtIn->tool == kToolPoint; }

bool SameObjects(const Target& t) {
  return t.kind == Run().feedback && t.objects[0] == Run().feedbackObjects[0] &&
         t.objects[1] == Run().feedbackObjects[1];
}

void TakeFeedback(const Target& t) {
  ConstructionRun& r = Run();
  r.feedback = t.kind;
  r.feedbackObjects[0] = t.objects[0];
  r.feedbackObjects[1] = t.objects[1];
  r.intersectionCode = t.code;
  r.feedbackPoint = t.point;
}

/* The grid point of the marked coordinate system when it lies less than 15 pixels away in x and y. */
PointerPoint SnapToPageGrid(PointerPoint at) {
  Sketch* page = CurrentPage();
  const SketchObject* system = page && page->gridSnapping ? MarkedCoordinateSystem() : nullptr;
  if (!system) return at;
  PointerPoint snapped = Rounded(SnapToGrid(At(at), system));
  bool near = std::abs(snapped.x - at.x) < kGridSnapReach && std::abs(snapped.y - at.y) < kGridSnapReach;
  return near ? snapped : at;
}

/*
** The hit test of the feedback, objects hidden from hit tests passed over:
** an intersection near the pointer, a point, an object of the needed type
** (when asked), a path (with the pointer projected onto it), or nothing of
** use. A label or the numbers of an axis count as nothing.
*/
Target Classify(PointerPoint at, bool acceptNeededType) {
  Target t{kFeedbackEmpty, {nullptr, nullptr}, 0, At(at), nullptr};
  uint8_t hit = 0;
  SketchObject* o = HitTestObjects(at, nullptr, 1, &hit);
  if (!o || (hit & (kHitLabel | kHitAxisNumbers))) return t;
  SketchObject *first = nullptr, *second = nullptr;
  int32_t code = 0;
  PointD where{};
  const PathRow* path = PathRowOf(o);
  if ((hit & kHitIntersection) && GetFoundIntersection(&first, &second, &code, &where)) {
    t = {kFeedbackIntersection, {first, second}, code, where, nullptr};
  } else if (o->kind == kKindPoint) {
    PointD p{};
    PointPosition(o, &p);
    t = {kFeedbackExisting, {o, nullptr}, 0, p, nullptr};
  } else if (acceptNeededType && TypeIsA(o->type, Run().neededType)) {
    t.kind = kFeedbackExisting;
    t.objects[0] = o;
  } else if ((hit & kHitPath) && path && path->project) {
    PathParameter stored{};
    double parameter = 0;
    PointD projected = At(at);
    path->project(o, At(at), &projected, &parameter, &stored);
    t = {kFeedbackOnPath, {o, nullptr}, 0, projected, nullptr};
  } else {
    t.other = o;
  }
  return t;
}

/* The prompt of a step by the feedback: built-in point tool, other tools. */
int32_t PointPrompt(int32_t kind) {
  bool pointTool = IsBuiltInPointTool();
  switch (kind) {
    case kFeedbackExisting:
      return pointTool ? kPromptAtPoint : kPromptTo;
    case kFeedbackIntersection:
      return pointTool ? kPromptOfIntersection : kPromptToIntersection;
    case kFeedbackOnPath:
      return pointTool ? kPromptOn : kPromptToPointOn;
    default:
      return Run().stepState == kStepPoint ? kPromptMatch : kPromptNone;
  }
}

/*
** The first point of an object drawn from points: a changed target takes
** the step's previews away, and an existing object of the needed type is
** entered at once with its previews; the preview point follows the pointer
** unless an existing point is matched.
*/
void FirstPointFeedback(const Target& t) {
  ConstructionRun& r = Run();
  if (!SameObjects(t)) {
    DiscardStepPreviews();
    TakeFeedback(t);
    if (t.kind == kFeedbackExisting && t.objects[0]->kind != kKindPoint) {
      EnterStepObject(r.stepIndex, t.objects[0], kMapExisting);
      ResultCode ignored;
      BuildDependentPreviews(&ignored);
    }
  }
  switch (t.kind) {
    case kFeedbackIntersection:
      SetPrompt(kPromptFromIntersection);
      break;
    case kFeedbackExisting:
      SetPrompt(t.objects[0]->kind == kKindPoint ? kPromptFromPoint : kPromptTo);
      break;
    case kFeedbackOnPath:
      SetPrompt(kPromptFromPointOn);
      break;
    default:
      SetPrompt(r.tool ? kPromptMatch : kPromptConstruct);
      break;
  }
  bool matched = t.kind == kFeedbackExisting;
  ShowPreviewPoint(!matched);
  if (!matched && r.previewPoint) MovePreviewPoint(r.previewPoint, t.point);
}

/* A step matched by clicking an existing object of the needed type. */
void MatchFeedback(const Target& t) {
  ConstructionRun& r = Run();
  SketchObject* o = t.kind == kFeedbackExisting && TypeIsA(t.objects[0]->type, r.neededType) ? t.objects[0] : nullptr;
  if (o != r.feedbackObjects[0] || r.feedback == kFeedbackNone || r.feedback == kFeedbackClicked) {
    DiscardStepPreviews();
    Target matched = t;
    matched.kind = o ? kFeedbackExisting : kFeedbackEmpty;
    matched.objects[0] = o;
    matched.objects[1] = nullptr;
    TakeFeedback(matched);
    if (o) {
      EnterStepObject(r.stepIndex, o, kMapExisting);
      ResultCode ignored;
      BuildDependentPreviews(&ignored);
    }
  }
  SetPrompt(o ? kPromptTo : (r.tool ? kPromptMatch : kPromptConstruct));
}

/* A point step or a further point: the preview point goes where the click would put its point. */
void PointFeedback(const Target& t) {
  ConstructionRun& r = Run();
  TakeFeedback(t);
  if (t.kind == kFeedbackEmpty && t.other) {
    int32_t ring = ObjectCategory(t.other);
    if (ring >= 0 && ring < kCategoryRingCount) CurrentPage()->lastSelected[ring] = t.other;
  }
  SetPrompt(PointPrompt(t.kind));
  if (r.previewPoint) {
    MovePreviewPoint(r.previewPoint, t.point);
    ShowPreviewPoint(t.kind != kFeedbackExisting);
  }
  if (r.stepState == kStepPoint || r.pointsLeft == 1) RecomputeStepPreviews();
}

// --- The prompt ----------------------------------------------------------------------------

/* "^B. Match ^A...": ^A the type and label of the given, ^B its number; the others name the type. */
void PromptText(char** text, StatusProvider* provider) {
  auto* prompt = reinterpret_cast<PromptProvider*>(provider);
  *text = static_cast<char*>(EngineAlloc(kPromptBytes, kAllocZeroFill));
  if (!*text) return;
  char type[kPromptBytes] = "";
  size_t n = TypeName(prompt->type, false, 0, type, sizeof type);
  char named[kPromptBytes];
  const char* typeText = type;
  if (prompt->item == kPromptMatch && prompt->given) {
    std::string_view label = LabelText(prompt->given);
    std::snprintf(named, sizeof named, "%.*s %.*s", static_cast<int>(n), type, static_cast<int>(label.size()),
                  label.data());
    typeText = named;
  }
  char number[16];
  std::snprintf(number, sizeof number, "%d", prompt->givenNumber);
  const MessageArgument arguments[] = {{kArgumentText, typeText, 0, 0}, {kArgumentText, number, 0, 0}};
  ExpandMessageTemplate(ListString(kPromptList, static_cast<uint16_t>(prompt->item)), *text, arguments,
                        kPromptBytes);
}

/* The given's number in the givens map (from 1); 0 for a built-in tool. */
int32_t GivenNumber() {
  ConstructionRun& r = Run();
  if (!r.tool) return 0;
  for (int32_t i = 0; i < r.mapping.givenCount; ++i) {
    SketchObject* given = ObjectFromHandle(r.tool->givensMap[i].object);
    if (given && given->scriptIndex == r.stepIndex) return i + 1;
  }
  return 0;
}

// --- Clicks -----------------------------------------------------------------------------

/* A point step fixed: the point matched, the preview point kept, or a point made on the path or intersection. */
ResultCode ClickPointStep() {
  ConstructionRun& r = Run();
  switch (r.feedback) {
    case kFeedbackExisting: {
      SketchObject* point = r.feedbackObjects[0];
      DiscardStepPreviews();
      EnterStepObject(r.stepIndex, point, kMapExisting);
      r.previewPoint = nullptr;
      ResultCode res;
      if (!BuildDependentPreviews(&res)) return res;
      PointD at{};
      PointPosition(point, &at);
      r.anchor = Rounded(at);
      return NextStep();
    }
    case kFeedbackEmpty: {
      SketchObject* point = StepObject();
      if (point) {
        point->selectable = 1;
        PointD at{};
        PointPosition(point, &at);
        r.anchor = Rounded(at);
      }
      r.previewPoint = nullptr;
      // A custom tool's steps that this given completes are made here too, as on a matched point.
      ResultCode res;
      if (!BuildDependentPreviews(&res)) return res;
      ClearPreviewFlags(r.stepIndex);
      return NextStep();
    }
    default: {
      DiscardStepPreviews();
      r.previewPoint = nullptr;
      uint16_t flags = 0;
      ResultCode res = kResultOk;
      SketchObject* point = MakeFeedbackPoint(&flags, &res);
      if (!point) return res;
      EnterStepObject(r.stepIndex, point, flags);
      if (!BuildDependentPreviews(&res)) {
        // Only a point made for this click goes: a reused one is the user's,
        // hidden again when the click showed it.
        EnterStepObject(r.stepIndex, nullptr, 0);
        if (!(flags & kMapExisting)) {
          DeleteRunObject(point);
        } else if (flags & kMapShown) {
          SetObjectHidden(point, kHiddenByUser, false);
        }
        return res;
      }
      PointD at{};
      PointPosition(point, &at);
      r.anchor = Rounded(at);
      return NextStep();
    }
  }
}

/*
** A point of an object drawn from points: the point is entered in the next
** extra slot; while one point is left the object is previewed on the
** preview point, and with none left it is built from the points placed.
** Parents that are not distinct give 202.
*/
ResultCode ClickFurtherPoint() {
  ConstructionRun& r = Run();
  --r.pointsLeft;
  DiscardStepPreviews(false);
  SketchObject* point = nullptr;
  uint16_t flags = 0;
  ResultCode res = kResultOk;
  switch (r.feedback) {
    case kFeedbackExisting:
      point = r.feedbackObjects[0];
      flags = kMapExisting;
      DeleteRunObject(r.previewPoint);
      break;
    case kFeedbackEmpty:
      point = r.previewPoint;
      if (point) point->selectable = 1;
      break;
    default:
      point = MakeFeedbackPoint(&flags, &res);
      if (!point) return res;
      DeleteRunObject(r.previewPoint);
      break;
  }
  r.previewPoint = nullptr;
  int32_t slot = TakeExtraSlot();
  if (!point || slot < 0) return kResultOutOfMemory;
  EnterStepObject(slot, point, flags);
  AppendToChain(slot);
  PointD at{};
  PointPosition(point, &at);
  r.anchor = Rounded(at);
  if (r.pointsLeft > 0) {
    r.previewPoint = NewPreviewPoint();
    if (!r.previewPoint) return kResultOutOfMemory;
  }
  if (r.pointsLeft > 1) return kResultOk;
  SketchObject* parents[3] = {};
  int32_t n = 0;
  for (int32_t i = r.stepFirstExtra; i < r.nextExtra && n < 2; ++i) parents[n++] = r.mapping.map[i].object;
  if (r.pointsLeft == 1) parents[n++] = r.previewPoint;
  int32_t code = DrawingClassCode(DrawingClassOf(r.neededType));
  if (!CheckParentDistinctness(code, parents, n)) return kResultNotDistinct;
  HandleList list = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!ListAppendObject(&list, parents[i])) {
      ListFree(&list);
      return kResultOutOfMemory;
    }
  }
  int32_t status = 0;
  SketchObject* built = CreateObjectByCode(code, nullptr, list, 0, true, false, &status);
  if (!built) return kResultOutOfMemory;
  if (status == kCreationNew) {
    if (r.pointsLeft == 1) built->drawFlags |= kDrawPreview;
    RecomputeAndRedraw(built);
  }
  EnterStepObject(r.stepIndex, built, static_cast<uint16_t>(status & (kMapExisting | kMapShown | kMapReversed)));
  if (!BuildDependentPreviews(&res)) return res;
  if (r.pointsLeft > 0) return kResultOk;
  built->drawFlags &= static_cast<uint8_t>(~kDrawPreview);
  return NextStep();
}

/* The first point of an object drawn from points, or the existing object of the needed type matched. */
ResultCode ClickFirstPoint() {
  ConstructionRun& r = Run();
  if (r.feedback == kFeedbackExisting && r.feedbackObjects[0]->kind != kKindPoint) {
    DeleteRunObject(r.previewPoint);
    r.previewPoint = nullptr;
    SetFeedbackHighlight(nullptr, nullptr);
    return NextStep();
  }
  r.stepState = kStepMorePoints;
  r.constrain = true;
  r.pointsLeft = r.builtIn ? r.builtIn->points : 2;
  return ClickFurtherPoint();
}

ResultCode ClickStep() {
  switch (Run().stepState) {
    case kStepPoint:
      return ClickPointStep();
    case kStepFirstPoint:
      return ClickFirstPoint();
    case kStepMorePoints:
      return ClickFurtherPoint();
    default:
      if (Run().feedback != kFeedbackExisting) return kResultOk;
      SetFeedbackHighlight(nullptr, nullptr);
      return NextStep();
  }
}

/* The click, and when the run ended in it the armed flag takes the button's state. */
void ClickAndArm(PointerPoint point, bool shift) {
  ConstructClick(point, shift);
  if (!ConstructionRunning()) {
    PointerState& pointer = MutablePointerRecord();
    pointer.constructionArmed = pointer.buttonDown;
  }
}

void ShowScrollHint() {
  SetPointerCursor(kCursorAltHeld);
  SetPointerHint(kHintAltHeld);
}

}  // namespace

PointerPoint ConstrainFromAnchor(PointerPoint anchor, PointerPoint point) {
  int32_t dx = point.x - anchor.x, dy = point.y - anchor.y;
  int32_t larger = std::max(std::abs(dx), std::abs(dy));
  int32_t smaller = std::min(std::abs(dx), std::abs(dy));
  if (larger == 0) return point;
  double percent = 100.0 * smaller / larger;
  double kept;
  if (percent <= 13) {
    kept = 0;
  } else if (percent < 42) {
    kept = std::floor(larger * 0.268 + 0.5);
  } else if (percent <= 77) {
    kept = std::floor(larger * 0.577 + 0.5);
  } else {
    kept = larger;
  }
  auto toward = [](int32_t base, int32_t delta, double length) {
    double v = base + (delta < 0 ? -length : length);
    return static_cast<int16_t>(std::clamp(v, -30000.0, 30000.0));
  };
  if (std::abs(dx) >= std::abs(dy)) return {toward(anchor.x, dx, larger), toward(anchor.y, dy, kept)};
  return {toward(anchor.x, dx, kept), toward(anchor.y, dy, larger)};
}

void ConstructToolMouse(PointerPoint point, bool shift) {
  ConstructionRun& r = Run();
  if (!r.running) return;
  ScopedCurrentPage page(r.page);
  SetPointerCursor(kCursorConstruct);
  if (r.feedback == kFeedbackClicked && WithinFreeze(point, r.clickPoint)) return;
  PointerPoint at = r.constrain && shift ? ConstrainFromAnchor(r.anchor, point) : point;
  if (r.stepState != kStepMatch) at = SnapToPageGrid(at);
  Target t = Classify(at, r.tool != nullptr || r.stepState == kStepMatch);
  switch (r.stepState) {
    case kStepFirstPoint:
      FirstPointFeedback(t);
      break;
    case kStepMatch:
      MatchFeedback(t);
      break;
    default:
      PointFeedback(t);
      break;
  }
  SetFeedbackHighlight(r.feedbackObjects[0], r.feedbackObjects[1]);
}

void ConstructClick(PointerPoint point, bool shift) {
  ConstructionRun& r = Run();
  if (!r.running) return;
  ScopedCurrentPage page(r.page);
  if (r.firstClick) {
    if (!shift) DeselectAll();
    r.firstClick = false;
  }
  if (r.feedback == kFeedbackClicked || r.feedback == kFeedbackNone) return;
  PointerPoint at = r.constrain && shift ? ConstrainFromAnchor(r.anchor, point) : point;
  r.remembered = point;
  r.clickPoint = point;
  r.anchor = at;
  r.clicked = true;
  ResultCode result = ClickStep();
  if (result == kResultOk) {
    r.feedback = kFeedbackClicked;
    return;
  }
  if (result == kResultConstructionComplete) {
    EndConstruction(false, true, false);
  } else if (result == kResultNotDistinct) {
    EndConstruction(true, true, false);
  } else {
    EndConstruction(true, true, true);
    ShowEngineAlert(result);
  }
}

void ConstructMouseDown(int32_t flags, PointerPoint point) {
  PointerState& pointer = MutablePointerRecord();
  bool shift = (flags & 1) != 0;
  if (pointer.state != kPointerConstructing) {
    bool armed = pointer.constructionArmed;
    pointer.constructionArmed = false;
    Run().remembered = {kNoRememberedPointer, kNoRememberedPointer};
    ConstructPointerStep(flags, point);
    if (armed || !ConstructionRunning()) return;
  } else {
    ConstructToolMouse(point, shift);
  }
  ClickAndArm(point, shift);
}

void ConstructMouseUp(int32_t flags, PointerPoint point) {
  if (!ConstructionRunning()) return;
  bool shift = (flags & 1) != 0;
  ConstructToolMouse(point, shift);
  ClickAndArm(point, shift);
}

void ConstructPointerStep(int32_t flags, PointerPoint point) {
  PointerState& pointer = MutablePointerRecord();
  ConstructionRun& r = Run();
  if (pointer.state != kPointerConstructing) {
    if (pointer.constructionArmed) return;
    PointerPoint last = r.remembered;
    if (last.x != kNoRememberedPointer && std::abs(point.x - last.x) <= kDragThreshold &&
        std::abs(point.y - last.y) <= kDragThreshold) {
      return;
    }
    PrepareConstructionTool(true);
    if (!r.running) return;
  }
  if ((flags & kPointerAlt) && !pointer.buttonDown) {
    ShowScrollHint();
    return;
  }
  ConstructToolMouse(point, (flags & 1) != 0);
  r.remembered = point;
  RefreshView(1);
}

void RefreshConstructionFeedback(int32_t flags, PointerPoint point) {
  PointerState& pointer = MutablePointerRecord();
  if (!ConstructionRunning() || pointer.state != kPointerConstructing) return;
  if ((flags & kPointerAlt) && !pointer.buttonDown) {
    ShowScrollHint();
    return;
  }
  ConstructToolMouse(point, false);
  RefreshView(1);
}

void SetFeedbackHighlight(SketchObject* first, SketchObject* second) {
  ConstructionRun& r = Run();
  SketchObject* wanted[2] = {first, second};
  Sketch* page = CurrentPage();
  for (SketchObject*& old : r.highlighted) {
    if (!old || old == first || old == second) continue;
    old->drawFlags &= static_cast<uint8_t>(~kDrawPicked);
    int32_t ring = ObjectCategory(old);
    if (page && ring >= 0 && ring < kCategoryRingCount) page->lastSelected[ring] = old;
    InvalidateObject(old);
    old = nullptr;
  }
  for (int32_t i = 0; i < 2; ++i) {
    SketchObject* o = wanted[i];
    if (o && !(o->drawFlags & kDrawPicked)) {
      o->drawFlags |= kDrawPicked;
      InvalidateObject(o);
    }
    r.highlighted[i] = o;
  }
}

void SetPrompt(int32_t item) {
  ConstructionRun& r = Run();
  if (item == kPromptNone) {
    ClearPrompt();
    return;
  }
  int32_t tool = ActiveTool();
  if (item == kPromptMatch && tool != kToolCustomInUse && tool != kToolCustomEntry) item = kPromptConstruct;
  PromptProvider& p = r.prompt;
  p.item = item;
  p.type = r.neededType;
  p.givenNumber = GivenNumber();
  p.given = r.tool && IsGivenEntry(&r.mapping, r.stepIndex) ? r.tool->toolObjects[r.stepIndex] : nullptr;
  p.base.callback = PromptText;
  uint32_t id = static_cast<uint32_t>(item) * 2654435761u ^ static_cast<uint32_t>(p.type) << 8 ^
                (p.given ? p.given->handle : 0) * 40503u;
  p.base.id = static_cast<int32_t>(id);
  SetStatusProvider(&p.base, 0);
}

void ClearPrompt() {
  if (CurrentStatusProvider() == &Run().prompt.base) ClearStatusProvider(0);
}
