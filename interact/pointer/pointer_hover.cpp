#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/commands/status_line.h"
#include "core/model/label_block.h"
#include "core/model/object_kinds.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "interact/pointer/pointer.h"
#include "interact/pointer/pointer_internal.h"
#include "interact/targets/action_buttons.h"
#include "interact/targets/pointer_targets.h"
#include "interact/toolbox/tool_entries.h"
#include "interact/toolbox/toolbox.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/straight_kind_data.h"
#include "kinds/geometry/straights.h"
#include "text/labels/auto_labels.h"
#include "text/labels/templates.h"

namespace {

constexpr int kHintList = 16;
constexpr size_t kHintBytes = 256;  // 255 characters at most

// Items of the hint list.
enum HintItem : int32_t {
  kHintStretch = 2,
  kHintPressAction = 3,
  kHintCreateCaption = 10,
  kHintShowLabel = 11,
  kHintDragLabel = 12,
  kHintAltHeld = 14,
  kHintEditText = 16,
  kHintStopEditing = 17,
  kHintCannotEdit = 18,
  kHintSelect = 19,
  kHintDeselect = 20,
  kHintSelectNext = 21,
  kHintDragSelected = 22,
  kHintIntersection = 23,
  kHintStopAction = 24,
  kHintSelectedCount = 25,
  kHintSelectedOne = 26,
  kHintResizePicture = 39,
  kHintRescaleAxis = 40,
  kHintResizeCaption = 41,
};

// The status providers of the pointer: a hint item, an object's
// description and the selection's. Each carries what its text is made of.
struct HintProvider {
  StatusProvider base;
};
struct HoverProvider {
  StatusProvider base;
  SketchObject* object;
  int32_t item;
};

HintProvider g_hint = {};
HoverProvider g_hover = {};
StatusProvider g_selectionStatus = {};

char* NewTextBlock() { return static_cast<char*>(EngineAlloc(kHintBytes, kAllocZeroFill)); }

void HintText(char** text, StatusProvider* provider) {
  *text = NewTextBlock();
  if (*text) GetListStringN(kHintList, provider->id, *text, kHintBytes);
}

/* The object's own label, empty when it has none (a placeholder or filler). */
std::string_view OwnLabel(const SketchObject* o) {
  return o->label.origin >= kLabelAskedShown ? LabelText(o) : std::string_view();
}

/* The type name of one object. */
size_t SingleTypeName(const SketchObject* o, char* name, size_t size) { return TypeName(o->type, false, 0, name, size); }

/* ^A the object's label, ^B its type name, ^C the selection's common type name (plural for several). */
void HoverText(char** text, StatusProvider* provider) {
  auto* hover = reinterpret_cast<HoverProvider*>(provider);
  *text = NewTextBlock();
  Sketch* page = CurrentPage();
  if (!*text || !hover->object || !page) return;
  char type[kHintBytes] = "";
  SingleTypeName(hover->object, type, sizeof type);
  std::string label(OwnLabel(hover->object));
  MessageArgument arguments[3] = {
      {kArgumentText, label.c_str(), 0, 0}, {kArgumentText, type, 0, 0}, {kArgumentText, "", 0, 0}};
  int16_t selectionType = CommonTypeWord(page->selectionHead, &SketchObject::selectionLink);
  if (selectionType >= 0) arguments[2] = {kArgumentTypeName, nullptr, selectionType / 2 + 1, selectionType & 1};
  ExpandMessageTemplate(ListString(kHintList, hover->item), *text, arguments, kHintBytes);
}

/*
** "Selected: ^A ^C" (type name and label) for one selected object with a
** label of its own, else "Selected: ^B ^A" (count and type name); no text
** unless the page is the front page and something is selected.
*/
void SelectionText(char** text, StatusProvider*) {
  *text = nullptr;
  Sketch* page = CurrentPage();
  if (!page || page != FrontPage() || !page->selectionHead) return;
  *text = NewTextBlock();
  if (!*text) return;
  SketchObject* head = page->selectionHead;
  int16_t typeWord = CommonTypeWord(head, &SketchObject::selectionLink);
  char type[kHintBytes] = "";
  if (typeWord > 0) TypeName(typeWord / 2 + 1, typeWord & 1, 0, type, sizeof type);
  uint32_t count = SelectionCount();
  char number[16];
  std::snprintf(number, sizeof number, "%u", count);
  std::string label(count == 1 ? OwnLabel(head) : std::string_view());
  const MessageArgument arguments[] = {
      {kArgumentText, type, 0, 0}, {kArgumentText, number, 0, 0}, {kArgumentText, label.c_str(), 0, 0}};
  int item = label.empty() ? kHintSelectedCount : kHintSelectedOne;
  ExpandMessageTemplate(ListString(kHintList, item), *text, arguments, kHintBytes);
}

/*
** The description of the object under an arrow: its id changes with the
** object, its label, the intersection and other selected object under the
** pointer, and the selection, so the status line is rebuilt only then.
*/
void DescribeObject(SketchObject* o, SketchObject* selectedHit, uint8_t hit) {
  Sketch* page = CurrentPage();
  int32_t item = kHintDragSelected;
  if (hit & kHitIntersection) {
    item = kHintIntersection;
  } else if (selectedHit && selectedHit != o) {
    item = kHintSelectNext;
  } else if (!IsSelected(o)) {
    item = kHintSelect;
  } else if (page->selectionHead == o && !o->selectionLink) {
    item = kHintDeselect;
  }
  uint32_t id = o->handle * 2654435761u;
  id ^= static_cast<uint32_t>(o->label.origin) << 1 ^ static_cast<uint32_t>(o->label.shown) ^
        static_cast<uint32_t>(item) << 8;
  id ^= static_cast<uint32_t>(page->selectionCounter) * 40503u;
  g_hover.base.callback = HoverText;
  g_hover.base.id = static_cast<int32_t>(id);
  g_hover.object = o;
  g_hover.item = item;
  SetStatusProvider(&g_hover.base, 0);
}

/* Hovering with an arrow tool: what the object under the pointer is and what a press would do. */
void ArrowHover(PointerPoint point) {
  SketchObject* selectedHit = nullptr;
  uint8_t hit = 0;
  SketchObject* o = HitTestObjects(point, &selectedHit, 0, &hit);
  if (!o) {
    SetPointerCursor(kCursorArrow);
    SetSelectionStatusProvider();
  } else if (hit & kHitLocusEnd) {
    SetPointerCursor(kCursorStretch);
    SetPointerHint(kHintStretch);
  } else if (hit & kHitPictureHandle) {
    SetPointerCursor(kCursorArrow);
    SetPointerHint(kHintResizePicture);
  } else if (hit & kHitWidthHandle) {
    SetPointerCursor(kCursorArrow);
    SetPointerHint(kHintResizeCaption);
  } else if (hit & kHitButtonFace) {
    SetPointerCursor(kCursorPress);
    SetPointerHint(IsButtonRunning(o) ? kHintStopAction : kHintPressAction);
  } else if (hit & kHitLabel) {
    SetPointerCursor(kCursorOverLabel);
    SetPointerHint(kHintDragLabel);
  } else if (hit & kHitAxisNumbers) {
    SketchObject* unit = nullptr;
    const AxisKindData* axis = KindDataOf<AxisKindData>(o, kKindAxis);
    if (axis && AxisUnitPoint(o, &unit)) {
      SetPointerCursor(axis->horizontal ? kCursorRescaleHorizontal : kCursorRescaleVertical);
      SetPointerHint(kHintRescaleAxis);
    } else {
      SetPointerCursor(kCursorArrow);
      SetSelectionStatusProvider();
    }
  } else {
    SetPointerCursor(kCursorOverObject);
    DescribeObject(o, selectedHit, hit);
  }
}

/* Hovering with the text tool: whether a press would edit, show a label or begin a caption. */
void TextHover(PointerPoint point) {
  if (HitTestLabels(point)) {
    SetPointerCursor(kCursorOverLabel);
    SetPointerHint(kHintDragLabel);
    return;
  }
  uint8_t hit = 0;
  SketchObject* o = HitTestObjects(point, nullptr, 1, &hit);
  const ObjectKind* kind = o ? GetObjectKind(o->kind) : nullptr;
  int32_t category = kind ? kind->textCategory : kTextNone;
  int32_t cursor = kCursorText, hint = kHintCreateCaption;
  switch (category) {
    case kTextLabelOnly:
      cursor = kCursorTextOverLabel;
      hint = kHintShowLabel;
      break;
    case kTextCaption:
      if (hit & kHitWidthHandle) {
        cursor = kCursorArrow;
        hint = kHintResizeCaption;
      } else if (TypeIsA(o->type, 21) || TypeIsA(o->type, 56)) {
        hint = kHintCannotEdit;
      } else {
        cursor = kCursorTextInsert;
        hint = kHintEditText;
      }
      break;
    case kTextValue:
      if (TypeIsA(o->type, 28) || TypeIsA(o->type, 54)) {
        cursor = kCursorTextInsert;
        hint = kHintEditText;
      } else {
        hint = kHintCannotEdit;
      }
      break;
    case kTextButton:
      cursor = kCursorTextInsert;
      hint = kHintEditText;
      break;
    default:
      break;
  }
  SetPointerCursor(cursor);
  SetPointerHint(hint);
}

}  // namespace

void SetPointerHint(int32_t item) {
  g_hint.base.callback = HintText;
  g_hint.base.id = item;
  SetStatusProvider(&g_hint.base, 0);
}

void SetSelectionStatusProvider() {
  Sketch* page = CurrentPage();
  g_selectionStatus.callback = SelectionText;
  g_selectionStatus.id = page ? page->selectionCounter : 0;
  SetStatusProvider(&g_selectionStatus, 0);
}

void ForgetHoverObject(const SketchObject* object) {
  if (g_hover.object != object) return;
  g_hover.object = nullptr;
  if (CurrentStatusProvider() == &g_hover.base) ClearStatusProvider(0);
}

/*
** The hover step: Alt held offers scrolling; an open editor tells what a
** press there does; the arrows describe the object under the pointer; the
** text tool tells what it would edit; the construction tools show their
** feedback, and begin a construction once the pointer left the last one.
*/
void HoverStep(int32_t flags, PointerPoint point) {
  Sketch* page = CurrentPage();
  if (!page) return;
  if (flags & kPointerAlt) {
    SetPointerCursor(kCursorAltHeld);
    SetPointerHint(kHintAltHeld);
    return;
  }
  if (page->activeEditor) {
    bool onGrowCorner = false;
    if (!targets::HitActiveEditor(point, &onGrowCorner)) {
      SetPointerCursor(kCursorArrow);
      SetPointerHint(kHintStopEditing);
    } else if (onGrowCorner) {
      SetPointerCursor(kCursorArrow);
      SetPointerHint(kHintResizeCaption);
    } else {
      SetPointerCursor(kCursorTextInsert);
      ClearStatusProvider(0);
    }
    return;
  }
  int32_t tool = ActiveTool();
  if (IsArrowTool(tool)) {
    ArrowHover(point);
  } else if (tool == kToolText) {
    TextHover(point);
  } else if (IsConstructionTool(tool)) {
    tool_entries::ConstructPointerStep(flags, point);
  } else {
    SetPointerCursor(kCursorConstruct);
  }
}
