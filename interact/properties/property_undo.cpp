/*
 * Turns one change of an object's properties into an undoable step. A snapshot is taken while the
 * old state is still known; once the change is made, RecordPropertyChange captures the object
 * again and, unless the two compare equal, puts the old snapshot in an undo entry. Undo and redo
 * share one function: it captures the present state, restores the stored one and keeps the capture
 * in its place, so each run prepares the opposite step. The snapshot passes from caller to entry,
 * and the entry's two functions later replace or free it.
 */
#include "interact/properties/property_undo.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "core/base/engine_memory.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_handle.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/undo_records.h"
#include "core/undo/undo.h"
#include "interact/properties/pages/page_exchanges.h"
#include "interact/properties/property_pages.h"
#include "interact/targets/action_buttons.h"
#include "kinds/params/parameters.h"
#include "kinds/calc/calculation_kind_data.h"
#include "kinds/iteration/iterations.h"
#include "kinds/loci/loci.h"
#include "kinds/tables/tables.h"
#include "kinds/values/calculations.h"
#include "kinds/values/measurements.h"
#include "text/editor/markup_editor.h"
#include "text/labels/auto_labels.h"
#include "text/labels/label_placement.h"
#include "text/labels/text_styles.h"
#include "text/markup/markup_node.h"

// One flat record serves all object kinds. Capture allocates it zero-filled and fills only the
// parts that fit the object, so the other parts stay zero with null pointers. The label text,
// custom name, URL and entry words are heap copies that belong to the snapshot until Restore hands
// one over or FreePropertySnapshot releases them.
struct PropertySnapshot {
  ObjectHandle object;
  int32_t hidden;
  int32_t selectable;
  // The label.
  char* labelText;  // owned, terminated
  int32_t labelOrigin;
  int32_t labelShown;
  int32_t labelFlags;
  TextStyle labelStyle;
  // A measurement's or calculation's value.
  bool hasValue;
  int32_t precision;
  int32_t nameStyle;
  MarkupNode* customName;  // owned copy for name style 2
  // A parameter.
  bool hasParameter;
  double parameterValue;
  ParameterSettings settings;
  // A locus or plot.
  bool hasLocus;
  int32_t sampleCount;
  int32_t pointsOnly;
  double rangeStart;
  double rangeEnd;
  // An action button.
  bool hasButton;
  int32_t buttonType;
  int32_t buttonId;
  int16_t options;
  int16_t secondOption;
  int32_t linkPageId;
  char* url;             // owned
  uint32_t* entryWords;  // the item list's words, owned
  uint32_t entryCount;
  // An iteration.
  ObjectHandle rule;
  int32_t depth;
  int32_t finalOnly;
  int32_t seed;
  int32_t randomPlacement;
  // A table.
  bool hasTable;
  int32_t tracksLastRow;
};

namespace {

constexpr int16_t kUndoActionChange = 28;  // "Change"

// The entry's payload: the object and the snapshot.
struct PropertyEntry {
  // The entry is copied to and from the undo payload as raw bytes, so the copy in the payload is
  // the one that owns the snapshot.
  ObjectHandle object;
  uint32_t reserved;
  PropertySnapshot* snapshot;
};

// Allocates one byte more than the text for the terminator, so an empty text still gives a
// one-byte buffer. The flag is set on failure and never cleared, which lets Capture make several
// copies and test once.
char* CopyText(std::string_view text, bool* failed) {
  char* copy = static_cast<char*>(EngineAlloc(text.size() + 1, 0));
  if (!copy) {
    *failed = true;
    return nullptr;
  }
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

/* The object's state as it is now (the iteration's and the hidden state's too); null when memory is short. */
PropertySnapshot* Capture(SketchObject* object) {
  // The zero fill matters: it leaves the has flags false and the owned pointers null, so a
  // snapshot that fails halfway can still go to FreePropertySnapshot.
  auto* s = static_cast<PropertySnapshot*>(EngineAlloc(sizeof(PropertySnapshot), kAllocZeroFill));
  if (!s) return nullptr;
  bool failed = false;
  s->object = object->handle;
  s->hidden = object->hidden;
  s->selectable = object->selectable;
  s->labelText = CopyText(LabelText(object), &failed);
  s->labelOrigin = object->label.origin;
  s->labelShown = object->label.shown;
  s->labelFlags = object->label.flags;
  s->labelStyle = object->label.style;
  if (const ValueObjectData* v = ValueDataOf(object)) {
    s->hasValue = true;
    s->precision = v->precision;
    s->nameStyle = v->nameStyle;
    // The name is copied as a tree of its own, since the object's tree may be replaced while the
    // undo entry lives on.
    if (v->nameStyle == kValueNameCustom && v->customName && CopyMarkupTree(v->customName, &s->customName) != 0) {
      failed = true;
    }
  }
  if (IsParameter(object)) {
    s->hasParameter = true;
    s->parameterValue = GetParameterValue(object);
    s->settings = CalculationDataOf(object)->settings;
  }
  if (const LocusKindData* l = object->kind == kKindLocus ? LocusData(object) : nullptr) {
    s->hasLocus = true;
    s->sampleCount = l->sampleCount;
    s->pointsOnly = l->pointsOnly;
    s->rangeStart = l->rangeStart;
    s->rangeEnd = l->rangeEnd;
  }
  if (const ActionButton* b = ButtonData(object)) {
    s->hasButton = true;
    s->buttonType = b->type;
    s->buttonId = b->buttonId;
    s->options = b->options;
    s->secondOption = b->secondOption;
    s->linkPageId = b->link.pageId;
    if (b->url) s->url = CopyText(b->url, &failed);
    s->entryCount = ListCount(object->values);
    if (s->entryCount) {
      s->entryWords = static_cast<uint32_t*>(EngineAlloc(s->entryCount * sizeof(uint32_t), 0));
      if (s->entryWords) {
        std::memcpy(s->entryWords, ListItems(object->values), s->entryCount * sizeof(uint32_t));
      } else {
        failed = true;
      }
    }
  }
  // The settings belong to the iteration's rule, which need not be the object itself, so the
  // rule's handle is kept for Restore to find it again.
  if (SketchObject* rule = IterationOfObject(object); const IterationRuleData* d = RuleData(rule)) {
    s->rule = rule->handle;
    s->depth = d->depth;
    s->finalOnly = d->finalOnly;
    s->seed = d->seed;
    s->randomPlacement = d->randomPlacement;
  }
  if (const TableKindData* t = object->kind == kKindTable ? TableDataOf(object) : nullptr) {
    s->hasTable = true;
    s->tracksLastRow = t->tracksLastRow;
  }
  if (failed) {
    FreePropertySnapshot(s);
    return nullptr;
  }
  return s;
}

// Compares raw bytes, so styles are equal only when their whole storage matches.
bool SameStyle(const TextStyle& a, const TextStyle& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A null text counts as equal to an empty one.
bool SameText(const char* a, const char* b) { return std::string_view(a ? a : "") == std::string_view(b ? b : ""); }

/* Whether two snapshots of one object hold the same state. */
bool SameState(const PropertySnapshot& a, const PropertySnapshot& b) {
  const bool common = a.hidden == b.hidden && a.selectable == b.selectable && SameText(a.labelText, b.labelText) &&
                      a.labelOrigin == b.labelOrigin && a.labelShown == b.labelShown &&
                      a.labelFlags == b.labelFlags && SameStyle(a.labelStyle, b.labelStyle);
  // The has flags need no test here: both snapshots are of one object, and a part that does not
  // apply is zero in both.
  const bool value = a.precision == b.precision && a.nameStyle == b.nameStyle;
  const bool parameter = a.parameterValue == b.parameterValue &&
                         std::memcmp(&a.settings, &b.settings, sizeof a.settings) == 0;
  const bool locus = a.sampleCount == b.sampleCount && a.pointsOnly == b.pointsOnly &&
                     a.rangeStart == b.rangeStart && a.rangeEnd == b.rangeEnd;
  // The counts are compared before the words, so memcmp reads no further than either array, and
  // with a count of 0 it is not called on the null arrays.
  const bool button = a.buttonType == b.buttonType && a.buttonId == b.buttonId && a.options == b.options &&
                      a.secondOption == b.secondOption && a.linkPageId == b.linkPageId && SameText(a.url, b.url) &&
                      a.entryCount == b.entryCount &&
                      (a.entryCount == 0 || std::memcmp(a.entryWords, b.entryWords, a.entryCount * 4) == 0);
  const bool iteration = a.depth == b.depth && a.finalOnly == b.finalOnly && a.seed == b.seed &&
                         a.randomPlacement == b.randomPlacement;
  return common && value && parameter && locus && button && iteration && a.tracksLastRow == b.tracksLastRow;
}

/* Puts the label of the snapshot back: text and origin, shown, flags and style. */
void RestoreLabel(SketchObject* o, PropertySnapshot* s) {
  LabelBlock& label = o->label;
  // The origin is written after StoreLabelText, so the snapshot's value is the one that stands,
  // and dependents are relabelled once both are in place.
  if (std::string_view(s->labelText ? s->labelText : "") != LabelText(o) || label.origin != s->labelOrigin) {
    StoreLabelText(o, s->labelText ? s->labelText : "");
    label.origin = s->labelOrigin;
    RelabelDependents(o);
  }
  if (label.shown != s->labelShown) {
    // The label is invalidated before the flag changes, while its old state still holds. If it
    // becomes shown, it is measured and placed first and then invalidated at its new position.
    InvalidateLabel(o);
    label.shown = s->labelShown;
    if (label.shown) {
      UpdateLabelSize(o);
      PlaceLabel(o);
      InvalidateLabel(o);
    }
  }
  label.flags = s->labelFlags;
  if (!SameStyle(label.style, s->labelStyle)) {
    label.style = s->labelStyle;
    ApplyTextStyleToObject(o, s->labelStyle, 0);
  }
}

/* Puts a button's record back; the snapshot's URL goes to the button. */
void RestoreButton(SketchObject* o, PropertySnapshot* s) {
  ActionButton* b = ButtonData(o);
  if (!b) return;
  b->type = s->buttonType;
  b->buttonId = s->buttonId;
  b->options = s->options;
  b->secondOption = s->secondOption;
  b->link.pageId = s->linkPageId;
  // After the swap the snapshot owns the URL the button had, and FreePropertySnapshot releases it.
  // Each string keeps exactly one owner.
  std::swap(b->url, s->url);
  if (s->entryCount != ListCount(o->values) ||
      (s->entryCount && std::memcmp(ListItems(o->values), s->entryWords, s->entryCount * 4) != 0)) {
    HandleList list = 0;
    // The new list is built before the old one is freed, so the object keeps its present list if
    // the allocation fails. A count of 0 needs no allocation and leaves the empty handle 0.
    if (s->entryCount == 0 || ListAlloc(s->entryCount, s->entryCount, &list)) {
      if (s->entryCount) std::memcpy(ListItems(list), s->entryWords, s->entryCount * sizeof(uint32_t));
      ListFree(&o->values);
      o->values = list;
    }
  }
}

/* Puts the object's state of the snapshot back; what the snapshot owns is handed over or freed later. */
void Restore(SketchObject* o, PropertySnapshot* s) {
  InvalidateObject(o);
  if (o->hidden != s->hidden) SetObjectHidden(o, s->hidden, false);
  o->selectable = s->selectable;
  if (ButtonData(o)) RestoreButton(o, s);
  RestoreLabel(o, s);
  if (ValueObjectData* v = s->hasValue ? ValueDataOf(o) : nullptr) {
    // A custom name is set again even when the style is unchanged, because the name itself may
    // differ. The exchange leaves null in the snapshot, so the tree is not freed a second time
    // with it.
    if (v->nameStyle != s->nameStyle || s->nameStyle == kValueNameCustom) {
      SetValueNameStyle(o, s->nameStyle, std::exchange(s->customName, nullptr));
    }
    if (v->precision != s->precision) {
      v->precision = s->precision;
      BuildValueText(o);
    }
  }
  if (s->hasParameter) {
    // The settings are written after the value, so whatever setting the value does to them, the
    // snapshot's settings remain.
    if (GetParameterValue(o) != s->parameterValue) SetParameterValue(o, s->parameterValue, 0);
    CalculationDataOf(o)->settings = s->settings;
  }
  if (LocusKindData* l = s->hasLocus ? LocusData(o) : nullptr) {
    l->pointsOnly = s->pointsOnly;
    if (l->sampleCount != s->sampleCount) SetLocusSampleCount(o, s->sampleCount);
    l->rangeStart = s->rangeStart;
    l->rangeEnd = s->rangeEnd;
    SketchObject* head = o;
    // The object starts as a list of one; its dependents are then gathered so that they are
    // recomputed with the restored samples and range.
    o->scratchLink = nullptr;
    CollectDependents(&head, true);
    RecomputeAndRedrawList(head, true, nullptr);
  }
  if (SketchObject* rule = ObjectFromHandle(s->rule); rule && RuleData(rule)) {
    // The options are set between a begin and an end call so the rule takes them as one batch. A
    // seed of 0 is not passed on.
    SetIterationOption(rule, kIterationBeginBatch, 0);
    SetIterationOption(rule, kIterationDepth, s->depth);
    SetIterationOption(rule, kIterationFinalOnly, s->finalOnly);
    if (s->seed) SetIterationOption(rule, kIterationSeed, s->seed);
    SetIterationOption(rule, kIterationRandomPlacement, s->randomPlacement);
    SetIterationOption(rule, kIterationEndBatch, 0);
  }
  // Both sides are reduced to true or false first, so two different nonzero values do not count as
  // a change.
  if (s->hasTable && TableDataOf(o) && (TableDataOf(o)->tracksLastRow != 0) != (s->tracksLastRow != 0)) {
    SetTableTracksLastRow(o, s->tracksLastRow != 0);
  }
  // The face is laid out only now, when the button's type and label are both back.
  if (o->kind == kKindActionButton) LayoutButtonFace(o);
  RecomputeAndRedraw(o);
}

// The length is in bytes. The payload is an array of 32-bit words, so the entry is copied out
// rather than read in place, where its pointer might be misaligned.
bool ReadEntry(const uint32_t* payload, uint32_t length, PropertyEntry* entry) {
  if (length < sizeof(PropertyEntry)) return false;
  std::memcpy(entry, payload, sizeof *entry);
  return true;
}

/*
** Undoing or redoing the step: the object's state now becomes the entry's
** snapshot and the snapshot's state the object's. Nothing changes when the
** state cannot be taken.
*/
ResultCode SwapPropertiesUndo(int32_t, uint32_t* payload, uint32_t length, uint32_t*, uint32_t) {
  PropertyEntry entry;
  if (!ReadEntry(payload, length, &entry) || !entry.snapshot) return kResultDamaged;
  SketchObject* o = ObjectFromHandle(entry.object);
  if (!o || IsNotLinked(o)) return kResultDataMissing;
  // The present state must be captured before Restore overwrites it. Say precision went from 2 to
  // 3: the entry holds 2, undo sets the object to 2 and stores 3, and redo swaps them back.
  PropertySnapshot* now = Capture(o);
  if (!now) return kResultOutOfMemory;
  Restore(o, entry.snapshot);
  FreePropertySnapshot(entry.snapshot);
  entry.snapshot = now;
  // Without this write the payload would still point to the snapshot just freed.
  std::memcpy(payload, &entry, sizeof entry);
  return kResultOk;
}

void FreePropertiesUndo(uint32_t* payload, uint32_t length) {
  PropertyEntry entry;
  if (!ReadEntry(payload, length, &entry)) return;
  FreePropertySnapshot(entry.snapshot);
  // The null goes back into the payload, so a second call frees nothing and a later swap reports
  // damage.
  entry.snapshot = nullptr;
  std::memcpy(payload, &entry, sizeof entry);
}

constexpr UndoEntryOps kPropertiesOps = {SwapPropertiesUndo, FreePropertiesUndo};

}  // namespace

// Call this before the change is applied. Values held by the loaded pages replace the captured
// ones: if the page was loaded with hidden 0 and the object is now at 1, the snapshot says 0 and
// the difference is recorded. The caller owns the result until it is passed to
// RecordPropertyChange.
PropertySnapshot* TakePropertySnapshot(SketchObject* object, PropertyPageSet* set) {
  if (!object) return nullptr;
  PropertySnapshot* s = Capture(object);
  if (!s) return nullptr;
  if (const FieldRecord* page = set ? set->pages[kPageObject] : nullptr) {
    s->hidden = page[kObjectItemHiddenAtLoad].value.integer;
  }
  if (const auto* it = static_cast<const IterationPageModel*>(PropertyPageModel(set, kPageIteration)); it && it->rule) {
    s->depth = it->depth;
    s->finalOnly = it->finalOnly;
    s->seed = it->seed;
    s->randomPlacement = it->randomPlacement;
  }
  return s;
}

// Takes over the snapshot: it is freed when the object is gone, nothing differs or no record can
// be made, and otherwise belongs to the entry. A null snapshot counts as nothing to record.
ResultCode RecordPropertyChange(PropertySnapshot* snapshot) {
  if (!snapshot) return kResultOk;
  SketchObject* o = ObjectFromHandle(snapshot->object);
  PropertySnapshot* now = o && !IsNotLinked(o) ? Capture(o) : nullptr;
  // If the present state cannot be captured, this is false and the step is recorded without a
  // comparison.
  const bool same = now && SameState(*snapshot, *now);
  FreePropertySnapshot(now);
  if (!o || same) {
    FreePropertySnapshot(snapshot);
    return kResultOk;
  }
  // Clears any leftover link, so the type word is worked out from this object alone.
  o->scratchLink = nullptr;
  const UndoSpec spec{kUndoActionChange, CommonTypeWord(o, &SketchObject::scratchLink), 0, nullptr};
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&spec, 1, sizeof(PropertyEntry), &cursor);
  if (!record) {
    FreePropertySnapshot(snapshot);
    return kResultOutOfMemory;
  }
  AppendUndoWord(&cursor, kUndoEntryPropertyChange, sizeof(PropertyEntry));
  const PropertyEntry entry{o->handle, 0, snapshot};
  std::memcpy(cursor, &entry, sizeof entry);
  cursor += UndoPayloadWords(sizeof(PropertyEntry));
  return PushUndoRecord(record, false);
}

// Accepts null and half-filled snapshots. The owned parts go first, because their pointers are
// lost with the struct.
void FreePropertySnapshot(PropertySnapshot* s) {
  if (!s) return;
  EngineFree(s->labelText);
  EngineFree(s->url);
  EngineFree(s->entryWords);
  FreeMarkupNode(s->customName);
  EngineFree(s);
}

// Must run before an entry of this kind is undone, redone or freed, since it ties the kind to its
// two functions.
void InstallPropertyUndo() { RegisterUndoEntryOps(kUndoEntryPropertyChange, &kPropertiesOps); }
