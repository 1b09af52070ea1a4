// Running the Properties sheet: building the pages for an object, the
// sheet's change callback, picking another object while it is open, and
// applying or putting back the pages when it closes; the Properties command.
#include <cstring>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/utf8_text.h"
#include "core/commands/command_table.h"
#include "core/commands/status_line.h"
#include "core/document/sketch_document.h"
#include "core/model/page_extent.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/ui_dialogs.h"
#include "core/services/ui_views.h"
#include "interact/pointer/pointer.h"
#include "interact/properties/pages/page_exchanges.h"
#include "interact/properties/property_pages.h"
#include "interact/properties/property_undo.h"
#include "interact/targets/action_buttons.h"
#include "interact/targets/pointer_targets.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/dialog_pick.h"
#include "kinds/values/measurements.h"
#include "text/labels/auto_labels.h"

namespace {

constexpr int32_t kHelpProperties = 6;   // "help://hProperties.htm"
constexpr int32_t kPickHintItem = 38;    // string list 16: the hint over an object to pick
// One bit per page kind: 13 kinds give (1 << 13) - 1 = 0x1FFF, bits 0 to 12.
constexpr uint32_t kAllPages = (1u << kPropertyPageCount) - 1;

int32_t g_lastShown = kPageObject;  // the page the sheet showed when it last closed
bool g_running = false;             // one sheet at a time

PropertyPageSet* SetOf(void* data) { return static_cast<PropertyPageSet*>(data); }

// The object is read from the Object page's records and kept nowhere else in the set, so after a
// switch this answers the picked object, and null once the pages are freed.
SketchObject* ObjectOf(const PropertyPageSet* set) {
  const FieldRecord* page = set ? set->pages[kPageObject] : nullptr;
  return page ? static_cast<SketchObject*>(page[kObjectItemObject].value.pointer) : nullptr;
}

/* Runs the exchange of each page in the mask that has records. */
void ExchangePages(PropertyPageSet* set, SketchObject* object, int32_t direction, uint32_t mask) {
  for (int32_t k = 0; k < kPropertyPageCount; ++k) {
    if ((mask & (1u << k)) && set->pages[k]) PropertyPageTable(k)->exchange(direction, object, set->pages[k], set);
  }
}

/* A link or presentation button whose caption is automatic has it made again. */
void RemakeAutomaticCaption(SketchObject* object) {
  // -1 stands for an object that is no button; it matches none of the three types, so the next
  // line returns.
  const int32_t type = ButtonData(object) ? ButtonType(object) : -1;
  if (type != kButtonLinkPage && type != kButtonLinkUrl && type != kButtonPresentation) return;
  if (object->label.origin != kLabelLetter) return;
  object->label.origin = kLabelFiller;
  GetTypeAndLabelText(object, 0, kLabelLetter, nullptr, 0, false);
  LayoutButtonFace(object);
  InvalidateObject(object);
}

/* A text with blanks only counts as empty. */
std::string_view Trimmed(std::string_view text) {
  // Only spaces count as blank, and a text with anything else comes back whole: "  a" keeps its
  // leading spaces.
  return text.find_first_not_of(' ') == std::string_view::npos ? std::string_view() : text;
}

/*
** The Value page's name choice follows the label being typed: a new label
** gives "current label" while the choice is still the object's own style;
** clearing the label turns "current label" into no name.
*/
void FollowLabelText(PropertyPageSet* set) {
  FieldRecord* label = set->pages[kPageLabel];
  FieldRecord* value = set->pages[kPageValue];
  const ValueObjectData* d = ValueDataOf(ObjectOf(set));
  if (!label || !value || !d) return;
  auto* m = static_cast<LabelPageModel*>(PropertyPageModel(set, kPageLabel));
  const std::string_view text = Trimmed(FieldText(&label[kLabelItemText]));
  // The callback runs for changes to other fields too. Without this test, each run would override
  // a name choice the user made after typing the label.
  if (text == std::string_view(m->lastSeen)) return;
  int32_t& choice = value[kValueItemName].value.integer;
  // nameStyle changes only when the page is applied, so equality means the choice is as loaded.
  // With style 0 and choice 0, typing "a" selects kValueNameLabel; if the user had already moved
  // to another choice, it stays.
  if (!text.empty() && choice == d->nameStyle) choice = kValueNameLabel;
  if (text.empty() && choice == kValueNameLabel) choice = kValueNoName;
  CopyUtf8(m->lastSeen, sizeof m->lastSeen, text);
}

int32_t PropertiesCommand(uint32_t) { return ReopenLastPropertiesPage(); }

int32_t RunProperties(SketchObject* object, int32_t kind, int32_t* cancelled, bool recordStep);

const targets::PropertiesEntries kEntries = {
    .run = RunObjectProperties,
    .runNew = RunNewObjectProperties,
    .buttonPage = ButtonPropertyPage,
};

}  // namespace

bool InToolSketch() {
  const Sketch* page = CurrentPage();
  // The null test keeps a missing page from matching a missing tool.
  return page && CurrentToolUse().tool == page;
}

bool BuildPropertyPages(PropertyPageSet* set, SketchObject* object, int32_t kind) {
  if (!set || !object) return false;
  uint32_t loaded = 0;
  for (int32_t k = 0; k < kPropertyPageCount; ++k) {
    const PropertyPageRow* row = PropertyPageTable(k);
    if (!PropertyPageApplies(object, k)) {
      EngineFree(set->pages[k]);
      set->pages[k] = nullptr;
      continue;
    }
    // The size depends on the page kind alone, so a block made for one object can be filled again
    // for the next.
    const size_t bytes = row->itemCount * sizeof(FieldRecord) + row->modelBytes;
    if (!set->pages[k]) set->pages[k] = static_cast<FieldRecord*>(EngineAlloc(bytes, kAllocZeroFill));
    if (!set->pages[k]) {
      // Only pages whose load finished are put back, since the others hold nothing from this
      // object. The whole set is then freed, leaving every page null.
      ExchangePages(set, object, kExchangeRevert, loaded);
      FreePropertyPages(set);
      return false;
    }
    // A reused block still holds the previous object's records, so they must have been applied or
    // put back before this wipes them.
    std::memset(static_cast<void*>(set->pages[k]), 0, bytes);
    // The template goes in before loading because a load sets only some members: the Locus page,
    // for one, sets the sample count's value and max but leaves its type and min to the template.
    row->defaults(set->pages[k]);
    row->exchange(kExchangeLoad, object, set->pages[k], set);
    loaded |= 1u << k;
  }
  set->openKind = kind;
  DeselectAll();
  SelectObject(object);
  RefreshView(1);
  return true;
}

void ApplyPropertyPages(PropertyPageSet* set, bool apply, bool recordStep) {
  // Taken before the exchanges run, as they work on the very records it is read from.
  SketchObject* object = ObjectOf(set);
  if (!object) return;
  // The snapshot must precede the exchanges to hold the old values. It stays null for Cancel, for
  // a tool sketch and when the caller wants no step, and is passed on as null below.
  PropertySnapshot* before = apply && recordStep && !InToolSketch() ? TakePropertySnapshot(object, set) : nullptr;
  // Applying can change what the object covers, so it is invalidated both before and after the
  // exchange.
  if (apply) InvalidateObject(object);
  ExchangePages(set, object, apply ? kExchangeApply : kExchangeRevert, kAllPages);
  InvalidateObject(object);
  if (apply) RemakeAutomaticCaption(object);
  // Comes last so that a caption made again belongs to the same undo step.
  RecordPropertyChange(before);
}

void FreePropertyPages(PropertyPageSet* set) {
  // The reference lets the loop clear the set's own pointers, so ObjectOf and later calls find
  // null rather than freed blocks.
  for (FieldRecord*& page : set->pages) {
    EngineFree(page);
    page = nullptr;
  }
}

namespace {

/* The sheet over the object's pages; with recordStep OK's changes are an undo step. */
int32_t RunProperties(SketchObject* object, int32_t kind, int32_t* cancelled, bool recordStep) {
  // Preset so that every early return below reports a cancel.
  if (cancelled) *cancelled = 1;
  if (!object || g_running || !CurrentPage()) return 0;
  if (!PropertyPageApplies(object, kind)) kind = kPageObject;
  // Zeroed because BuildPropertyPages takes a null page as not yet made and any other pointer as a
  // block to reuse or free.
  PropertyPageSet set{};
  if (!BuildPropertyPages(&set, object, kind)) return 0;
  g_running = true;
  const bool tool = InToolSketch();
  // The pick gets the address of this local set, so picking has to end before the function
  // returns.
  if (!tool) BeginDialogPick(PropertiesAcceptPick, PropertiesPicked, nullptr, &set);
  const int32_t result = RunModalDialog(kDialogProperties, &set, PropertiesChanged, kHelpProperties, tool ? 0 : 1);
  if (!tool) EndDialogPick();
  SetPickHighlight(nullptr);
  // The sheet writes the page it showed into openKind; a value outside 0-12 leaves the remembered
  // page alone.
  if (set.openKind >= 0 && set.openKind < kPropertyPageCount) g_lastShown = set.openKind;
  // Differs from the object passed in when a pick moved the sheet, and must be read before the
  // pages are freed.
  SketchObject* shown = ObjectOf(&set);
  // A new object's run asks for no step because its creation step covers the edits. That step
  // cannot hold edits to another object, so if the sheet has moved from A to B, B's changes are
  // recorded even then.
  ApplyPropertyPages(&set, result != 0, recordStep || shown != object);
  FreePropertyPages(&set);
  g_running = false;
  if (result) SetDocumentChanged(CurrentPage()->document, 1);
  if (tool && shown) RefreshToolGivens(shown, result != 0);
  if (cancelled) *cancelled = result ? 0 : 1;
  return result;
}

}  // namespace

int32_t RunObjectProperties(SketchObject* object, int32_t kind, int32_t* cancelled) {
  return RunProperties(object, kind, cancelled, true);
}

int32_t RunNewObjectProperties(SketchObject* object, int32_t kind, int32_t* cancelled) {
  return RunProperties(object, kind, cancelled, false);
}

int32_t ReopenLastPropertiesPage() {
  Sketch* page = CurrentPage();
  SketchObject* first = page ? page->selectionHead : nullptr;
  // The remembered page need not apply to this object; RunProperties then opens the Object page.
  return first ? RunObjectProperties(first, g_lastShown, nullptr) : 0;
}

int32_t LastPropertiesPage() { return g_lastShown; }

// Only the Animation page can ask for its controls to be loaded again. A null model means the page
// is not built for this object, so each step drops out by itself.
int PropertiesChanged(void* data) {
  PropertyPageSet* set = SetOf(data);
  if (!set) return 0;
  FollowLabelText(set);
  if (auto* it = static_cast<IterationPageModel*>(PropertyPageModel(set, kPageIteration))) {
    ApplyIterationItems(set->pages[kPageIteration], it);
  }
  if (auto* an = static_cast<AnimationPageModel*>(PropertyPageModel(set, kPageAnimation))) {
    return ExchangeAnimationItems(set->pages[kPageAnimation], an);
  }
  return 0;
}

int32_t ExchangeAnimationPage(PropertyPageSet* set) {
  auto* m = static_cast<AnimationPageModel*>(PropertyPageModel(set, kPageAnimation));
  return m ? ExchangeAnimationItems(set->pages[kPageAnimation], m) : 0;
}

size_t AnimationTargetText(PropertyPageSet* set, int32_t target, char* buffer, size_t size) {
  auto* m = static_cast<AnimationPageModel*>(PropertyPageModel(set, kPageAnimation));
  if (!m) {
    if (buffer && size) buffer[0] = '\0';
    return 0;
  }
  // The entry list's handle lives in the page's item, so the record is given the current one
  // before the text is formatted from it.
  m->record.entries = static_cast<HandleList>(set->pages[kPageAnimation][kAnimationItemEntries].value.integer);
  return FormatAnimationTargetText(&m->record, target, buffer, size);
}

int PropertiesAcceptPick(SketchObject* object, void*) {
  if (!object) {
    ClearStatusProvider(0);
    return 0;
  }
  SetPointerHint(kPickHintItem);
  return 1;
}

// The switch is not made here because the sheet is still showing these records. The pick is only
// noted, and the sheet runs the follow-up once its pages are down.
void PropertiesPicked(SketchObject* object, void* data, void** followUp) {
  PropertyPageSet* set = SetOf(data);
  if (followUp) *followUp = nullptr;
  if (!set || !set->pages[kPageObject] || !object) return;
  set->pages[kPageObject][kObjectItemPicked].value.pointer = object;
  if (followUp) *followUp = reinterpret_cast<void*>(&SwitchPropertiesObject);
}

int SwitchPropertiesObject(void* data) {
  PropertyPageSet* set = SetOf(data);
  // Read first, since building the pages for the new object clears the item that holds it.
  SketchObject* picked = set && set->pages[kPageObject]
                             ? static_cast<SketchObject*>(set->pages[kPageObject][kObjectItemPicked].value.pointer)
                             : nullptr;
  if (!picked) return 0;
  // BuildPropertyPages overwrites openKind, so the page shown before is kept for the Shift case.
  const int32_t before = set->openKind;
  DeselectAll();
  // Must come before the rebuild, which reuses the same blocks and would lose the old object's
  // edits. The default recordStep gives them an undo step of their own.
  ApplyPropertyPages(set, true);
  const int32_t kind = IsShiftDown() && PropertyPageApplies(picked, before) ? before : kPageObject;
  BuildPropertyPages(set, picked, kind);
  return 1;
}

void InstallObjectProperties() {
  RegisterCommandHandler(kHandlerProperties, PropertiesCommand);
  targets::SetPropertiesEntries(&kEntries);
  InstallPropertyUndo();
}
