// Pressing action buttons, by type: hide and show (fading, toggling,
// selecting), animate, move, scroll, and the two links.
#include <algorithm>
#include <cmath>

#include "core/document/sketch_document.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/sketch_tick.h"
#include "core/model/undo_records.h"
#include "core/services/ui_services.h"
#include "core/undo/undo.h"
#include "interact/buttons/buttons.h"
#include "interact/buttons/buttons_internal.h"
#include "interact/motion/animation_apply.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_controller.h"
#include "interact/targets/action_buttons.h"
#include "kinds/data/kind_access.h"
#include "kinds/geometry/points.h"

namespace {

constexpr int32_t kScrollSteps = 8;
constexpr int32_t kScreenLimit = 30000;
constexpr ResultCode kResultLinkedButtonMissing = 402;

PressOrigin g_origin = {};

/* The targets chained through their scratch links in order; those failing the test are left out. */
template <class Test>
SketchObject* ChainTargets(SketchObject* button, Test test) {
  SketchObject* head = nullptr;
  SketchObject** tail = &head;
  for (uint32_t i = 0, n = ListCount(button->parents); i < n; ++i) {
    SketchObject* t = ParentAt(button, static_cast<uint16_t>(i));
    if (!t || !test(t)) continue;
    t->scratchLink = nullptr;
    *tail = t;
    tail = &t->scratchLink;
  }
  return head;
}

bool PresenterIsSequential(const SketchObject* presenter) {
  const ActionButton* p = ButtonData(presenter);
  return p && (p->options & kPresentSequential);
}

/*
** Hide and show: the targets that change, faded first when the button
** fades and is pressed alone or by a sequential presentation, then hidden
** or shown as one undo step; afterwards the targets are selected when the
** button selects and what was done was a show, else the selection is cleared.
*/
ResultCode PressHideShow(SketchObject* button, SketchObject* presenter) {
  ActionButton* b = ButtonData(button);
  const bool show = b->type == kButtonShow;
  const bool fades = (b->options & kHideShowFades) && (!presenter || PresenterIsSequential(presenter));
  SketchObject* chain = ChainTargets(button, [&](SketchObject* t) { return show ? t->hidden != kShown : t->hidden == kShown; });
  if (chain) {
    UndoSpec spec{show ? kUndoActionShow : kUndoActionHide, ButtonUndoTypeWord(chain), 0, nullptr};
    if (fades) {
      DeselectAll();
      if (show) {
        // Shown for the fade in; the step records the show of objects already shown.
        for (SketchObject* t = chain; t; t = t->scratchLink) SetObjectHidden(t, kShown, false);
      }
      FadeObjects(chain, show ? 3 : 0, 0);
    }
    if (ResultCode r = RecordListChange(&spec, chain, true); r != kResultOk) return r;
  }
  // A toggling button has switched its mode by now.
  const bool selects = (b->options & kHideShowSelects) && ((b->type == kButtonShow) != ((b->options & kHideShowToggles) != 0));
  DeselectAll();
  if (selects) {
    for (uint32_t i = 0, n = ListCount(button->parents); i < n; ++i) {
      SketchObject* t = ParentAt(button, static_cast<uint16_t>(i));
      if (t && t->hidden == kShown && t->defined) SelectObject(t);
    }
  }
  return kResultOk;
}

/*
** Animate: a running button stops what it started; otherwise its entries
** brought up to date set up the controllers made for its targets, each
** started for the button, and when something new moves the state before it
** is one undo step (a missing path then no longer counts).
*/
ResultCode PressAnimate(SketchObject* button) {
  if (IsButtonRunning(button)) {
    StopMotionStartedBy(button);
    return kResultOk;
  }
  if (!FixAnimationEntries(button)) return kResultOutOfMemory;
  MotionController* controllers = MakeMotionControllers(ChainTargets(button, [](SketchObject*) { return true; }));
  if (!controllers) return kResultOutOfMemory;
  ApplyAnimationEntries(controllers, button->parents, button->values);
  ResultCode last = kResultOk;
  int32_t anyNew = 0;
  for (MotionController* c = controllers; c && c != NotLinkedController();) {
    MotionController* next = c->temporaryLink;
    int32_t isNew = 0;
    if (int32_t code = StartMotionController(c, button, &isNew); code != 0) last = code;
    anyNew |= isNew;
    c = next;
  }
  if (anyNew) {
    SketchObject* chain = ChainTargets(button, [](SketchObject*) { return true; });
    UndoSpec spec{kUndoActionAnimate, ButtonUndoTypeWord(chain), 0, nullptr};
    RecordMotionUndo(&spec, chain);
    if (last == kResultPathMissing) last = kResultOk;
  }
  return last;
}

/* Scroll: the window comes to the first target point (its top-left, or its centre) in eight steps. */
ResultCode PressScroll(SketchObject* button) {
  Sketch* page = CurrentPage();
  SketchObject* point = ParentAt(button, 0);
  if (!page || !point || point->kind != kKindPoint) return kResultOk;
  const ActionButton* b = ButtonData(button);
  const int32_t startX = page->window.left, startY = page->window.top;
  const int32_t halfWidth = (page->window.right - page->window.left) / 2;
  const int32_t halfHeight = (page->window.bottom - page->window.top) / 2;
  for (int32_t k = 1; k <= kScrollSteps; ++k) {
    PointD at;
    if (!point->defined || !PointPosition(point, &at) || !std::isfinite(at.x) || !std::isfinite(at.y)) break;
    int32_t gx = static_cast<int32_t>(std::clamp(std::floor(at.x + 0.5), -double{kScreenLimit}, double{kScreenLimit}));
    int32_t gy = static_cast<int32_t>(std::clamp(std::floor(at.y + 0.5), -double{kScreenLimit}, double{kScreenLimit}));
    if (b->options != 0) {
      gx -= halfWidth;
      gy -= halfHeight;
    }
    int32_t x = (gx * k + startX * (kScrollSteps - k)) / kScrollSteps;
    int32_t y = (gy * k + startY * (kScrollSteps - k)) / kScrollSteps;
    ScrollSketchTo(static_cast<int16_t>(std::clamp(x, -kScreenLimit, kScreenLimit)),
                   static_cast<int16_t>(std::clamp(y, -kScreenLimit, kScreenLimit)));
    RunSketchTickNow(true);
  }
  return kResultOk;
}

/*
** Link to a page: alone, or last in a sequential presentation (148
** otherwise); the page by its id (400 when gone), then the button named on
** it pressed (a missing one is no failure). Inside another link's press it
** does nothing, so links cannot press one another for ever.
*/
ResultCode PressLinkPage(SketchObject* button, SketchObject* presenter) {
  const ActionButton* b = ButtonData(button);
  if (presenter) {
    const uint32_t n = ListCount(presenter->parents);
    if (!PresenterIsSequential(presenter) || n == 0 || ParentAt(presenter, static_cast<uint16_t>(n - 1)) != button) {
      return kResultLinkNotLast;
    }
  }
  if (g_origin.linkDepth > 0) return kResultOk;
  Sketch* page = CurrentPage();
  int32_t index = -1;
  if (!page || !page->document || b->link.pageId < 0 || b->link.pageId > 0xFFFF ||
      !FindPageById(page->document, static_cast<uint16_t>(b->link.pageId), &index)) {
    return kResultMissingLinkedPage;
  }
  ++g_origin.linkDepth;
  ResultCode r = GoToPageAndPressButton(index, b->secondOption);
  --g_origin.linkDepth;
  return r == kResultLinkedButtonMissing ? kResultOk : r;
}

/* Link to a URL: never from a presentation (149), 403 without a URL; opened only from the user's own press. */
ResultCode PressLinkUrl(SketchObject* button, SketchObject* presenter) {
  const ActionButton* b = ButtonData(button);
  if (presenter) return kResultUrlPresented;
  if (!b->url || !b->url[0]) return kResultNoUrl;
  if (g_origin.openingDocument || g_origin.linkDepth > 0) return kResultOk;
  return OpenLinkTarget(b->url);
}

}  // namespace

PressOrigin& CurrentPressOrigin() { return g_origin; }

ResultCode PressButtonNow(SketchObject* button, SketchObject* presenter) {
  ActionButton* b = ButtonData(button);
  if (!b || !CurrentPage()) return kResultOk;
  ResultCode r = kResultOk;
  switch (ButtonType(button)) {
    case kButtonHide:
    case kButtonShow:
      r = PressHideShow(button, presenter);
      break;
    case kButtonAnimate:
      r = PressAnimate(button);
      break;
    case kButtonMove:
      if (IsButtonRunning(button)) {
        StopMotionStartedBy(button);
      } else {
        r = RunMoveButton(button->parents, std::clamp<int32_t>(b->options, kMoveSlow, kMoveInstant), button,
                          !(b->secondOption & kMoveDestinationsOnce));
      }
      break;
    case kButtonScroll:
      r = PressScroll(button);
      break;
    case kButtonLinkPage:
      r = PressLinkPage(button, presenter);
      break;
    case kButtonLinkUrl:
      r = PressLinkUrl(button, presenter);
      break;
    case kButtonPresentation:
      r = PressPresentation(button);
      break;
    default:
      break;  // an inert button
  }
  b = ButtonData(button);  // the press may have changed pages, never the button's record
  if (b && IsButtonRunning(button) && presenter && b->presenter != presenter) {
    b->presenter = presenter;
    BeginButtonRun(presenter);
  }
  return r;
}

void InstallButtonActions() {
  static constexpr ButtonActions kActions = {
      .press = PressButtonNow,
      .finishRun = FinishRunNow,
  };
  SetButtonActions(&kActions);
}
