// The Iterate command: starting over the selection with its refusals, the
// candidates of flagged set 25, the mapping of pre-images to first images
// with its preview, adding and removing maps, the dialog's fields and
// commands, and picking first images in the sketch. The grid's layout,
// painting and hit test are kinds/iteration/mapping_grid.cpp.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/random_numbers.h"
#include "core/base/string_lists.h"
#include "core/base/work_array.h"
#include "core/commands/command_table.h"
#include "core/model/construction_codes.h"
#include "core/model/layer_hooks.h"
#include "core/model/marks.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/prefs/prefs.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_dialogs.h"
#include "kinds/data/kind_access.h"
#include "kinds/iteration/iterate_command.h"
#include "kinds/iteration/iteration_internal.h"
#include "kinds/iteration/iterations.h"

namespace {

constexpr int32_t kTypePoint = 4, kTypeValue = 28;
constexpr int kStatusList = 17;
constexpr int32_t kDialogFlag = 1;
constexpr uint8_t kDragNeverPasses = 7;
// Handle lists are indexed with uint16_t throughout, and 60000 stays below 65535. The count covers
// the pre-images plus k first images per map: with 100 pre-images, 599 maps fill it exactly, as
// 100 * (599 + 1) = 60000.
constexpr uint32_t kMostMappedParents = 60000;  // pre-images and first images a rule may list

// Status texts (string list 17).
enum IterateStatusItem : int32_t {
  kStatusIterations = 54,     // "Number of iterations: %i."
  kStatusImagePoints = 55,
  kStatusImageValues = 56,
  kStatusNoMemory = 57,
  kStatusNoNewImages = 58,
  kStatusFixedDepth = 59,
};

// Alerts of the message table.
enum IterateAlert : ResultCode {
  kAlertMissingPoints = 144,
  kAlertMissingValues = 145,
  kAlertMissingBoth = 146,
  kAlertConflict = 147,
};

// The command has a single static state and field array, so one run at a time is possible;
// g_running guards both. The fields hold pointers into the state (the state itself and its status
// buffer), so the two are set up and cleared together.
IterateCommandState g_state = {};
FieldRecord g_fields[kIterateFieldCount] = {};
bool g_running = false;

// --- The state ------------------------------------------------------------------------

bool IsPoint(const SketchObject* o) { return o && TypeIsA(o->type, kTypePoint); }
bool IsValue(const SketchObject* o) { return o && TypeIsA(o->type, kTypeValue); }

int32_t DepthOf(const FieldRecord* fields) { return fields[kIterateFieldDepth].value.integer; }

bool Enabled(const FieldRecord& f) { return (f.flags & kFieldEnabled) != 0; }
// Overwrites all the flags, so a field passed here becomes visible as well. The depth field is
// hidden with flags 0 and must therefore not go through this function.
void SetEnabled(FieldRecord* f, bool enabled) { f->flags = kFieldVisible | (enabled ? kFieldEnabled : 0); }

void SetStatus(IterateCommandState* s, std::string_view text) {
  // At most 255 bytes are kept, which leaves room for the terminator in the 256-byte buffer.
  const size_t n = std::min(text.size(), sizeof s->status - 1);
  std::memcpy(s->status, text.data(), n);
  s->status[n] = '\0';
  s->statusChanged = 1;
}

void SetStatusItem(IterateCommandState* s, int32_t item) { SetStatus(s, ListString(kStatusList, item)); }

/* Item 54 with the number of iterations for its "%i". */
void SetIterationsStatus(IterateCommandState* s, int32_t depth) {
  std::string text(ListString(kStatusList, kStatusIterations));
  const size_t at = text.find("%i");
  // A list text without "%i" is shown as it stands.
  if (at != std::string::npos) text.replace(at, 2, std::to_string(depth));
  SetStatus(s, text);
}

/* The first images of a map, with each unassigned cell standing for its pre-image. */
SketchObject* AssignedOrPreImage(const IterateCommandState& s, int32_t map, int32_t row) {
  SketchObject* image = MapImageOf(s, map, row);
  return image ? image : PreImageOf(s, row);
}

/* Whether the last map has an image other than its pre-image. */
bool LastMapMapsSomething(const IterateCommandState& s) {
  // Looks at the newest map alone, since mapCount is also its 1-based number. An unassigned cell
  // and a cell holding its own pre-image both count as mapping nothing. Add Map depends on this,
  // so a further map is not offered while the newest is still without effect.
  for (int32_t r = 0; r < s.preImageCount; ++r) {
    SketchObject* image = MapImageOf(s, s.mapCount, r);
    if (image && image != PreImageOf(s, r)) return true;
  }
  return false;
}

bool AppendMap(IterateCommandState* s) {
  if (s->mapCount == s->mapCapacity) {
    // Capacity grows 0, 2, 6, 14 and so on, capped at 65535. At the cap, grown no longer exceeds
    // mapCount and the append fails, leaving the maps as they were.
    const uint16_t grown = static_cast<uint16_t>(std::min<uint32_t>(s->mapCapacity * 2u + 2u, UINT16_MAX));
    if (grown <= s->mapCount || !EngineReallocT(&s->maps, grown * sizeof(HandleList), false)) return false;
    s->mapCapacity = grown;
  }
  HandleList list = 0;
  if (!ListAlloc(s->preImageCount, s->preImageCount, &list)) return false;
  // A zero handle marks an unassigned cell, so a new map starts out equal to the pre-images.
  std::fill_n(ListItems(list), s->preImageCount, 0u);
  s->maps[s->mapCount++] = list;
  return true;
}

// Takes a 1-based map number; numbers outside the range are ignored. Later maps move down by one,
// so a map number held elsewhere may name another map afterwards. The capacity stays, and the next
// append reuses the slot.
void RemoveMap(IterateCommandState* s, int32_t map) {
  if (map < 1 || map > s->mapCount) return;
  ListFree(&s->maps[map - 1]);
  std::copy(s->maps + map, s->maps + s->mapCount, s->maps + map - 1);
  --s->mapCount;
}

bool AllocateCells(IterateCommandState* s) {
  // One row of cells per pre-image plus two more, with eight columns each: 3 pre-images need 5 * 8
  // = 40 cells. The columns are fixed at the maximum, so adding maps needs no reallocation. Zero
  // fill leaves each cell's valid field at 0.
  const size_t cells = (size_t{s->preImageCount} + 2) * kMappingCellColumns;
  s->cells = static_cast<MappingCell*>(EngineAlloc(cells * sizeof(MappingCell), kAllocZeroFill));
  return s->cells != nullptr;
}

// Releases what the state owns, including a half-built one. A preview iteration is not deleted
// here: the pointer is just forgotten, so the caller must have deleted the preview before.
void FreeState(IterateCommandState* s) {
  for (uint16_t j = 0; j < s->mapCount; ++j) ListFree(&s->maps[j]);
  EngineFree(s->maps);
  EngineFree(s->cells);
  ListFree(&s->preImages);
  *s = {};
}

/* The selection's kind: only points, no points, or both. */
uint16_t SelectionKindOf(SketchObject* const* objects, size_t count) {
  bool points = false, others = false;
  // Anything that is not a point sets the second flag, and an empty list yields kIterateNoPoints.
  // BeginIterateCommand calls this with a list that is not empty.
  for (size_t i = 0; i < count; ++i) (IsPoint(objects[i]) ? points : others) = true;
  return points && others ? kIteratePointsAndOthers : points ? kIterateOnlyPoints : kIterateNoPoints;
}

void SetUpFields(IterateCommandState* s) {
  FieldRecord* f = g_fields;
  for (int32_t i = 0; i < kIterateFieldCount; ++i) f[i] = {kFieldButton, kFieldVisible | kFieldEnabled, {}, 1, 0};
  f[kIterateFieldState] = {kFieldCustom, kFieldVisible | kFieldEnabled, {}, 0, 0};
  f[kIterateFieldState].value.pointer = s;
  f[kIterateFieldOk].type = kFieldShowOnly;
  // The depth runs from 1 to the preference's sample limit. The limit is raised to at least 1, so
  // that the range cannot turn out empty.
  f[kIterateFieldDepth] = {kFieldInteger, kFieldVisible | kFieldEnabled, {}, std::max(g_prefs.maxIterationSamples, 1), 1};
  f[kIterateFieldDepth].value.integer = kDefaultIterationDepth;
  // With a value supplying the depth, the number field is neither visible nor enabled, though it
  // still holds the default.
  if (s->depthValue) f[kIterateFieldDepth].flags = 0;
  f[kIterateFieldStatus] = {kFieldText, kFieldVisible | kFieldEnabled, {}, kIterateStatusBytes, 0};
  f[kIterateFieldStatus].value.text = s->status;
}

/*
** Flagged set 25: the pre-images, then every object with a parent in the
** set through a slot whose drag rule (translate) is not 7. Whether the
** dependents hold defined, shown points and values.
*/
void CollectCandidates(const IterateCommandState& s, bool* points, bool* values) {
  *points = *values = false;
  ClearMarks(kSetIteration);
  for (int32_t r = 0; r < s.preImageCount; ++r) MarkObject(kSetIteration, PreImageOf(s, r), 0);
  Sketch* page = CurrentPage();
  // A single pass is enough for chains as long as parents stand before their children in page
  // order: when B depends on pre-image A and C on B, B is already marked by the time C is
  // examined. A child placed before its parent would be missed.
  for (SketchObject* o = page->firstObject; o && !IsNotLinked(o); o = o->orderNext) {
    if (ObjectInMarkSet(kSetIteration, o)) continue;
    const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
    const uint32_t n = ListCount(o->parents);
    bool joins = false;
    for (uint32_t i = 0; row && i < n && !joins; ++i) {
      SketchObject* p = ParentAt(o, static_cast<uint16_t>(i));
      // Parents beyond the last drag slot share that slot's rule. An object whose construction
      // code has no row joins nothing, because the loop condition then fails at once.
      const uint32_t slot = std::min<uint32_t>(i, kDragSlots - 1);
      joins = p && ObjectInMarkSet(kSetIteration, p) && row->dragRules[kDragTranslate][slot] != kDragNeverPasses;
    }
    if (!joins) continue;
    MarkObject(kSetIteration, o, 0);
    // Hidden and undefined dependents stay in the set, so objects built on them can still join.
    // They just do not count as available first images.
    if (o->defined && o->hidden == kShown) {
      if (IsPoint(o)) *points = true;
      if (IsValue(o)) *values = true;
    }
  }
}

/* The alert when the dependents offer no first images of the kind the pre-images need; 0 when they do. */
ResultCode MissingImagesAlert(uint16_t kind, bool points, bool values) {
  // The order of the tests matters for a mixed selection. Without values, the answer is 145 if
  // points exist and 146 if they do not; with values but no points, it falls through to the last
  // test and gives 144.
  if (kind == kIterateNoPoints && !values) return kAlertMissingValues;
  if (kind == kIteratePointsAndOthers && !values) return points ? kAlertMissingValues : kAlertMissingBoth;
  if (!points && (kind == kIterateOnlyPoints || kind == kIteratePointsAndOthers)) return kAlertMissingPoints;
  return 0;
}

/* Moves the current cell as command 15 (next) or 16 (previous) does. */
void StepCell(IterateCommandState* s, bool forward) {
  const int32_t k = s->preImageCount;
  if (k == 0 || s->mapCount == 0) return;
  // Stepping is confined to the newest four maps. With 6 maps, lowest is 6 - 4 + 1 = 3, so the
  // cycle runs over maps 3 to 6.
  const int32_t lowest = s->mapCount > kMappingShownMaps ? s->mapCount - kMappingShownMaps + 1 : 1;
  auto cycle = [&](int32_t map) { return map < lowest ? s->mapCount : map > s->mapCount ? lowest : map; };
  if (forward) {
    // Forward runs down the rows and then to the next older map, which the grid shows one column
    // to the right. With 6 maps, leaving the last row of map 3 gives 2, which is below lowest and
    // wraps to map 6. Backward mirrors this.
    if (++s->currentRow >= k) {
      s->currentRow = 0;
      s->currentMap = cycle(s->currentMap - 1);
    }
  } else if (--s->currentRow < 0) {
    s->currentRow = k - 1;
    s->currentMap = cycle(s->currentMap + 1);
  }
  s->currentCell = 1;
}

}  // namespace

// --- Shared inside the iteration room ----------------------------------------------------

IterateCommandState* StateOf(void* fields) {
  // The dialog callbacks receive just the field array as an untyped pointer; the state is reached
  // through field 0. The argument must therefore be the start of the array, not some other record
  // in it.
  auto* f = static_cast<FieldRecord*>(fields);
  return f ? static_cast<IterateCommandState*>(f[kIterateFieldState].value.pointer) : nullptr;
}

// Null stands for a row out of range and for a pre-image that is no longer linked, so callers have
// to test the result even for a valid row.
SketchObject* PreImageOf(const IterateCommandState& s, int32_t row) {
  if (row < 0 || row >= s.preImageCount) return nullptr;
  SketchObject* o = ObjectAt(s.preImages, static_cast<uint16_t>(row));
  return o && !IsNotLinked(o) ? o : nullptr;
}

// The map number is 1-based, the row 0-based. An unassigned cell and an image that is no longer
// linked both give null, so AssignedOrPreImage falls back to the pre-image in either case.
SketchObject* MapImageOf(const IterateCommandState& s, int32_t map, int32_t row) {
  if (map < 1 || map > s.mapCount || row < 0 || row >= s.preImageCount) return nullptr;
  SketchObject* o = ObjectAt(s.maps[map - 1], static_cast<uint16_t>(row));
  return o && !IsNotLinked(o) ? o : nullptr;
}

// Makes the sketch show which pre-image is waiting for its image. The selection is left alone when
// that pre-image is gone.
void SelectCurrentPreImage(const IterateCommandState& s) {
  SketchObject* p = PreImageOf(s, s.currentRow);
  if (!p) return;
  DeselectAll();
  SelectObject(p);
}

// --- The command ----------------------------------------------------------------------

bool BeginIterateCommand(uint32_t parameter) {
  Sketch* page = CurrentPage();
  // Tested before the state is cleared, since clearing it during a run would lose the lists and
  // the preview of the open dialog.
  if (!page || g_running) return false;
  IterateCommandState* s = &g_state;
  *s = {};
  if (parameter != 0 && page->selectionHead && IsValue(page->selectionHead)) {
    s->depthValue = page->selectionHead;
    // Taken out of the selection, so the depth value does not become a pre-image as well.
    DeselectObject(s->depthValue);
  }
  // The pre-images: the selected points and values that depend on no other selected one.
  for (SketchObject* o = page->selectionHead; o && !IsNotLinked(o);) {
    // The link is read first, because deselecting an object takes it out of the chain being
    // walked.
    SketchObject* next = o->selectionLink;
    if (!IsPoint(o) && !IsValue(o)) DeselectObject(o);
    o = next;
  }
  bool conflict = false;
  SketchObject* chain = nullptr;
  // Each conflict drops one dependent object and starts again with a fresh snapshot, so the
  // selection shrinks until no selected object depends on another. If A, B and C are selected and
  // C depends on A, C is dropped and the next round examines A and B.
  for (;;) {
    uint32_t count = 0;
    HandleList selection = 0;
    if (!SnapshotSelection(&count, &selection, 0)) return false;
    WorkArray<SketchObject*, 16> objects;
    bool listed = true;
    for (uint32_t i = 0; listed && i < count; ++i) listed = objects.Push(ObjectAt(selection, static_cast<uint16_t>(i)));
    ListFree(&selection);
    if (!listed || count == 0) return false;
    SketchObject* dependent = nullptr;
    const IterationChainResult r = FindIterationChain(objects.Data(), count, &chain, &dependent);
    if (r == kChainConflict) {
      DeselectObject(dependent);
      conflict = true;
      continue;
    }
    if (r == kChainEmpty) {
      // Nothing depends on the selection, so there is no object that could serve as a first image.
      // The alert names the kind that is lacking.
      const uint16_t kind = SelectionKindOf(objects.Data(), count);
      ShowEngineAlert(kind == kIteratePointsAndOthers ? kAlertMissingBoth
                      : kind == kIterateOnlyPoints  ? kAlertMissingPoints
                                                    : kAlertMissingValues);
      return false;
    }
    s->selectionKind = SelectionKindOf(objects.Data(), count);
    // Twice the count is the pre-images plus one full map, the smallest useful mapping. This
    // allows up to 30000 pre-images, so the narrowing to uint16_t below loses nothing. This second
    // snapshot belongs to the state, unlike the temporary one above.
    if (count * 2u > kMostMappedParents || !SnapshotSelection(&count, &s->preImages, 0)) return false;
    s->preImageCount = static_cast<uint16_t>(count);
    break;
  }
  s->currentMap = 1;
  s->currentRow = 0;
  s->currentCell = 1;
  s->columns = 3;
  // Remembered once, so that each rebuild can start from the same random numbers.
  s->seed = GetRandomSeed();
  if (!AppendMap(s) || !AllocateCells(s)) {
    FreeState(s);
    return false;
  }
  // Set after the last step that can fail. Until then EndIterateCommand would do nothing, so the
  // failure path above frees the state itself.
  g_running = true;
  SetUpFields(s);
  SelectCurrentPreImage(*s);
  // Shown last, when the state is complete and the first pre-image is selected.
  if (conflict) ShowEngineAlert(kAlertConflict);
  return true;
}

FieldRecord* IterateCommandFields() { return g_running ? g_fields : nullptr; }

void EndIterateCommand() {
  if (!g_running) return;
  FreeState(&g_state);
  // The records point into the state that was just freed, so they are cleared with it.
  for (FieldRecord& f : g_fields) f = {};
  g_running = false;
}

int32_t IterateCommand(uint32_t parameter) {
  if (!BeginIterateCommand(parameter)) return 0;
  IterateCommandState* s = &g_state;
  FieldRecord* fields = g_fields;
  bool points = false, values = false;
  // The marks must survive until the dialog closes, because IterateAcceptPick tests each clicked
  // object against them. Both the refusal below and the normal end clear them.
  CollectCandidates(*s, &points, &values);
  if (const ResultCode alert = MissingImagesAlert(s->selectionKind, points, values)) {
    ClearMarks(kSetIteration);
    ShowEngineAlert(alert);
    EndIterateCommand();
    return 0;
  }
  SetStatusItem(s, s->selectionKind);
  // No preview exists yet, so this disables OK and Add Map before the dialog first appears.
  UpdateIterateDialogStates(fields);
  layers::BeginDialogPick(IterateAcceptPick, IteratePicked, IterateRefusedPick, fields);
  const int32_t ok = RunModalDialog(kDialogIterate, fields, IterateFieldChanged, kIterateHelpTopic, kDialogFlag);
  layers::EndDialogPick();
  ClearMarks(kSetIteration);
  SketchObject* rule = nullptr;
  if (ok) {
    // The iteration is built anew from the mapping instead of keeping the preview, which the build
    // deletes first. On success the shown, defined results become the selection, apart from the
    // iterated table.
    rule = BuildIterationFromMapping(fields, false);
    DeselectAll();
    for (uint32_t item : ListSpan(rule ? rule->children : 0)) {
      SketchObject* c = ObjectFromHandle(item);
      if (c && c->defined && c->hidden == kShown && c->constructionCode != kCodeIteratedTable) SelectObject(c);
    }
  } else {
    // On cancel the preview is removed and the pre-images are selected again. Objects dropped
    // because of a conflict and the depth value stay deselected.
    DeleteIteration(s->previewRule);
    s->previewRule = nullptr;
    DeselectAll();
    for (int32_t r = 0; r < s->preImageCount; ++r) {
      SketchObject* p = PreImageOf(*s, r);
      if (p && p->defined && p->hidden == kShown) SelectObject(p);
    }
  }
  EndIterateCommand();
  // Accepting the dialog is not enough: when the final build gives no rule, the answer is 0.
  return rule ? 1 : 0;
}

SketchObject* BuildIterationFromMapping(FieldRecord* fields, bool preview) {
  IterateCommandState* s = StateOf(fields);
  if (!s) return nullptr;
  // The old preview goes before the new mapping is read, and its pointer is cleared at once, so no
  // early outcome below leaves it pointing at a deleted rule.
  DeleteIteration(s->previewRule);
  s->previewRule = nullptr;
  const int32_t k = s->preImageCount;
  // The pre-images, then each map that maps something new.
  HandleList mapping = 0;
  bool ok = true;
  for (int32_t r = 0; ok && r < k; ++r) ok = ListAppendObject(&mapping, PreImageOf(*s, r));
  uint16_t kept = 0;
  for (int32_t j = 1; ok && j <= s->mapCount; ++j) {
    bool same = true;  // as the pre-images
    // The list is laid out in blocks of k: block 0 the pre-images, block n the nth kept map, so
    // row r of kept map n is at n * k + r. Take pre-images A, B, map 1 with A to C and B
    // unassigned, map 2 with A to C and B to B. Map 1 gives A B C B; map 2 then equals block 1, is
    // left out, and kept stays 1.
    for (int32_t r = 0; r < k; ++r) same &= AssignedOrPreImage(*s, j, r) == PreImageOf(*s, r);
    for (uint16_t earlier = 1; !same && earlier <= kept; ++earlier) {
      bool equal = true;
      for (int32_t r = 0; r < k; ++r) {
        equal &= AssignedOrPreImage(*s, j, r) == ObjectAt(mapping, static_cast<uint16_t>(earlier * k + r));
      }
      same = equal;
    }
    if (same) continue;
    for (int32_t r = 0; ok && r < k; ++r) ok = ListAppendObject(&mapping, AssignedOrPreImage(*s, j, r));
    ++kept;
  }
  SketchObject* rule = nullptr;
  if (!ok) {
    SetStatusItem(s, kStatusNoMemory);
  } else if (kept == 0) {
    SetStatusItem(s, kStatusNoNewImages);
    s->otherImages = s->pointImages = s->tabulable = 0;
  } else {
    // Going back to the stored seed makes the build draw the same random numbers each time, so the
    // final iteration matches the preview for an unchanged mapping and settings.
    SetRandomSeed(s->seed);
    IterationSpec spec{};
    spec.mapping = mapping;
    spec.preImages = static_cast<uint16_t>(k);
    spec.maps = kept;
    spec.depthValue = s->depthValue;
    spec.depth = DepthOf(fields);
    spec.finalOnly = fields[kIterateFieldFinalOnly].value.integer;
    spec.leavePoints = fields[kIterateFieldLeavePoints].value.integer;
    spec.makeTable = fields[kIterateFieldTable].value.integer;
    spec.randomPlacement = fields[kIterateFieldRandom].value.integer;
    spec.preview = preview;
    IterationOffer offer{};
    rule = CreateIteration(spec, &offer);
    // The offer is copied even when no rule came out, since UpdateIterateDialogStates derives the
    // enabled state of the point and table choices from it.
    s->otherImages = offer.otherImages;
    s->pointImages = offer.pointImages;
    s->tabulable = offer.tabulable;
    if (!rule) {
      SetStatusItem(s, kStatusNoNewImages);
    } else {
      const IterationRuleData* d = RuleData(rule);
      // A rule may come out shallower than asked. If 10 iterations were requested and the rule has
      // 7, the field is set to 7 and the status gives the memory text. With a depth value the
      // field does not count, so there is nothing to compare.
      if (!s->depthValue && d->depth < DepthOf(fields)) {
        fields[kIterateFieldDepth].value.integer = d->depth;
        SetStatusItem(s, kStatusNoMemory);
      } else {
        SetIterationsStatus(s, d->depth);
      }
    }
  }
  ListFree(&mapping);
  // A final rule is not recorded; otherwise the next build would delete it as an old preview.
  if (preview) s->previewRule = rule;
  return rule;
}

void UpdateIterateDialogStates(FieldRecord* fields) {
  IterateCommandState* s = StateOf(fields);
  if (!s) return;
  const bool ok = s->previewRule != nullptr;
  const bool wasOk = Enabled(fields[kIterateFieldOk]);
  SetEnabled(&fields[kIterateFieldOk], ok);
  // The iteration count is written just when OK turns from disabled to enabled. Doing it on each
  // refresh would overwrite messages such as the memory or fixed-depth text.
  if (ok && !wasOk) SetIterationsStatus(s, RuleData(s->previewRule)->depth);
  // Counts the pre-images, the existing maps and the one to be added, hence mapCount + 2.
  SetEnabled(&fields[kIterateFieldAddMap], LastMapMapsSomething(*s) &&
                                               uint32_t{s->preImageCount} * (s->mapCount + 2u) <= kMostMappedParents);
  SetEnabled(&fields[kIterateFieldRemoveMap], s->mapCount > 1);
  SetEnabled(&fields[kIterateFieldRandom], ok && RuleHasPathPoints(s->previewRule));
  // Leaving out the points is a real choice when the construction yields both point images and
  // others.
  SetEnabled(&fields[kIterateFieldLeavePoints], s->pointImages && s->otherImages);
  SetEnabled(&fields[kIterateFieldTable], s->tabulable != 0);
}

int IterateFieldChanged(void* data) {
  auto* fields = static_cast<FieldRecord*>(data);
  IterateCommandState* s = StateOf(fields);
  if (!s) return 0;
  FieldRecord& depth = fields[kIterateFieldDepth];
  const int32_t most = std::max(g_prefs.maxIterationSamples, 1);
  // The add and remove fields act as one-shot requests: the value is reset at once, so a later
  // field change does not repeat the action.
  if (fields[kIterateFieldAddMap].value.integer) {
    fields[kIterateFieldAddMap].value.integer = 0;
    SetIterationsStatus(s, depth.value.integer);
    if (AppendMap(s)) {
      s->currentMap = s->mapCount;
      s->currentRow = 0;
      s->currentCell = 1;
      // Several maps multiply the number of images with each iteration, so the second map brings a
      // lower depth limit and cuts a larger depth back to the default. Further maps leave these
      // settings alone.
      if (s->mapCount == 2) {
        if (Enabled(fields[kIterateFieldLeavePoints])) fields[kIterateFieldLeavePoints].value.integer = 1;
        depth.max = kMaxDepthWithSeveralMaps;
        if (depth.value.integer > kDefaultIterationDepth) depth.value.integer = kDefaultIterationDepth;
      }
    }
    SelectCurrentPreImage(*s);
    InvalidateMappingCells(s);
  }
  if (fields[kIterateFieldRemoveMap].value.integer) {
    fields[kIterateFieldRemoveMap].value.integer = 0;
    if (s->mapCount > 1) {
      // Removing the last of 3 maps moves the current one to 2. Removing map 1 keeps the number 1,
      // which now names the former map 2.
      const bool wasLast = s->currentMap >= s->mapCount;
      RemoveMap(s, s->currentMap);
      s->currentRow = 0;
      if (wasLast) s->currentMap = s->mapCount;
      if (s->mapCount == 1) {
        fields[kIterateFieldLeavePoints].value.integer = 0;
        // Back to one map, the preference's limit applies again; a depth cut earlier is not
        // restored.
        depth.max = most;
      }
    }
    SetStatus(s, "");
    InvalidateMappingCells(s);
  }
  s->columns = std::min(s->mapCount + 2, kMappingGridColumns);
  // Both bounds are raised to at least 1 before clamping, whatever the dialog wrote into the
  // field.
  depth.value.integer = std::clamp(depth.value.integer, std::max(depth.min, 1), std::max(depth.max, 1));
  // The flag holds for one field change. Commands that just move the current cell set it, because
  // the mapping is unchanged and a rebuild would be wasted.
  if (s->suppressPreview) {
    s->suppressPreview = 0;
  } else {
    BuildIterationFromMapping(fields, true);
  }
  UpdateIterateDialogStates(fields);
  return 1;
}

int32_t IterateDialogCommand(FieldRecord* fields, int32_t command) {
  IterateCommandState* s = StateOf(fields);
  if (!s || command < 0 || command >= kIterateDialogCommandCount) return 0;
  // Refuses to change a disabled field, and the command then answers 0.
  auto set = [&](int32_t field, int32_t value) {
    if (!Enabled(fields[field])) return false;
    fields[field].value.integer = value;
    return true;
  };
  const int32_t k = s->preImageCount;
  const int32_t lowest = s->mapCount > kMappingShownMaps ? s->mapCount - kMappingShownMaps + 1 : 1;
  bool acted = true;
  switch (command) {
    case kIterateAddMap: acted = set(kIterateFieldAddMap, 1); break;
    case kIterateRemoveMap: acted = set(kIterateFieldRemoveMap, 1); break;
    case kIterateAllImages: acted = set(kIterateFieldLeavePoints, 0); break;
    case kIterateNoPointImages: acted = set(kIterateFieldLeavePoints, 1); break;
    case kIterateToggleTable:
      // When the table choice is disabled, the toggle clears it instead, and the command still
      // counts as having acted.
      if (!set(kIterateFieldTable, !fields[kIterateFieldTable].value.integer)) {
        fields[kIterateFieldTable].value.integer = 0;
      }
      break;
    case kIterateSamePositions: acted = set(kIterateFieldRandom, 0); break;
    case kIterateRandomPositions: {
      const bool already = fields[kIterateFieldRandom].value.integer != 0;
      acted = set(kIterateFieldRandom, 1);
      // Choosing random positions a second time draws a new seed, so the next build places the
      // points differently.
      if (acted && already) s->seed = GetRandomSeed();
      break;
    }
    case kIterateMoreIterations:
    case kIterateFewerIterations: {
      if (s->depthValue) {
        SetStatusItem(s, kStatusFixedDepth);
        // Without this the rebuild would replace the message just set with the iteration count.
        s->suppressPreview = 1;
        break;
      }
      FieldRecord& depth = fields[kIterateFieldDepth];
      const int32_t step = command == kIterateMoreIterations ? 1 : -1;
      depth.value.integer = std::clamp(depth.value.integer + step, depth.min, std::max(depth.min, depth.max));
      break;
    }
    case kIterateFullOrbit: acted = set(kIterateFieldFinalOnly, 0); break;
    case kIterateFinalOnly: acted = set(kIterateFieldFinalOnly, 1); break;
    case kIteratePreviousRow:
    case kIterateNextRow:
      // Adding k - 1 steps back without going negative: with 3 rows, from row 0, (0 + 2) % 3 = 2.
      if (k > 0) s->currentRow = (s->currentRow + (command == kIterateNextRow ? 1 : k - 1)) % k;
      s->currentCell = 1;
      s->suppressPreview = 1;
      break;
    case kIterateNextMap:
    case kIteratePreviousMap: {
      int32_t map = s->currentMap + (command == kIterateNextMap ? 1 : -1);
      // Wraps at both ends of the newest four maps, as StepCell does. With 6 maps, next from 6
      // goes to 3 and previous from 3 goes to 6.
      if (map > s->mapCount) map = lowest;
      if (map < lowest) map = s->mapCount;
      s->currentMap = map;
      s->currentCell = 1;
      s->suppressPreview = 1;
      break;
    }
    case kIterateNextCell:
    case kIteratePreviousCell:
      StepCell(s, command == kIterateNextCell);
      s->suppressPreview = 1;
      break;
    case kIterateClearCell:
      if (s->currentCell && s->currentMap >= 1 && s->currentMap <= s->mapCount && s->currentRow < k) {
        // The cell stands for its pre-image again. The preview is not suppressed, so the next
        // field change rebuilds it.
        ListItems(s->maps[s->currentMap - 1])[s->currentRow] = 0;
        InvalidateMappingCell(s, s->currentMap, s->currentRow);
      }
      break;
    default:
      break;
  }
  SelectCurrentPreImage(*s);
  return acted ? 1 : 0;
}

// --- Picking ------------------------------------------------------------------------------

int IterateAcceptPick(SketchObject* object, void* data) {
  const IterateCommandState* s = StateOf(data);
  // A first image must belong to the set CollectCandidates marked and match the pre-image's kind,
  // point for point or value for value. Without a current cell no pick is accepted.
  if (!s || !s->currentCell || !object || !ObjectInMarkSet(kSetIteration, object)) return 0;
  const SketchObject* pre = PreImageOf(*s, s->currentRow);
  if (!pre) return 0;
  return IsPoint(pre) ? IsPoint(object) : IsValue(object);
}

void IteratePicked(SketchObject* object, void* data, void** result) {
  if (result) *result = nullptr;
  auto* fields = static_cast<FieldRecord*>(data);
  IterateCommandState* s = StateOf(fields);
  if (!s || !IterateAcceptPick(object, data)) return;
  const int32_t map = s->currentMap;
  if (map < 1 || map > s->mapCount) return;
  // An object is the image of one pre-image of a map: taken from any other row.
  for (int32_t r = 0; r < s->preImageCount; ++r) {
    if (r != s->currentRow && MapImageOf(*s, map, r) == object) {
      // The emptied row falls back to its pre-image. If C was the image of row 0 and is now picked
      // for row 1, row 0 maps to itself again.
      ListItems(s->maps[map - 1])[r] = 0;
      InvalidateMappingCell(s, map, r);
    }
  }
  ListItems(s->maps[map - 1])[s->currentRow] = object->handle;
  InvalidateMappingCell(s, map, s->currentRow);
  // Rebuild and refresh come before the step to the next cell, so repeated clicks fill the map row
  // by row with an up-to-date preview after each one.
  BuildIterationFromMapping(fields, true);
  UpdateIterateDialogStates(fields);
  StepCell(s, true);
  SelectCurrentPreImage(*s);
}

void IterateRefusedPick(SketchObject* object, void* data, void** result) {
  if (result) *result = nullptr;
  IterateCommandState* s = StateOf(data);
  if (!s || !object) return;
  const SketchObject* pre = PreImageOf(*s, s->currentRow);
  // An object of the right kind was refused for another reason, such as not depending on the
  // pre-images, and gets the text for that kind. Anything else gets the general hint for the
  // selection.
  if (pre && IsPoint(pre) && IsPoint(object)) {
    SetStatusItem(s, kStatusImagePoints);
  } else if (pre && !IsPoint(pre) && IsValue(object)) {
    SetStatusItem(s, kStatusImageValues);
  } else {
    SetStatusItem(s, s->selectionKind);
  }
}

void InstallIterateCommand() { RegisterCommandHandler(kHandlerIterate, IterateCommand); }
