/*
 * Keeps an action button's data, from its creation and face to its run count and timer, and passes
 * presses to an installed table of functions. The run count ties the running together:
 * BeginButtonRun adds a unit, EndButtonRun gives one back, and a button whose count reaches 0
 * takes a unit from its presenter in turn, so endings travel up through nested presentations.
 * Sequential presentations wait between steps on the current page's timer list, from which
 * TakeDueButtonTimer hands back due buttons. That list links nodes stored inside the buttons'
 * data, so a button must be detached before its data goes.
 */
#include "interact/targets/action_buttons.h"

#include <algorithm>
#include <cmath>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/object_placement.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/sketch_tick.h"
#include "core/model/undo_records.h"
#include "core/services/deadlines.h"
#include "core/services/display_metrics.h"
#include "core/services/ui_services.h"
#include "kinds/data/kind_access.h"
#include "text/labels/auto_labels.h"

namespace {

// Coordinates stay within what int16_t can hold; sums are made in 32 bits and clamped afterwards.
constexpr int32_t kScreenLimit = 30000;
constexpr uint32_t kTenthMs = 100;

// Stands in the pointer's place when no table is installed, so g_actions is not null and callers
// test only the entry they need.
const ButtonActions kNoActions = {};
const ButtonActions* g_actions = &kNoActions;

// Rounds halves upwards (2.5 gives 3, -2.5 gives -2); a coordinate that is not finite becomes 0.
int16_t ButtonScreenCoordinate(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int16_t>(std::clamp(std::floor(v + 0.5), -static_cast<double>(kScreenLimit),
                                         static_cast<double>(kScreenLimit)));
}

int16_t Clamped(int32_t v) { return static_cast<int16_t>(std::clamp(v, -kScreenLimit, kScreenLimit)); }

/* A presentation's unit count falls to 0: the presenter's own unit for it ends too. */
void DropRun(SketchObject* button) {
  ActionButton* b = ButtonData(button);
  b->runCount = 0;
  SketchObject* presenter = b->presenter;
  // Cleared before the presenter is told, so this button's hold on it can be given back only once.
  b->presenter = nullptr;
  InvalidateObject(button);
  if (presenter) EndButtonRun(presenter);
}

}  // namespace

ActionButton* ButtonData(SketchObject* object) {
  return const_cast<ActionButton*>(KindDataOf<ActionButton>(object, kKindActionButton));
}

const ActionButton* ButtonData(const SketchObject* object) { return KindDataOf<ActionButton>(object, kKindActionButton); }

int32_t ButtonType(const SketchObject* button) {
  const ActionButton* b = ButtonData(button);
  if (!b) return kButtonInert;
  // Negative stored types are inert as well as those above the last known one.
  return b->type >= 0 && b->type < kButtonTypeCount ? b->type : kButtonInert;
}

bool ActionButtonTypeAndOptions(const SketchObject* button, int32_t* type, int32_t* options) {
  const ActionButton* b = ButtonData(button);
  // The type goes out as stored, unlike ButtonType, which folds unknown values into kButtonInert.
  if (!b) return false;
  *type = b->type;
  *options = b->options;
  return true;
}

// --- Kind data -----------------------------------------------------------------------------

int InitButtonData(SketchObject* object, void* creationArgument) {
  auto* spec = static_cast<ButtonCreationSpec*>(creationArgument);
  if (!object) {
    if (spec) {
      EngineFree(spec->url);
      // Cleared so that the record's owner cannot free the URL a second time.
      spec->url = nullptr;
    }
    return 1;
  }
  ActionButton* b = ButtonData(object);
  if (!b) return 0;
  *b = ActionButton{};
  PointD at{0, 0};
  bool placed = false;
  if (spec) {
    b->type = spec->type;
    b->buttonId = spec->buttonId;
    b->options = spec->options;
    b->secondOption = spec->secondOption;
    b->url = spec->url;
    // The button owns the URL from here on and FreeButtonData frees it; the record must let go of
    // it.
    spec->url = nullptr;
    b->link = spec->link;
    Sketch* page = CurrentPage();
    // A position in the record is ignored while a tool is being applied, and the button goes to
    // the next free place instead.
    placed = spec->hasPosition && !(page && page->creationContext == kCreateApplyingTool);
    at = {static_cast<double>(spec->x), static_cast<double>(spec->y)};
  }
  if (!placed) at = PlaceNewObject(kKindActionButton);
  b->timer.button = object;
  // The bounds start as a single point; LayoutButtonFace later moves the right and bottom edges
  // away from it.
  object->bounds.left = object->bounds.right = ButtonScreenCoordinate(at.x);
  object->bounds.top = object->bounds.bottom = ButtonScreenCoordinate(at.y);
  b->storedX = object->bounds.left;
  b->storedY = object->bounds.top;
  if (b->type == kButtonAnimate) FixAnimationEntries(object);
  object->defined = 1;
  // The caption given before the data was there is made again from it.
  if (object->label.origin < kLabelTyped) {
    // Only origins below kLabelTyped get here, so a typed caption is kept.
    object->label.origin = -1;
    AssignAutoLabel(object, kLabelPlaceholder, {}, false, false);
  }
  // Comes last because the face is measured from the final caption.
  LayoutButtonFace(object);
  return 1;
}

void FreeButtonData(SketchObject* object) {
  ActionButton* b = ButtonData(object);
  if (!b) return;
  EngineFree(b->url);
  b->url = nullptr;
}

void LayoutButtonFace(SketchObject* button) {
  ActionButton* b = ButtonData(button);
  if (!b) return;
  const DisplayMetrics& m = g_displayMetrics;
  std::string_view caption = LabelText(button);
  int16_t w = 0, h = 0;
  MeasureStyledText(caption.data(), static_cast<int32_t>(caption.size()), &button->label.style, &w, &h);
  b->captionX = static_cast<int16_t>(m.ButtonTabWidth);
  b->captionY = static_cast<int16_t>(m.ButtonCaptionOffsetY);
  // With a tab of 10, margins of 4, a border of 1 and a caption 50 wide, the face is 10 + 8 + 1 +
  // 50 = 69 wide.
  b->faceWidth = Clamped(m.ButtonTabWidth + 2 * m.ButtonMarginX + m.ButtonBorder + std::max<int32_t>(w, 0));
  b->faceHeight = Clamped(m.ButtonCaptionOffsetY + m.ButtonBorder + 2 * m.ButtonMarginY + std::max<int32_t>(h, 0));
  // The bounds take in the shadow as well: left 100, face 69 and shadow 2 put the right edge at
  // 171.
  button->bounds.right = Clamped(button->bounds.left + b->faceWidth + m.ButtonShadowX);
  button->bounds.bottom = Clamped(button->bounds.top + b->faceHeight + m.ButtonShadowY);
}

bool HitButtonFace(const SketchObject* button, PointD point) {
  const ActionButton* b = ButtonData(button);
  if (!b) return false;
  double left = button->bounds.left, top = button->bounds.top;
  // Tests the face and not the bounds, so the shadow does not react. The right and bottom edges
  // are outside: a face 69 wide at 100 ends before 169.
  return point.x >= left && point.x < left + b->faceWidth && point.y >= top && point.y < top + b->faceHeight;
}

int32_t ActionButtonId(const SketchObject* object) {
  const ActionButton* b = ButtonData(object);
  return b ? b->buttonId : 0;
}

PageLinkTarget* PageLinkOf(SketchObject* object) {
  ActionButton* b = ButtonData(object);
  return b && ButtonType(object) == kButtonLinkPage ? &b->link : nullptr;
}

int32_t ButtonParentRole(const SketchObject* button, int32_t parentIndex) {
  constexpr int32_t kTypeAny = 1, kTypePoint = 4, kTypeButton = 20;
  SketchObject* parent = parentIndex >= 0 ? ParentAt(button, static_cast<uint16_t>(parentIndex)) : nullptr;
  // A missing parent, or a negative index, accepts any type.
  int32_t own = parent ? parent->type : kTypeAny;
  switch (ButtonType(button)) {
    case kButtonHide:
    case kButtonShow: return kTypeAny;
    // Point parents of whatever type share the one point role; other parents must match their own
    // type.
    case kButtonAnimate: return parent && parent->kind == kKindPoint ? kTypePoint : own;
    case kButtonMove:
    case kButtonScroll: return kTypePoint;
    case kButtonPresentation: return kTypeButton;
    default: return own;
  }
}

int16_t ButtonUndoTypeWord(SketchObject* chain) { return CommonTypeWord(chain, &SketchObject::scratchLink); }

// --- Running -------------------------------------------------------------------------------

void BeginButtonRun(SketchObject* button) {
  ActionButton* b = ButtonData(button);
  if (b && ++b->runCount == 1) InvalidateObject(button);
}

void EndButtonRun(SketchObject* button) {
  ActionButton* b = ButtonData(button);
  // An end without a matching begin is ignored, so the count cannot fall below 0.
  if (!b || b->runCount <= 0) return;
  if (--b->runCount == 0) {
    // The presenter is read and cleared first, since ending its unit can run this same function up
    // the chain.
    SketchObject* presenter = b->presenter;
    b->presenter = nullptr;
    InvalidateObject(button);
    if (presenter) EndButtonRun(presenter);
  }
  if (ButtonType(button) != kButtonPresentation) return;
  if (b->runCount == 0) {
    UnscheduleButtonTimer(button);
    return;
  }
  // Units remain, so a sequential presentation either waits for its next target or, with all
  // targets taken, closes. With step 3 of 3 and the count falling from 2 to 1, the last unit is
  // dropped here and the presentation ends.
  if (b->options & kPresentSequential) {
    if (b->step < static_cast<int32_t>(ListCount(button->parents))) {
      ScheduleButtonTimer(button, std::max<int32_t>(b->secondOption, 0));
    } else {
      UnscheduleButtonTimer(button);
      if (b->runCount == 1) DropRun(button);
    }
  } else if ((b->options & kPresentStopMask) == kPresentStopAtFirst && !b->finishing) {
    // The finishing mark keeps further endings from starting the finish again while it is under
    // way.
    FinishButtonRun(button);
  }
}

bool IsButtonRunning(const SketchObject* button) {
  const ActionButton* b = ButtonData(button);
  return b && b->runCount > 0;
}

void ScheduleButtonTimer(SketchObject* button, int32_t tenths) {
  ActionButton* b = ButtonData(button);
  Sketch* page = CurrentPage();
  if (!b || !page) return;
  // Taking the node off first keeps it from being linked twice, which would corrupt the list;
  // scheduling again therefore replaces the old deadline.
  UnscheduleButtonTimer(button);
  // A delay of 15 becomes 1500 ms; negative delays become 0 and are due at once.
  uint32_t ms = static_cast<uint32_t>(std::clamp<int32_t>(tenths, 0, 0x7FFF)) * kTenthMs;
  b->timer.deadline = GetTickCount() + ms;
  b->timer.next = nullptr;
  b->timer.scheduled = 1;
  // Appending keeps the order of scheduling, which decides who goes first among buttons that are
  // due together.
  ButtonTimer** tail = &page->buttonTimers;
  while (*tail) tail = &(*tail)->next;
  *tail = &b->timer;
  StartSketchTick(page);
}

void UnscheduleButtonTimer(SketchObject* button) {
  ActionButton* b = ButtonData(button);
  Sketch* page = CurrentPage();
  if (!b || !b->timer.scheduled || !page) return;
  // Walking the links instead of the nodes lets the first entry be removed like the others.
  for (ButtonTimer** link = &page->buttonTimers; *link; link = &(*link)->next) {
    if (*link == &b->timer) {
      *link = b->timer.next;
      break;
    }
  }
  b->timer.next = nullptr;
  b->timer.scheduled = 0;
}

SketchObject* TakeDueButtonTimer() {
  Sketch* page = CurrentPage();
  uint32_t now = GetTickCount();
  for (ButtonTimer** link = page ? &page->buttonTimers : nullptr; link && *link; link = &(*link)->next) {
    ButtonTimer* t = *link;
    // The signed difference survives the tick count's wrap to 0: now 0xFFFFFFF0 with deadline 0x10
    // gives -32, not yet due. It works because delays are far shorter than half the counter's
    // range.
    if (static_cast<int32_t>(now - t->deadline) < 0) continue;
    *link = t->next;
    t->next = nullptr;
    // The button is off the list before it is returned, so the caller may schedule it again
    // straight away.
    t->scheduled = 0;
    return t->button;
  }
  return nullptr;
}

/*
** A button leaving the page: off the timer list (whatever its type, so the
** list never holds a button that is gone), the targets of a presentation let
** go of it, its presenter's unit for it taken back without running anything,
** and its run count 0.
*/
void DetachActionButton(SketchObject* object) {
  ActionButton* b = ButtonData(object);
  if (!b) return;
  UnscheduleButtonTimer(object);
  if (ButtonType(object) == kButtonPresentation) {
    for (uint32_t i = 0, n = ListCount(object->parents); i < n; ++i) {
      ActionButton* t = ButtonData(ParentAt(object, static_cast<uint16_t>(i)));
      // A target may have been pressed by another presentation, whose hold must stay.
      if (t && t->presenter == object) t->presenter = nullptr;
    }
  }
  if (ActionButton* p = b->presenter ? ButtonData(b->presenter) : nullptr; p && b->runCount > 0 && p->runCount > 0) {
    // The count is lowered directly because EndButtonRun could schedule the presenter's next step
    // or finish it.
    --p->runCount;
  }
  b->presenter = nullptr;
  b->runCount = 0;
}

// --- The buttons' room -------------------------------------------------------------------

void SetButtonActions(const ButtonActions* actions) { g_actions = actions ? actions : &kNoActions; }

ResultCode PressButton(SketchObject* button, SketchObject* presenter) {
  // Without a press entry or a button nothing happens, and the result still reads as success.
  return g_actions->press && button ? g_actions->press(button, presenter) : kResultOk;
}

ResultCode PressActionButton(SketchObject* button) { return PressButton(button, nullptr); }

void FinishButtonRun(SketchObject* button) {
  if (g_actions->finishRun && button) g_actions->finishRun(button);
}
