// Making action buttons with their type's defaults, the entries of a new
// animate button, and the buttons pressed when a document opens.
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/message_argument.h"
#include "core/base/string_lists.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "interact/buttons/buttons.h"
#include "interact/buttons/buttons_internal.h"
#include "interact/motion/controller_types.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_controller.h"
#include "interact/targets/action_buttons.h"
#include "interact/targets/pointer_targets.h"
#include "kinds/params/parameters.h"
#include "kinds/data/kind_access.h"
#include "text/labels/auto_labels.h"
#include "text/labels/templates.h"

namespace {

constexpr int16_t kHideShowDefaults = kHideShowSelects | kHideShowFades | kHideShowToggles;
constexpr int16_t kSimultaneousSeconds = 600;  // tenths: 60 seconds
constexpr int kCaptionList = 18;
constexpr int kAnimateCaptionItem = 3;  // "Animate ^A"

/* The creation defaults of a type (a link to a page in a one-page document becomes a URL link). */
ButtonCreationSpec DefaultsFor(int32_t type, HandleList targets) {
  // Types without a case below, such as animate and scroll, keep the value-initialised fields.
  ButtonCreationSpec spec{};
  spec.type = type;
  Sketch* page = CurrentPage();
  switch (type) {
    case kButtonHide:
    case kButtonShow:
      spec.options = kHideShowDefaults;
      break;
    case kButtonMove:
      spec.options = kMoveMedium;
      break;
    case kButtonLinkPage: {
      SketchDocument* document = page ? page->document : nullptr;
      // No page or no document counts as too few pages as well. The spec's type then differs from
      // the one asked for, so later code must ask the button for its type.
      if (!document || document->pageCount < 2) {
        spec.type = kButtonLinkUrl;
        break;
      }
      // The link leads away from the current page: from index 0 to 1, from any other index, say 2,
      // back to 0.
      int32_t index = GetCurrentPageIndex(document) == 0 ? 1 : 0;
      Sketch* target = GetDocumentPage(document, index);
      spec.link = {target ? target->pageId : 0, index};
      break;
    }
    case kButtonPresentation: {
      uint32_t n = ListCount(targets);
      SketchObject* last = n ? ObjectAt(targets, static_cast<uint16_t>(n - 1)) : nullptr;
      // A page link is refused when pressed from a presentation unless it is the last target of a
      // sequential one, so a page link in last place makes the new presentation sequential.
      if (last && ButtonType(last) == kButtonLinkPage && last->kind == kKindActionButton) {
        spec.options = kPresentSequential;
      } else {
        spec.secondOption = kSimultaneousSeconds;
      }
      break;
    }
    default:
      break;
  }
  return spec;
}

/* "Animate ^A" with the targets' common type, plural for several, as the caption of a new animate button. */
void NameAnimateButton(SketchObject* button) {
  // 0 means no type yet: the first parent found sets it, and later ones widen it to the common
  // ancestor.
  int32_t type = 0;
  const uint32_t n = ListCount(button->parents);
  for (uint32_t i = 0; i < n; ++i) {
    SketchObject* p = ParentAt(button, static_cast<uint16_t>(i));
    if (p) type = type == 0 ? p->type : CommonAncestorType(type, p->type);
  }
  if (type <= 0) return;
  char caption[512] = "";
  MessageArgument a{kArgumentTypeName, nullptr, type, n > 1 ? 1 : 0};
  ExpandMessageTemplate(ListString(kCaptionList, kAnimateCaptionItem), caption, {&a, 1}, sizeof caption);
  SetLabelText(button, caption, false);
  LayoutButtonFace(button);
}

/* Frees a chain of controllers that were never started. */
void FreeUnstarted(MotionController* chain) {
  for (MotionController* c = chain; c && c != NotLinkedController();) {
    // The link is read before the controller holding it is freed.
    MotionController* next = c->temporaryLink;
    // The type's own cleanup, where there is one, needs the controller still allocated, so it runs
    // first.
    if (const MotionControllerOps* ops = GetMotionControllerOps(c->type); ops && ops->free) ops->free(c);
    FreeMotionController(c);
    c = next;
  }
}

}  // namespace

SketchObject* CreateActionButton(int32_t type, HandleList targets, HandleList data, int32_t askProperties,
                                 int32_t recordUndo) {
  // A refusal frees both lists. They came by value, so the caller's handles are stale afterwards
  // and must not be used or freed.
  if (type < 0 || type >= kButtonTypeCount || !CurrentPage()) {
    ListFree(&targets);
    ListFree(&data);
    return nullptr;
  }
  // The defaults depend on the targets, so they are worked out before the list is handed to the
  // creation call.
  ButtonCreationSpec spec = DefaultsFor(type, targets);
  int32_t status = 0;
  SketchObject* button = CreateObjectByCode(kCodeActionButton, &spec, targets, data, true, false, &status);
  if (!button) return nullptr;
  if (ButtonType(button) == kButtonAnimate) NameAnimateButton(button);
  if (askProperties) {
    uint32_t count = 0;
    HandleList selection = 0;
    bool saved = SnapshotSelection(&count, &selection, 0);
    targets::RunObjectProperties(button);
    if (saved) {
      DeselectAll();
      for (uint16_t i = 0; i < count; ++i) SelectObject(ObjectAt(selection, i));
      ListFree(&selection);
    }
    // After the properties were asked for, the new button alone is selected, whatever the snapshot
    // held.
    DeselectAll();
    SelectObject(button);
  }
  // The undo step comes after caption and properties, and its result replaces the pointer; callers
  // must use the returned one.
  if (recordUndo) button = RecordCreationUndo(button, true, status);
  return button;
}

// The two lists run in parallel: target i has one handle in the first and kAnimationEntryWords
// words in the second, starting at word i * kAnimationEntryWords. On failure both are freed and
// false is returned.
bool InitAnimationEntriesForTargets(SketchObject* chain, HandleList* targets, HandleList* entries) {
  *targets = *entries = 0;
  // These controllers serve only to tell how each target would move; none is started.
  MotionController* controllers = MakeMotionControllers(chain);
  bool ok = true;
  for (MotionController* c = controllers; c && c != NotLinkedController() && ok; c = c->temporaryLink) {
    AnimationEntry e;
    InitAnimationEntry(&e);
    if (c->type == kMotionAlongPath) {
      const auto* d = static_cast<const PathMotionData*>(ControllerTypeData(c));
      if (d->mode == kPathBackAndForth) e.flags = kDirectionBothWays << kAnimationDirectionShift;
    } else if (c->type == kMotionParameter) {
      EntryFromParameter(&e, c->driven);
    }
    ok = ListAppend(targets, c->driven->handle);
    // The entry is stored as raw 32-bit words, so its layout and kAnimationEntryWords must change
    // together.
    const auto* words = reinterpret_cast<const uint32_t*>(&e);
    for (uint32_t w = 0; ok && w < kAnimationEntryWords; ++w) ok = ListAppend(entries, words[w]);
  }
  FreeUnstarted(controllers);
  if (!ok) {
    ListFree(targets);
    ListFree(entries);
  }
  return ok;
}

bool PressButtonsOnOpen() {
  Sketch* page = CurrentPage();
  if (!page || !page->selectionHead) return false;
  // The whole selection is checked before the first press, so one object of another kind means
  // nothing is pressed.
  for (SketchObject* o = page->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
    if (o->kind != kKindActionButton) return false;
  }
  uint32_t count = 0;
  HandleList selection = 0;
  // Pressing works from a copy, since a hide or show button clears the selection while it runs.
  if (!SnapshotSelection(&count, &selection, 0)) return false;
  PressOrigin& origin = CurrentPressOrigin();
  // While this count is above zero a URL link does nothing when pressed. The loop below leaves
  // only by break, so the count is always lowered again.
  ++origin.openingDocument;
  bool pressed = false;
  for (uint16_t i = 0; i < count; ++i) {
    SketchObject* button = ObjectAt(selection, i);
    if (!button || IsNotLinked(button)) continue;
    pressed = true;
    // The first failure ends the round but still counts as pressed: if the second of three fails,
    // the third is left alone and the result is true.
    if (PressActionButton(button) != kResultOk) break;
  }
  --origin.openingDocument;
  ListFree(&selection);
  return pressed;
}
