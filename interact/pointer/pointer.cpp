#include "interact/pointer/pointer.h"

#include <algorithm>
#include <cstdlib>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/commands/status_line.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "core/services/command_refresh.h"
#include "core/services/deadlines.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "interact/motion/drag_plan.h"
#include "interact/motion/motion.h"
#include "interact/pointer/pointer_internal.h"
#include "interact/targets/action_buttons.h"
#include "interact/targets/pointer_targets.h"
#include "interact/toolbox/tool_entries.h"
#include "interact/toolbox/toolbox.h"
#include "kinds/geometry/straights.h"

namespace {

constexpr int16_t kMarqueeMinimum = 8;  // a frame narrower and lower than this is empty
constexpr int32_t kAlertCannotDrag = 136;
constexpr int32_t kAlertFixedUnitLength = 142;

PointerState g_pointer = {.lastPoint = {kNoPointerCoordinate, kNoPointerCoordinate},
                          .lastMove = {0, {kNoPointerCoordinate, kNoPointerCoordinate}, 0, 0}};
ClickContext g_click = {};

PointD At(PointerPoint p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

bool PastThreshold(PointerPoint point) {
  return std::abs(point.x - g_pointer.pressPoint.x) > kDragThreshold ||
         std::abs(point.y - g_pointer.pressPoint.y) > kDragThreshold || DeadlinePassed(g_pointer.pressDeadline);
}

/* The rectangle spanned by the press point and the pointer; empty while under 8 pixels both ways. */
Rect16 SpannedRect(PointerPoint point) {
  PointerPoint a = g_pointer.pressPoint;
  Rect16 r{std::min(a.x, point.x), std::min(a.y, point.y), std::max(a.x, point.x), std::max(a.y, point.y)};
  if (r.right - r.left < kMarqueeMinimum && r.bottom - r.top < kMarqueeMinimum) EmptyRect(&r);
  return r;
}

bool SameRect(const Rect16& a, const Rect16& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void FillClickContext(SketchObject* object, SketchObject* other, bool onLabel) {
  Sketch* page = CurrentPage();
  g_click = {page, page ? page->structureCounter : 0, ActiveTool(), object, other, onLabel};
}

// --- Feedback frames -------------------------------------------------------------

void DrawMarqueeFrame(UpdateObserver*, const Rect16*, DrawPort* port) {
  if (!IsEmptyRect(g_pointer.marquee)) DrawMarquee(&g_pointer.marquee, port);
}

void DrawCaptionFrame(UpdateObserver*, const Rect16* update, DrawPort* port) {
  if (!IsEmptyRect(g_pointer.marquee)) DrawTextEditFrame(&g_pointer.marquee, update, port, 0);
}

/* The frame follows the pointer; both its old and new areas are repainted when it changed. */
bool UpdateFrame(PointerPoint point) {
  Rect16 next = SpannedRect(point);
  if (SameRect(next, g_pointer.marquee)) return false;
  UnionDirtyRect(&g_pointer.marquee);
  UnionDirtyRect(&next);
  g_pointer.marquee = next;
  return true;
}

/*
** The marquee selection: the selection as it was when the marquee began,
** and every defined, shown, selectable object that the marquee meets, in
** construction order.
*/
void SelectInMarquee() {
  Sketch* page = CurrentPage();
  DeselectAll();
  uint32_t n = g_pointer.snapshotPage == page ? ListCount(g_pointer.snapshot) : 0;
  for (uint32_t i = 0; i < n; ++i) {
    SketchObject* o = ObjectAt(g_pointer.snapshot, static_cast<uint16_t>(i));
    if (o && !IsNotLinked(o) && InOrder(o) && o->defined && o->hidden == kShown && !IsSelected(o)) SelectObject(o);
  }
  if (IsEmptyRect(g_pointer.marquee)) return;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    if (!o->defined || o->hidden != kShown || IsSelected(o) || !o->selectable) continue;
    if (!RectsOverlap(o->bounds, g_pointer.marquee)) continue;
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (!kind || (kind->inRectangle && !kind->inRectangle(&g_pointer.marquee, o))) continue;
    SelectObject(o);
  }
}

void EndFrame() {
  RemoveUpdateObserver(&g_pointer.frameObserver);
  UnionDirtyRect(&g_pointer.marquee);
}

// --- Press ------------------------------------------------------------------------------

/* Makes the intersection point the last hit test found; null when it cannot be made. */
SketchObject* ConstructFoundIntersection() {
  SketchObject *first = nullptr, *second = nullptr;
  int32_t code = 0;
  PointD at{};
  if (!GetFoundIntersection(&first, &second, &code, &at)) return nullptr;
  HandleList parents = 0;
  if (!ListAppendObject(&parents, first) || !ListAppendObject(&parents, second)) {
    ListFree(&parents);
    return nullptr;
  }
  int32_t status = 0;
  SketchObject* point = CreateObjectByCode(code, nullptr, parents, 0, true, true, &status);
  if (!point) return nullptr;
  if (status == kCreationNew) RecomputeObject(point, nullptr, true);
  targets::AutoShowPointLabel(point);
  InvalidateObject(point);
  return point;
}

/* A press on empty space with an arrow: the marquee begins, over the selection kept with Shift. */
void BeginMarquee(int32_t flags) {
  Sketch* page = CurrentPage();
  bool low = MemoryIsLow();
  if (!(flags & kPointerExtend)) DeselectAll();
  EmptyRect(&g_pointer.marquee);
  if (low) return;
  uint32_t count = 0;
  if (!SnapshotSelection(&count, &g_pointer.snapshot, 0)) return;
  g_pointer.snapshotPage = page;
  g_pointer.state = kPointerMarquee;
  AddUpdateObserver(&g_pointer.frameObserver, DrawMarqueeFrame, page);
}

/* A press of an arrow tool, by what lies under the pointer. */
void ArrowPress(int32_t flags, PointerPoint point) {
  SketchObject* selectedHit = nullptr;
  uint8_t hit = 0;
  SketchObject* found = HitTestObjects(point, &selectedHit, 0, &hit);
  g_pointer.pressPoint = point;
  if (hit & kHitIntersection) {
    if (SketchObject* made = ConstructFoundIntersection()) {
      found = made;
      selectedHit = nullptr;
      hit = 0;
    } else {
      hit = kHitPath;
    }
  }
  if (!found) {
    BeginMarquee(flags);
    return;
  }
  if (hit & kHitButtonFace) {
    g_pointer.pressed = found;
    g_pointer.state = kPointerButton;
    found->drawFlags |= kDrawPressed;
    InvalidateObject(found);
  } else if (hit & kHitLocusEnd) {
    if (targets::BeginLocusEndpointDrag(found, point)) g_pointer.state = kPointerLocusEnd;
  } else if (hit & kHitPictureHandle) {
    if (targets::BeginPictureResize(found, point)) g_pointer.state = kPointerPicture;
  } else if (hit & kHitWidthHandle) {
    if (targets::BeginTextWidthDrag(found, point)) g_pointer.state = kPointerCaptionWidth;
  } else if (hit & kHitLabel) {
    g_pointer.pressed = found;
    g_pointer.state = kPointerLabel;
    targets::BeginLabelDrag(found, point);
    FillClickContext(found, nullptr, true);
  } else {
    if (hit & kHitAxisNumbers) {
      SketchObject* unit = nullptr;
      if (!AxisUnitPoint(found, &unit)) {
        if (g_pointer.previousRefusal == kRefuseRescaleAxis) {
          ShowEngineAlert(kAlertFixedUnitLength);
        } else {
          g_pointer.pendingRefusal = kRefuseRescaleAxis;
        }
        return;
      }
      g_pointer.axis = found;
      g_pointer.pressed = unit;
      g_pointer.selectedHit = nullptr;
      g_pointer.extend = false;
    } else {
      g_pointer.axis = nullptr;
      g_pointer.pressed = found;
      g_pointer.selectedHit = selectedHit;
      g_pointer.extend = (flags & kPointerExtend) != 0;
      if (!IsSelected(found) && !selectedHit) SelectObject(found);
    }
    g_pointer.state = kPointerPressed;
    SketchObject* pressed = g_pointer.pressed;
    if (g_pointer.selectedHit && g_pointer.selectedHit != pressed) {
      FillClickContext(g_pointer.selectedHit, pressed, false);
    } else {
      FillClickContext(pressed, nullptr, false);
    }
    SetDeadline(&g_pointer.pressDeadline, kClickDeadlineMs);
  }
}

/*
** A right click: everything but motion and pause ends; the object under
** the pointer (a selectable one, not a label or axis numbers) becomes the
** selection, or joins it with Shift; the context menu follows.
*/
void RightPress(int32_t flags, PointerPoint point) {
  StopModes(kModeMotion | kModePaused);
  if (HitTestObjects(point, nullptr, 1, nullptr) && !(flags & kPointerExtend)) DeselectAll();
  uint8_t hit = 0;
  SketchObject* found = HitTestObjects(point, nullptr, 0, &hit);
  if (hit & (kHitLabel | kHitAxisNumbers)) found = nullptr;
  if (found && !IsSelected(found)) SelectObject(found);
  RefreshView(1);
  FlushCommandState();
  TrackMenuBarPopup(found ? 0 : 1, found ? 1 : 0);
  g_pointer.buttonDown = false;
}

/* A press while the page's text editor is open goes to the editor, or ends editing outside it. */
void EditorPress(int32_t flags, PointerPoint point) {
  bool onGrowCorner = false;
  if (!targets::HitActiveEditor(point, &onGrowCorner)) {
    StopMode(kModeTextEditing);
  } else if (onGrowCorner) {
    targets::DragEditorWrapWidth(CurrentPage()->activeEditor, point);
  } else {
    targets::EditorMouseDown(CurrentPage()->activeEditor, point, (flags & kPointerExtend) != 0);
  }
  RefreshView(1);
}

// --- The drag step --------------------------------------------------------------------------

/*
** The press becomes a drag: the whole selection with Shift or a selected
** hit, else the pressed object alone; planned with the arrow's move kind
** and begun as one undo step named by the move and the objects' type.
*/
void StartObjectDrag(PointerPoint point) {
  Sketch* page = CurrentPage();
  SketchObject* chain;
  if (g_pointer.extend || g_pointer.selectedHit) {
    chain = ChainSelection();
  } else {
    if (!g_pointer.axis) DeselectAll();
    chain = g_pointer.pressed;
    if (chain) chain->scratchLink = nullptr;
  }
  int32_t moveKind = ArrowMoveKind();
  UndoSpec spec{kUndoActionRescaleAxis, kUndoNoType, 0, nullptr};
  if (!g_pointer.axis) {
    spec.actionCode = static_cast<int16_t>(kUndoActionTranslate + moveKind);
    spec.typeWord = CommonTypeWord(chain, &SketchObject::scratchLink);
  }
  DragPlanEntry* plan = nullptr;
  MovedObject* moved = nullptr;
  if (!PlanDrag(chain, moveKind, &plan, &moved)) {
    g_pointer.state = kPointerIdle;
    ShowEngineAlert(kAlertCannotDrag);
    return;
  }
  EngineFree(moved);
  if (!page->selectionHead && !g_pointer.axis && g_pointer.pressed) SelectObject(g_pointer.pressed);
  if (!BeginDragMove(g_pointer.pressPoint, plan, &spec, g_pointer.axis)) {
    g_pointer.state = kPointerIdle;
    return;
  }
  g_pointer.state = kPointerDragging;
  if (!g_pointer.axis) ClearStatusProvider(0);
  StoreDragTarget(point);
}

void DragStep(int32_t flags, PointerPoint point) {
  Sketch* page = CurrentPage();
  switch (g_pointer.state) {
    case kPointerPressed:
      if (PastThreshold(point)) StartObjectDrag(point);
      break;
    case kPointerDragging:
      StoreDragTarget(point);
      break;
    case kPointerButton: {
      SketchObject* button = g_pointer.pressed;
      if (!button) break;
      bool on = HitButtonFace(button, At(point));
      if (on != ((button->drawFlags & kDrawPressed) != 0)) {
        button->drawFlags ^= kDrawPressed;
        InvalidateObject(button);
      }
      break;
    }
    case kPointerLabel:
      targets::DragLabel(point);
      break;
    case kPointerLocusEnd:
      targets::TrackLocusEndpointDrag(point);
      break;
    case kPointerPicture:
      targets::TrackPictureResize(point, (flags & 1) != 0);
      break;
    case kPointerCaptionWidth:
      targets::DragTextWidth(point);
      break;
    case kPointerMarquee:
      if (UpdateFrame(point) || (g_runningModes & kModeMotion)) SelectInMarquee();
      break;
    case kPointerScrolling:
      ScrollSketchTo(static_cast<int16_t>(page->window.left + g_pointer.pressPoint.x - point.x),
                     static_cast<int16_t>(page->window.top + g_pointer.pressPoint.y - point.y));
      break;
    case kPointerTextPressed:
      if (!PastThreshold(point)) break;
      g_pointer.state = kPointerCaptionFrame;
      EmptyRect(&g_pointer.marquee);
      AddUpdateObserver(&g_pointer.frameObserver, DrawCaptionFrame, page);
      break;
    case kPointerCaptionFrame:
      UpdateFrame(point);
      break;
    case kPointerConstructing:
      tool_entries::ConstructPointerStep(flags, point);
      break;
    default:
      break;
  }
}

/* The release of a caption frame: a caption in it unless it is empty. */
void CreateCaptionInFrame() {
  EndFrame();
  CaptionPlacement c;
  if (CaptionInFrame(g_pointer.marquee, &c)) targets::NewCaptionAt(c.x, c.y, c.wrapWidth, c.height);
}

/* A click that did not drag: a selected hit toggles, or the click steps to the object on top. */
void ReleaseClick(int32_t flags) {
  SketchObject* hit = g_pointer.selectedHit;
  if (!hit) return;
  if (g_pointer.doubleClickConsumed || hit == g_pointer.pressed) {
    DeselectObject(hit);
  } else if (g_pointer.pressed) {
    SelectObject(g_pointer.pressed);
    if (!(flags & kPointerExtend)) DeselectObject(hit);
  }
}

void ClearPressReferences() {
  g_pointer.pressed = nullptr;
  g_pointer.selectedHit = nullptr;
  g_pointer.axis = nullptr;
}

// --- Double click -------------------------------------------------------------------------

/* A double click acted: the other object of the click is deselected and the release will not toggle. */
void Consume() {
  if (g_click.other && IsSelected(g_click.other)) DeselectObject(g_click.other);
  g_pointer.doubleClickConsumed = true;
}

bool StillUnder(PointerPoint point) {
  SketchObject* o = g_click.object;
  return g_click.onLabel ? PointOnLabel(o, point) : ObjectUnderPoint(o, point);
}

/* Makes the object the newest of the selection. */
void SelectNewest(SketchObject* o) {
  Sketch* page = CurrentPage();
  if (IsSelected(o) && page->selectionHead == o) return;
  if (IsSelected(o)) DeselectObject(o);
  SelectObject(o);
}

/*
** The arrows' double click on the object of the click: a caption is
** edited, a table grows or shrinks, a point becomes the marked centre, a
** straight object or axis the mirror, a calculation is edited. Answers
** whether the double click is finished (no press follows).
*/
bool ArrowDoubleClick(int32_t flags, PointerPoint point) {
  SketchObject* o = g_click.object;
  if (g_click.onLabel) {
    TextToolClick(point, true);
    return true;
  }
  switch (o->kind) {
    case kKindCaption:
      if (o->constructionCode != kCodeIndependent) return false;
      TextToolClick(point, true);
      if (CurrentPage()->activeEditor) TextToolClick(point, true);
      return true;
    case kKindTable:
      Consume();
      if (o->constructionCode != kCodeTable) {
        AlertBeep();
      } else if (!(flags & kPointerExtend)) {
        targets::AppendTableEntry(o);
      } else if (targets::TableCanRemoveEntry(o)) {
        targets::RemoveLastTableEntry(o);
      } else {
        AlertBeep();
      }
      return false;
    case kKindPoint:
      Consume();
      MarkObject(kSlotCentre, o, 1);
      return false;
    case kKindStraight:
    case kKindAxis:
      Consume();
      MarkObject(kSlotMirror, o, 1);
      return false;
    case kKindCalculation:
      Consume();
      SelectNewest(o);
      if (targets::IsParameter(o)) {
        targets::EditParameterDialog(o);
      } else {
        targets::CalculatorCommand(2 | (TypeIsA(o->type, 54) ? 1 : 0));
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

// --- The record -----------------------------------------------------------------------------

/*
** The caption margins are 4 and 2 pixels, less the frame's 3 and 1: the
** caption starts a pixel inside the frame and wraps 11 pixels narrower
** (at the default width when that is below 10); its height is the frame's
** less 6, and a flat frame gives 0, not a negative height.
*/
bool CaptionInFrame(const Rect16& frame, CaptionPlacement* out) {
  if (IsEmptyRect(frame)) return false;
  int32_t width = frame.right - frame.left - 11;
  *out = {frame.left + 1, frame.top + 1, width < 10 ? 0 : width, std::max(0, frame.bottom - frame.top - 6)};
  return true;
}

void RememberTextToolPress() { FillClickContext(nullptr, nullptr, false); }

const PointerState& PointerRecord() { return g_pointer; }
PointerState& MutablePointerRecord() { return g_pointer; }
const ClickContext& LastClickContext() { return g_click; }

int32_t GetPointerState(int32_t* buttonDown) {
  if (buttonDown) *buttonDown = g_pointer.buttonDown;
  return g_pointer.state;
}

void SetPointerState(int32_t state) { g_pointer.state = state; }

void EndPointerDrag() {
  EndDragMove();
  g_pointer.state = kPointerIdle;
}

void ForgetLastPointer() {
  g_pointer.lastPoint = {kNoPointerCoordinate, kNoPointerCoordinate};
  g_pointer.lastMove.point = g_pointer.lastPoint;
}

int32_t GetPointerCursor() { return g_pointer.cursor; }

void SetPointerCursor(int32_t cursor) { g_pointer.cursor = cursor; }

void ForgetPointerObject(SketchObject* object) {
  if (!object) return;
  for (SketchObject** ref : {&g_pointer.pressed, &g_pointer.selectedHit, &g_pointer.axis, &g_click.object,
                             &g_click.other}) {
    if (*ref == object) *ref = nullptr;
  }
  ForgetHoverObject(object);
  ForgetFoundIntersectionOf(object);
  tool_entries::ForgetConstructionObject(object);
}

void ResetPointerState() {
  RemoveUpdateObserver(&g_pointer.frameObserver);
  g_pointer = PointerState{.lastPoint = {kNoPointerCoordinate, kNoPointerCoordinate},
                           .lastMove = {0, {kNoPointerCoordinate, kNoPointerCoordinate}, 0, 0}};
  g_click = {};
}

// --- The entries -------------------------------------------------------------------------------

/*
** A press: a lost release is delivered first; low memory ignores it; Alt
** begins scrolling; the right button opens the context menu; an open text
** editor takes it; otherwise the tool decides.
*/
void CanvasMouseDown(int32_t flags, PointerPoint point) {
  if (g_pointer.buttonDown) CanvasMouseUp(flags, point);
  Sketch* page = CurrentPage();
  g_pointer.buttonDown = true;
  g_click = {};
  if (!page || WarnIfMemoryLow()) return;
  g_pointer.previousRefusal = g_pointer.pendingRefusal;
  g_pointer.pendingRefusal = kRefuseNone;
  g_pointer.lastPoint = point;
  if (flags & kPointerAlt) {
    g_pointer.savedState = g_pointer.state;
    g_pointer.state = kPointerScrolling;
    g_pointer.pressPoint = point;
    SetPointerCursor(kCursorScrolling);
    SetPointerHint(15);
    RefreshView(0);
    return;
  }
  if (flags & kPointerRight) {
    RightPress(flags, point);
    return;
  }
  if (page->activeEditor) {
    EditorPress(flags, point);
    return;
  }
  int32_t tool = ActiveTool();
  if (IsArrowTool(tool)) {
    if (g_pointer.state == kPointerIdle) ArrowPress(flags, point);
  } else if (tool == kToolText) {
    TextToolClick(point, false);
  } else if (IsConstructionTool(tool)) {
    tool_entries::ConstructMouseDown(flags, point);
  }
  // The custom-tool entry without a tool (11) has nothing to do with a press.
  RefreshView(1);
}

void CanvasMouseMove(int32_t flags, PointerPoint point) {
  Sketch* page = CurrentPage();
  if (!page) return;
  LastMoveKey key{flags, point, ActiveTool(), page->motion.frameCounter};
  const LastMoveKey& last = g_pointer.lastMove;
  if (key.flags == last.flags && key.point.x == last.point.x && key.point.y == last.point.y && key.tool == last.tool &&
      key.frame == last.frame) {
    return;
  }
  g_pointer.lastMove = key;
  g_pointer.lastPoint = point;
  if (page->activeEditor && targets::EditorTracking(page->activeEditor)) {
    targets::EditorMouseMove(page->activeEditor, point);
    RefreshView(1);
    return;
  }
  if (g_pointer.state != kPointerIdle) {
    DragStep(flags, point);
  } else {
    HoverStep(flags, point);
  }
}

/*
** The release: each state ends what its press began; then, except after
** an Alt-scroll and a construction, the pointer is idle again and hovers.
*/
void CanvasMouseUp(int32_t flags, PointerPoint point) {
  if (!g_pointer.buttonDown) return;
  g_pointer.buttonDown = false;
  Sketch* page = CurrentPage();
  if (!page) return;
  g_pointer.lastPoint = point;
  if (page->activeEditor && targets::EditorTracking(page->activeEditor)) {
    targets::EditorMouseUp(page->activeEditor, point);
    RefreshView(1);
    return;
  }
  switch (g_pointer.state) {
    case kPointerIdle:
      g_pointer.constructionArmed = false;
      break;
    case kPointerPressed:
      ReleaseClick(flags);
      break;
    case kPointerDragging:
      DragStep(flags, point);
      EndPointerDrag();
      break;
    case kPointerButton:
      if (SketchObject* button = g_pointer.pressed; button && (button->drawFlags & kDrawPressed)) {
        ResultCode r = PressActionButton(button);
        button->drawFlags &= static_cast<uint8_t>(~kDrawPressed);
        InvalidateObject(button);
        if (r != kResultOk) ShowEngineAlert(r);
      }
      break;
    case kPointerLabel:
      targets::EndLabelDrag(point);
      break;
    case kPointerLocusEnd:
      targets::EndLocusEndpointDrag();
      break;
    case kPointerPicture:
      targets::EndPictureResize();
      break;
    case kPointerCaptionWidth:
      targets::EndTextWidthDrag();
      break;
    case kPointerMarquee:
      EndFrame();
      // The list lives in its page's pool: freed there, or forgotten with a page that went.
      if (g_pointer.snapshotPage == page) ListFree(&g_pointer.snapshot);
      g_pointer.snapshot = 0;
      g_pointer.snapshotPage = nullptr;
      break;
    case kPointerScrolling:
      DragStep(0, point);
      g_pointer.state = g_pointer.savedState;
      ClearStatusProvider(0);
      HoverStep(flags, point);
      ForgetLastPointer();
      RefreshView(0);
      HoverStep(flags, point);
      return;
    case kPointerConstructing:
      // The construction leaves the state as its click set it.
      tool_entries::ConstructMouseUp(flags, point);
      return;
    case kPointerCaptionFrame:
      CreateCaptionInFrame();
      break;
    default:
      break;
  }
  g_pointer.state = kPointerIdle;
  g_pointer.doubleClickConsumed = false;
  ClearPressReferences();
  RefreshView(0);
  HoverStep(flags, point);
}

/*
** The second press of a double click: when the press before it acted on an
** object still under the pointer, on the same page and structure, with the
** same tool, the tool acts on it; then, unless that finished the double
** click, it is pressed as usual.
*/
void CanvasDoubleClick(int32_t flags, PointerPoint point) {
  Sketch* page = CurrentPage();
  g_pointer.pendingRefusal = kRefuseNone;
  int32_t tool = ActiveTool();
  bool finished = false;
  if (page && g_click.page == page && g_click.tool == tool) {
    if (tool == kToolText) {
      TextToolClick(point, true);
      finished = true;
    } else if (g_click.structureCounter == page->structureCounter && g_click.object && StillUnder(point)) {
      if (tool == kToolPoint && g_click.object->kind == kKindPoint) {
        Consume();
        MarkObject(kSlotCentre, g_click.object, 1);
      } else if (IsArrowTool(tool) && g_pointer.state == kPointerIdle) {
        finished = ArrowDoubleClick(flags, point);
      }
    }
  }
  if (!finished) {
    g_pointer.lastPoint = point;
    CanvasMouseDown(flags, point);
  }
  g_click = {};
}
