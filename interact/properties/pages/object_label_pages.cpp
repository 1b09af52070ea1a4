// The Object and Label pages: hidden state, selectability, the parents and
// children lists and the description; the label's text, showing it, its
// style and its use by custom tools.
#include <cstring>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/list_pool.h"
#include "core/base/utf8_text.h"
#include "core/model/construction_codes.h"
#include "core/model/draw_sketch.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/prefs/prefs.h"
#include "core/services/command_refresh.h"
#include "interact/properties/pages/page_exchanges.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/stored_construction.h"
#include "interact/tools/tool_use/tool_use_state.h"
#include "kinds/values/measurements.h"
#include "text/labels/auto_labels.h"
#include "text/labels/label_placement.h"
#include "text/labels/object_descriptions.h"
#include "text/labels/text_styles.h"

namespace {

constexpr int kGivenDescriptionItem = 126;  // the description of a tool's given
constexpr int32_t kTypeCoordinateSystem = 34;
constexpr int32_t kTypeBelowSystems = 68;
// String list 17 items that caption the Label page's item 3.
constexpr int32_t kCaptionUseInTools = 84;    // "Use Label In Custom Tools"
constexpr int32_t kCaptionUseInSketches = 85; // "Use Label In Sketches"
constexpr int32_t kCaptionMatchObject = 86;   // "Automatically Match Sketch Object"
constexpr int32_t kCaptionMatchSystem = 87;   // "Automatically Match Marked Coordinate System"
constexpr int32_t kGroupLabels = 1;           // command-state groups marked stale
constexpr int32_t kGroupTextStyle = 14;

HandleList ListOf(const FieldRecord& r) { return static_cast<HandleList>(r.value.integer); }

/* Frees the Object page's list copies and description. */
void FreeObjectCopies(FieldRecord* r) {
  for (int32_t item : {kObjectItemParents, kObjectItemChildren}) {
    HandleList list = ListOf(r[item]);
    ListFree(&list);
    r[item].value.integer = 0;
  }
  EngineFree(r[kObjectItemDescription].value.text);
  r[kObjectItemDescription].value.text = nullptr;
}

/* A list without repeats in the record, greyed when empty. */
void LoadList(FieldRecord* r, HandleList source, int adjacentMode) {
  uint32_t count = 0;
  r->value.integer = static_cast<int32_t>(ListCopyUnique(source, adjacentMode, &count));
  if (count == 0) {
    HandleList none = ListOf(*r);
    ListFree(&none);
    r->value.integer = 0;
    ShowField(r, true, false);
  }
}

/* Whether the object's kind places and draws a label for it (a tool's given never does). */
bool CanCarryLabel(SketchObject* o) {
  const ObjectKind* kind = GetObjectKind(o->kind);
  return !IsToolGiven(o) && kind && kind->labelFollowsGeometry && kind->labelFollowsGeometry(o);
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

bool SameStyle(const TextStyle& a, const TextStyle& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool IsToolGiven(const SketchObject* object) {
  return object && InToolSketch() && GivenMapIndex(CurrentToolUse().tool, object) >= 0;
}

/*
** The Object page. Loading shows a hidden object while the sheet is open
** (outside a tool sketch); applying gives it the state chosen: shown, or
** its state at load, or hidden by the user; putting back restores the state
** at load. Afterwards a hidden object is no longer selected.
*/
void ExchangeObjectProps(int32_t direction, SketchObject* o, FieldRecord* r, PropertyPageSet*) {
  const bool tool = InToolSketch();
  const int32_t atLoad = r[kObjectItemHiddenAtLoad].value.integer;
  switch (direction) {
    case kExchangeLoad: {
      r[kObjectItemObject].value.pointer = o;
      r[kObjectItemPicked].value.pointer = nullptr;
      r[kObjectItemHiddenAtLoad].value.integer = o->hidden;
      r[kObjectItemHidden].value.integer = o->hidden != kShown;
      // A polygon interior's vertices may repeat only where the outline comes back to them.
      LoadList(&r[kObjectItemParents], o->parents, o->constructionCode == kCodePolygonInterior ? 1 : 0);
      LoadList(&r[kObjectItemChildren], o->children, 0);
      r[kObjectItemSelectable].value.integer = o->selectable != 0;
      if (IsToolGiven(o)) {
        r[kObjectItemDescription].value.text = ObjectDescription(o, 0, kScriptList, kGivenDescriptionItem);
        ShowField(&r[kObjectItemHidden], true, false);
        ShowField(&r[kObjectItemSelectable], true, false);
      } else {
        // Named in a description, an object and its ancestors take their real labels (as when shown).
        r[kObjectItemDescription].value.text = DefaultObjectDescription(o, 0);
      }
      if (o->kind == kKindIterationRule) ShowField(&r[kObjectItemHidden], true, false);
      if (!tool) ChangeObjectHidden(o, kShown, false);
      break;
    }
    case kExchangeApply: {
      const int32_t state = r[kObjectItemHidden].value.integer == 0 ? kShown
                            : atLoad != kShown                      ? atLoad
                                                                    : kHiddenByUser;
      if (tool) {
        o->hidden = state;
        ShownObjectsChanged(nullptr);
      } else {
        ChangeObjectHidden(o, state, false);
      }
      o->selectable = r[kObjectItemSelectable].value.integer != 0;
      FreeObjectCopies(r);
      if (tool) RefreshToolGivens(o, false);
      break;
    }
    case kExchangeRevert:
      FreeObjectCopies(r);
      if (!tool) ChangeObjectHidden(o, atLoad, false);
      break;
  }
  if (!tool && o->hidden != kShown && IsSelected(o)) DeselectObject(o);
}

/*
** The Label page. The text is the object's own label (empty below origin
** 3); the style copy is the object's style once it has a label, else its
** text category's default. Applying a changed text makes it the user's
** label (a blank one hides the label), shows or hides the label as checked,
** stores the custom-tool flag and applies a changed style.
*/
void ExchangeLabelProps(int32_t direction, SketchObject* o, FieldRecord* r, PropertyPageSet* set) {
  auto* m = reinterpret_cast<LabelPageModel*>(r + kLabelItemCount);
  const bool tool = InToolSketch();
  if (direction == kExchangeLoad) {
    const std::string_view text = o->label.origin < kLabelAskedShown ? std::string_view() : LabelText(o);
    CopyUtf8(m->text, sizeof m->text, text);
    std::memcpy(m->lastSeen, m->text, sizeof m->text);
    std::memcpy(m->loaded, m->text, sizeof m->text);
    r[kLabelItemText].value.text = m->text;
    r[kLabelItemText].max = kLabelTextBytes;
    const bool labelled = CanCarryLabel(o);
    r[kLabelItemShown].value.integer = IsLabelShown(o);
    ShowField(&r[kLabelItemShown], labelled);
    const ObjectKind* kind = GetObjectKind(o->kind);
    const int32_t category = kind ? kind->textCategory : kTextLabelOnly;
    m->style = o->label.origin > kLabelDerived || category < 0 || category >= kTextCategoryCount
                   ? o->label.style
                   : g_prefs.defaultStyles[category];
    m->loadedStyle = m->style;
    r[kLabelItemStyle].value.pointer = &m->style;
    ShowField(&r[kLabelItemStyle], labelled || o->kind == kKindActionButton);
    r[kLabelItemUseInTools].value.integer = (o->label.flags & kLabelAutoMatch) != 0;
    if (!tool) {
      r[kLabelItemCaption].value.integer = kCaptionUseInTools;
      if (o->constructionCode == kCodeIndependent) ShowField(&r[kLabelItemUseInTools], true, false);
    } else {
      if (r[kLabelItemStyle].flags) ShowField(&r[kLabelItemStyle], true, false);
      const Sketch* sketch = CurrentToolUse().tool;
      const int32_t given = GivenMapIndex(sketch, o);
      if (given < 0) {
        r[kLabelItemCaption].value.integer = kCaptionUseInSketches;
      } else {
        const int32_t type = ToolGivenType(sketch, given);
        const bool system = type < kTypeBelowSystems && TypeIsA(type, kTypeCoordinateSystem);
        r[kLabelItemCaption].value.integer = system ? kCaptionMatchSystem : kCaptionMatchObject;
        if (r[kLabelItemShown].flags) ShowField(&r[kLabelItemShown], true, false);
      }
    }
    return;
  }
  if (direction != kExchangeApply) return;
  const std::string_view text = FieldText(&r[kLabelItemText]);
  const bool changed = text != std::string_view(m->loaded);
  const bool hide = changed && IsBlank(text);
  if (hide) {
    if (o->label.origin > kLabelPlaceholder) SetLabelShown(o, false, nullptr, true);
  } else if (changed) {
    SetLabelText(o, text, !tool);
    const FieldRecord* value = set ? set->pages[kPageValue] : nullptr;
    if (!tool && value && value[kValueItemName].value.integer == kValueNameLabel) SetValueNameLabel(o);
  }
  const bool shown = r[kLabelItemShown].value.integer != 0;
  if (!hide && shown != IsLabelShown(o)) {
    SetLabelShown(o, shown, nullptr, true);
    MarkCommandStateStale(kGroupLabels);
  }
  o->label.flags = r[kLabelItemUseInTools].value.integer ? o->label.flags | kLabelAutoMatch
                                                         : o->label.flags & ~kLabelAutoMatch;
  if (tool) {
    RefreshToolGivens(o, false);
  } else {
    // Only a style the user changed is applied: the whole style laid over a
    // value's text would replace what its own text holds.
    if (!SameStyle(m->style, m->loadedStyle)) ApplyTextStyleToObject(o, m->style, 0);
    MarkCommandStateStale(kGroupTextStyle);
  }
}
