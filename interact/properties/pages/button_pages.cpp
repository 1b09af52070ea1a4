// The pages of action buttons: Animation (the entries of an animate
// button, edited on a working copy), Hide/show, Move, Scroll, Link (a page
// and a button to press there, or a URL) and Presentation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/list_pool.h"
#include "core/document/sketch_document.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "interact/properties/pages/page_exchanges.h"
#include "interact/targets/action_buttons.h"
#include "interact/targets/animation_entries.h"

namespace {

constexpr double kMaxPresentationSeconds = 300;

HandleList ListOf(const FieldRecord& r) { return static_cast<HandleList>(r.value.integer); }

char* CopyText(std::string_view text) {
  char* copy = static_cast<char*>(EngineAlloc(text.size() + 1, 0));
  if (!copy) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

/* A button a link may press: an action button that is not itself a link. */
bool IsPressable(const SketchObject* o) {
  const ActionButton* b = o->kind == kKindActionButton ? ButtonData(o) : nullptr;
  return b && b->type != kButtonLinkPage && b->type != kButtonLinkUrl;
}

/* The page's pressable button at position n (from 1) in construction order, or null. */
SketchObject* PressableAt(const Sketch* page, int32_t n) {
  for (SketchObject* o = page ? page->firstObject : nullptr; o && n > 0; o = o->orderNext) {
    if (IsPressable(o) && --n == 0) return o;
  }
  return nullptr;
}

/* The position (from 1) of the pressable button with the id on the page; 0 for none. */
int32_t PositionOfId(const Sketch* page, int32_t id) {
  int32_t n = 0;
  for (const SketchObject* o = page ? page->firstObject : nullptr; o && id != 0; o = o->orderNext) {
    if (!IsPressable(o)) continue;
    ++n;
    if (ButtonData(o)->buttonId == id) return n;
  }
  return 0;
}

/* One more than the largest id among the page's pressable buttons but one (1 at least). */
int32_t FreshButtonId(const Sketch* page, const SketchObject* except) {
  int32_t largest = 0;
  for (const SketchObject* o = page ? page->firstObject : nullptr; o; o = o->orderNext) {
    if (o != except && IsPressable(o)) largest = std::max(largest, ButtonData(o)->buttonId);
  }
  return largest + 1;
}

/* The target page of a link-to-page button: by its id; the button's own page counts as none. */
int32_t TargetPageIndex(const ActionButton* b) {
  const Sketch* page = CurrentPage();
  int32_t index = -1;
  const Sketch* target = page ? FindPageById(page->document, static_cast<uint16_t>(b->link.pageId), &index) : nullptr;
  return target && target != page ? index : -1;
}

}  // namespace

SketchObject* LinkPageButton(int32_t pageIndex, int32_t n) {
  const Sketch* current = CurrentPage();
  return n > 0 && current ? PressableAt(GetDocumentPage(current->document, pageIndex), n) : nullptr;
}

int32_t ExchangeAnimationItems(FieldRecord* r, AnimationPageModel* m) {
  AnimationPageRecord& rec = m->record;
  rec.shown = r[kAnimationItemShown].value.integer;
  rec.loaded = r[kAnimationItemLoaded].value.integer;
  rec.visibility = static_cast<uint32_t>(r[kAnimationItemEntries].flags);
  rec.entries = ListOf(r[kAnimationItemEntries]);
  for (int32_t i = 0; i < kAnimationFieldCount; ++i) rec.fields[i] = r[kAnimationItemFields + i];
  const int32_t result = ExchangeAnimationEntry(&rec);
  r[kAnimationItemLoaded].value.integer = rec.loaded;
  r[kAnimationItemEntries].flags = static_cast<int32_t>(rec.visibility);
  for (int32_t i = 0; i < kAnimationFieldCount; ++i) {
    r[kAnimationItemFields + i].value = rec.fields[i].value;
    r[kAnimationItemFields + i].flags = rec.fields[i].flags;
  }
  return result;
}

/*
** The Animation page: the entries are brought up to date and copied; the
** page edits the copy, one target at a time (the first at load), which
** applying gives the button and putting back frees.
*/
void ExchangeAnimationProps(int32_t direction, SketchObject* o, FieldRecord* r, PropertyPageSet*) {
  auto* m = reinterpret_cast<AnimationPageModel*>(r + kAnimationItemCount);
  HandleList copy = ListOf(r[kAnimationItemEntries]);
  switch (direction) {
    case kExchangeLoad: {
      FixAnimationEntries(o);
      m->record = {};
      m->record.button = o;
      const uint32_t words = ListCount(o->values);
      copy = 0;
      if (words && ListAlloc(words, words, &copy)) std::memcpy(ListItems(copy), ListItems(o->values), words * 4);
      r[kAnimationItemEntries].value.integer = static_cast<int32_t>(copy);
      r[kAnimationItemTargets].value.integer = static_cast<int32_t>(o->parents);
      // Without a working copy there is nothing to edit.
      const int32_t targets = copy ? static_cast<int32_t>(ListCount(o->parents)) : 0;
      r[kAnimationItemShown].value.integer = targets ? 1 : 0;
      r[kAnimationItemShown].max = targets;
      r[kAnimationItemLoaded].value.integer = 0;
      if (targets) ExchangeAnimationItems(r, m);
      break;
    }
    case kExchangeApply:
      if (!copy) break;
      ExchangeAnimationItems(r, m);  // the fields shown last
      ListFree(&o->values);
      o->values = copy;
      r[kAnimationItemEntries].value.integer = 0;
      break;
    case kExchangeRevert:
      ListFree(&copy);
      r[kAnimationItemEntries].value.integer = 0;
      break;
  }
}

/* The Hide/show page: Show, Hide or toggling, selecting after showing and fading. */
void ExchangeHideShowProps(int32_t direction, SketchObject* o, FieldRecord* r, PropertyPageSet*) {
  ActionButton* b = ButtonData(o);
  if (!b) return;
  if (direction == kExchangeLoad) {
    r[kHideShowItemMode].value.integer = (b->options & kHideShowToggles) ? 2 : b->type == kButtonShow ? 0 : 1;
    r[kHideShowItemSelects].value.integer = (b->options & kHideShowSelects) != 0;
    r[kHideShowItemFades].value.integer = (b->options & kHideShowFades) != 0;
    return;
  }
  if (direction != kExchangeApply) return;
  const int32_t mode = r[kHideShowItemMode].value.integer;
  b->options = static_cast<int16_t>((mode == 2 ? kHideShowToggles : 0) |
                                    (r[kHideShowItemSelects].value.integer ? kHideShowSelects : 0) |
                                    (r[kHideShowItemFades].value.integer ? kHideShowFades : 0));
  if (mode == 2) {
    SyncHideShowButton(o);
  } else {
    SetHideShowButtonMode(o, mode == 0);
  }
}

/* The Move page: the speed and whether the destinations are taken at the press. */
void ExchangeMoveProps(int32_t direction, SketchObject* o, FieldRecord* r, PropertyPageSet*) {
  ActionButton* b = ButtonData(o);
  if (!b) return;
  if (direction == kExchangeLoad) {
    r[kMoveItemSpeed].value.integer = std::clamp<int32_t>(b->options, kMoveSlow, kMoveInstant);
    r[kMoveItemOnce].value.integer = b->secondOption & kMoveDestinationsOnce;
  } else if (direction == kExchangeApply) {
    b->options = static_cast<int16_t>(std::clamp(r[kMoveItemSpeed].value.integer, 0, 3));
    b->secondOption = static_cast<int16_t>((b->secondOption & ~kMoveDestinationsOnce) |
                                           (r[kMoveItemOnce].value.integer ? kMoveDestinationsOnce : 0));
  }
}

/* The Scroll page: the target to the window's top-left or to its centre. */
void ExchangeScrollProps(int32_t direction, SketchObject* o, FieldRecord* r, PropertyPageSet*) {
  ActionButton* b = ButtonData(o);
  if (!b) return;
  if (direction == kExchangeLoad) r[kScrollItemCentre].value.integer = b->options != 0;
  if (direction == kExchangeApply) b->options = static_cast<int16_t>(r[kScrollItemCentre].value.integer != 0);
}

/*
** The Link page: a URL (the default address when the button has none,
** which applying takes as none), or a target page (its index + 1) and the
** button to press there (its place among the page's pressable buttons). A
** chosen button without an id gets a fresh one, which the link presses.
*/
void ExchangeLinkProps(int32_t direction, SketchObject* o, FieldRecord* r, PropertyPageSet*) {
  ActionButton* b = ButtonData(o);
  if (!b) return;
  Sketch* page = CurrentPage();
  SketchDocument* document = page ? page->document : nullptr;
  char*& url = r[kLinkItemUrl].value.text;
  if (direction == kExchangeLoad) {
    url = CopyText(b->url && *b->url ? b->url : kDefaultLinkUrl);
    const bool pages = document && document->pageCount >= 2;
    ShowField(&r[kLinkItemPage], pages);
    ShowField(&r[kLinkItemButton], pages);
    const int32_t target = TargetPageIndex(b);
    r[kLinkItemToUrl].value.integer = b->type == kButtonLinkUrl ? 1 : 0;
    r[kLinkItemPage].value.integer = target + 1;
    r[kLinkItemButton].value.integer =
        b->type == kButtonLinkPage && target >= 0 ? PositionOfId(GetDocumentPage(document, target), b->secondOption)
                                                  : 0;
    return;
  }
  if (direction == kExchangeApply) {
    // The default address alone is only an offer: no URL (a link to a URL
    // without one answers that it has none when pressed).
    const std::string_view text = url ? url : "";
    const bool toUrl = r[kLinkItemToUrl].value.integer == 1;
    char* kept = text.empty() || text == kDefaultLinkUrl ? nullptr : CopyText(text);
    EngineFree(b->url);
    b->url = kept;
    b->type = toUrl ? kButtonLinkUrl : kButtonLinkPage;
    if (!toUrl) {
      const int32_t index = r[kLinkItemPage].value.integer - 1;
      Sketch* target = index >= 0 ? GetDocumentPage(document, index) : nullptr;
      if (target) b->link = {target->pageId, index};
      SketchObject* chosen = target ? PressableAt(target, r[kLinkItemButton].value.integer) : nullptr;
      if (!chosen) {
        b->secondOption = 0;
      } else {
        ActionButton* pressed = ButtonData(chosen);
        if (pressed->buttonId == 0) pressed->buttonId = FreshButtonId(target, chosen);
        b->secondOption = static_cast<int16_t>(pressed->buttonId);
      }
    }
  }
  EngineFree(url);
  url = nullptr;
}

/*
** The Presentation page: simultaneous (with its stop condition and time
** limit) or, with two targets or more, sequential (with the pause between
** actions), and what to do before starting. A running presentation whose
** order changes is pressed once, which stops it.
*/
void ExchangePresentationProps(int32_t direction, SketchObject* o, FieldRecord* r, PropertyPageSet*) {
  ActionButton* b = ButtonData(o);
  if (!b) return;
  const uint32_t targets = ListCount(o->parents);
  const bool sequential = targets >= 2 && (b->options & kPresentSequential);
  if (direction == kExchangeLoad) {
    r[kPresentItemSequential].value.integer = sequential;
    ShowField(&r[kPresentItemSequential], targets >= 2);
    r[kPresentItemDeselect].value.integer = (b->options & kPresentDeselectFirst) != 0;
    r[kPresentItemStopMotion].value.integer = (b->options & kPresentStopMotionFirst) != 0;
    r[kPresentItemEraseTraces].value.integer = (b->options & kPresentEraseTracesFirst) != 0;
    r[kPresentItemStopWhen].value.integer = (b->options & kPresentStopAtFirst)      ? 1
                                            : (b->options & kPresentStopAfterTime) ? 2
                                            : targets == 1                         ? 1
                                                                                   : 0;
    const double seconds = b->secondOption / 10.0;
    r[kPresentItemTimeLimit].value.real = sequential ? 10 : seconds;
    r[kPresentItemPause].value.real = sequential ? seconds : 0;
    return;
  }
  if (direction != kExchangeApply) return;
  const bool nowSequential = r[kPresentItemSequential].value.integer == 1;
  if (nowSequential != sequential && IsButtonRunning(o)) PressActionButton(o);
  const int32_t stop = r[kPresentItemStopWhen].value.integer;
  int32_t options = nowSequential ? kPresentSequential : stop == 1 ? kPresentStopAtFirst : stop == 2 ? kPresentStopAfterTime : 0;
  if (r[kPresentItemDeselect].value.integer) options |= kPresentDeselectFirst;
  if (r[kPresentItemStopMotion].value.integer) options |= kPresentStopMotionFirst;
  if (r[kPresentItemEraseTraces].value.integer) options |= kPresentEraseTracesFirst;
  double seconds = nowSequential ? r[kPresentItemPause].value.real : r[kPresentItemTimeLimit].value.real;
  if (!(seconds >= 0)) seconds = 0;  // negative or not a number
  seconds = std::min(seconds, kMaxPresentationSeconds);
  b->options = static_cast<int16_t>(options);
  b->secondOption = static_cast<int16_t>(seconds * 10 + 0.5);
}
