#include "core/model/object_kinds.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "core/services/command_refresh.h"
#include "core/services/deadlines.h"
#include "core/services/engine_alerts.h"
#include "interact/motion/motion.h"
#include "interact/pointer/pointer.h"
#include "interact/pointer/pointer_internal.h"
#include "interact/targets/pointer_targets.h"

namespace {

constexpr int32_t kAlertValueTextFixed = 129;
constexpr int32_t kTypeValueText = 21;   // coordinates and equations lie below it
constexpr int32_t kTypeMergedText = 56;
constexpr int32_t kTypeMeasurement = 28;
constexpr int32_t kTypeFunction = 54;

/* The text tool's press on empty space: a caption frame may follow once the pointer moves. */
void BeginCaptionPress(PointerPoint point) {
  PointerState& p = MutablePointerRecord();
  p.state = kPointerTextPressed;
  p.pressPoint = point;
  SetDeadline(&p.pressDeadline, kClickDeadlineMs);
  RememberTextToolPress();
}

/* A refused click is silent the first time; the same click at once explains itself. */
void Refuse(int32_t refusal, SketchObject* object) {
  PointerState& p = MutablePointerRecord();
  if (p.previousRefusal == refusal) {
    if (refusal == kRefuseEditValueText) ShowEngineAlert(kAlertValueTextFixed);
    if (refusal == kRefuseSplitMergedText) targets::ConfirmSplitMergedText(object);
  } else {
    p.pendingRefusal = refusal;
  }
  p.buttonDown = false;
}

void OpenProperties(SketchObject* o) {
  targets::RunObjectProperties(o);
  MutablePointerRecord().buttonDown = false;
}

}  // namespace

/*
** A press of the text tool: an open editor takes it; a label is dragged
** (or, double, its object's properties open); empty space, a table or an
** object without text begins a caption (a double press makes one at once);
** otherwise a single press shows or hides the label and the object's text
** category decides what editing follows.
*/
void TextToolClick(PointerPoint point, bool isDouble) {
  Sketch* page = CurrentPage();
  if (!page) return;
  PointerState& p = MutablePointerRecord();
  if (page->activeEditor) {
    bool onGrowCorner = false;
    if (!targets::HitActiveEditor(point, &onGrowCorner)) {
      StopMode(kModeTextEditing);
    } else if (onGrowCorner) {
      targets::DragEditorWrapWidth(page->activeEditor, point);
    } else {
      targets::EditorMouseDown(page->activeEditor, point, false);
    }
    return;
  }
  if (SketchObject* labelled = HitTestLabels(point)) {
    if (isDouble) {
      OpenProperties(labelled);
    } else {
      p.pressed = labelled;
      p.state = kPointerLabel;
      targets::BeginLabelDrag(labelled, point);
    }
    return;
  }
  uint8_t hit = 0;
  SketchObject* o = HitTestObjects(point, nullptr, 1, &hit);
  const ObjectKind* kind = o ? GetObjectKind(o->kind) : nullptr;
  int32_t category = kind ? kind->textCategory : kTextNone;
  if (o && (hit & (kHitAxisNumbers | kHitLabel)) && category != kTextTable && category != kTextNone) {
    BeginCaptionPress(point);
    return;
  }
  if (!o || category == kTextTable || category == kTextNone) {
    if (isDouble) {
      targets::NewCaptionAt(point.x, point.y, 0, 0);
      if (page->activeEditor) targets::EditorMouseDown(page->activeEditor, point, false);
    } else {
      BeginCaptionPress(point);
    }
    return;
  }
  if (category == kTextLabelOnly && !isDouble) {
    targets::SetLabelShown(o, !o->label.shown, point);
    if (IsSelected(o)) {
      MarkCommandStateStale(1);
      MarkCommandStateStale(14);
    }
  }
  switch (category) {
    case kTextLabelOnly:
      if (isDouble) {
        targets::SetLabelShown(o, true, point);
        MarkCommandStateStale(1);
        OpenProperties(o);
      }
      break;
    case kTextCaption:
      if (TypeIsA(o->type, kTypeValueText)) {
        Refuse(kRefuseEditValueText, o);
      } else if (TypeIsA(o->type, kTypeMergedText)) {
        Refuse(kRefuseSplitMergedText, o);
      } else if ((hit & kHitWidthHandle) && targets::BeginTextWidthDrag(o, point)) {
        p.state = kPointerCaptionWidth;
      } else {
        targets::BeginCaptionEdit(o, point);
        if (page->activeEditor) targets::EditorMouseDown(page->activeEditor, point, false);
      }
      break;
    case kTextValue:
      if (!isDouble) break;
      if (TypeIsA(o->type, kTypeMeasurement) || TypeIsA(o->type, kTypeFunction)) {
        OpenProperties(o);
      } else {
        ShowEngineAlert(kAlertValueTextFixed);
        p.buttonDown = false;
      }
      break;
    case kTextButton:
      if (isDouble) OpenProperties(o);
      break;
    default:
      break;
  }
}
