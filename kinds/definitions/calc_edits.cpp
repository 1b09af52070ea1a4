// Edits of calculation definitions: the records, their undo entry (type
// 16), applying a block both ways, keeping the construction order after new
// parents, and refreshing what depends on a changed dimension.
#include "kinds/definitions/calc_edits.h"

#include <cstring>
#include <utility>

#include "core/base/engine_memory.h"
#include "core/base/work_array.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/page_order.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/text_object_ops.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "core/services/engine_alerts.h"
#include "core/undo/undo.h"
#include "kinds/definitions/derivatives.h"
#include "kinds/loci/function_plots.h"
#include "kinds/values/calculations.h"
#include "kinds/values/measurements.h"
#include "text/labels/auto_labels.h"

namespace {

constexpr int32_t kTypeFunction = 54;
constexpr ResultCode kAlertDimensionChanged = 126;
constexpr uint32_t kCountBytes = 4;

// Set while an edit the user made is applied: a changed dimension is then reported.
bool g_warnUnits = false;

uint32_t BlockBytes(int32_t count) { return kCountBytes + static_cast<uint32_t>(count) * sizeof(CalcEditRecord); }

/* A calculation with parents that is no function: its row is 52. */
bool IsPlainWithParents(const SketchObject* o) {
  const CalculationKindData* d = CalculationDataOf(o);
  return d && d->form == kFormPlain && o->constructionCode == kCodeCalculation;
}

/*
** Makes room for one more child in the children list of every new parent
** of every record, so that linking them during the swap cannot fail: an
** empty item is appended and taken off again, which leaves the capacity.
** False (every list as it was) when memory is short.
*/
bool ReserveParentLinks(const CalcEditBlock* block) {
  WorkArray<SketchObject*, 16> appended;
  bool ok = true;
  for (int32_t k = 0; k < block->count && ok; ++k) {
    const HandleList list = block->records[k].parents;
    for (uint32_t i = 0, n = ListCount(list); i < n && ok; ++i) {
      SketchObject* p = ObjectAt(list, static_cast<uint16_t>(i));
      if (!p || IsNotLinked(p)) continue;
      ok = appended.Push(p);
      if (ok && !ListAppend(&p->children, kNoObject)) {
        appended.Pop();
        ok = false;
      }
    }
  }
  for (size_t i = appended.Size(); i-- > 0;) {
    SketchObject* p = appended[i];
    ListSetCount(p->children, ListCount(p->children) - 1);
  }
  return ok;
}

/* Links the object to the parents its list names; the room was made first. */
void LinkReserved(SketchObject* o) {
  if (Sketch* page = CurrentPage()) ++page->structureCounter;
  for (uint32_t i = 0, n = ListCount(o->parents); i < n; ++i) {
    SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(i));
    if (p && !IsNotLinked(p)) ListAppendObject(&p->children, o);
  }
}

/*
** Keeps parents before their children: when a new parent comes after the
** object in the construction order, the object and everything that depends
** on it move to the end of the order, in their own order (what follows
** them cannot be among their parents, or it would depend on them).
*/
void RestoreCalculationOrder(SketchObject* o) {
  if (!InOrder(o) || !ValidateOrderStamps()) return;
  bool late = false;
  for (uint32_t i = 0, n = ListCount(o->parents); i < n && !late; ++i) {
    const SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(i));
    late = p && InOrder(p) && p->orderStamp > o->orderStamp;
  }
  if (!late) return;
  SketchObject* chain = o;
  o->scratchLink = nullptr;
  CollectDependents(&chain, true);
  WorkArray<SketchObject*, 16> moving;
  for (SketchObject* c = chain; c; c = c->scratchLink) {
    if (!moving.Push(c)) return;  // short of memory the order stays; recomputing still works object by object
  }
  for (size_t i = 0; i < moving.Size(); ++i) {
    RemoveFromOrder(moving[i]);
    InsertInOrder(moving[i], NotLinked());
  }
}

/* The dimension words of a compiled list. */
struct Dimension {
  int32_t angle, distance, invalid;
  bool operator==(const Dimension&) const = default;
};
Dimension DimensionOf(const CompiledExpression& c) {
  return {c.angleExponent, c.distanceExponent, c.dimensionInvalid};
}

/* Reads the records of an entry's payload (the count, then the records). */
bool ReadBlock(const uint32_t* payload, uint32_t length, CalcEditBlock* block) {
  *block = {};
  if (length < kCountBytes) return false;
  const int32_t count = static_cast<int32_t>(payload[0]);
  if (count < 0 || BlockBytes(count) > length) return false;
  block->count = count;
  block->records = static_cast<CalcEditRecord*>(EngineAlloc(sizeof(CalcEditRecord) * (count > 0 ? count : 1), 0));
  if (!block->records) return false;
  std::memcpy(block->records, payload + 1, sizeof(CalcEditRecord) * static_cast<size_t>(count));
  return true;
}

void WriteBlock(uint32_t* payload, const CalcEditBlock& block) {
  payload[0] = static_cast<uint32_t>(block.count);
  std::memcpy(payload + 1, block.records, sizeof(CalcEditRecord) * static_cast<size_t>(block.count));
}

void FreeRecord(CalcEditRecord* r) {
  ListFree(&r->parents);
  EngineFree(r->tokens);
  r->tokens = nullptr;
  FreeCompiledExpression(&r->compiled);
}

ResultCode ApplyEditEntry(int32_t undo, uint32_t* payload, uint32_t length, uint32_t*, uint32_t) {
  CalcEditBlock block;
  if (!ReadBlock(payload, length, &block)) return block.records ? kResultDamaged : kResultOutOfMemory;
  const bool done = SwapFunctionEditRecords(&block, undo != 0, g_warnUnits);
  if (done) WriteBlock(payload, block);
  EngineFree(block.records);
  return done ? kResultOk : kResultOutOfMemory;
}

/* Frees what the entry's records hold, one record at a time (no memory is needed to release). */
void ReleaseEditEntry(uint32_t* payload, uint32_t length) {
  if (length < kCountBytes) return;
  const int32_t count = static_cast<int32_t>(payload[0]);
  if (count < 0 || BlockBytes(count) > length) return;
  const auto* records = reinterpret_cast<const uint8_t*>(payload + 1);
  for (int32_t k = 0; k < count; ++k) {
    CalcEditRecord r;
    std::memcpy(&r, records + sizeof r * static_cast<size_t>(k), sizeof r);
    FreeRecord(&r);
  }
}

/* A record of an object's new definition (taken over). */
CalcEditRecord NewRecord(SketchObject* o, HandleList parents, CalcDefinition* definition, CompiledExpression* compiled,
                         int32_t type) {
  CalcEditRecord r = {o->handle, parents, definition->form, definition->count, definition->tokens, *compiled, type};
  definition->tokens = nullptr;
  definition->count = 0;
  *compiled = CompiledExpression{};
  return r;
}

/* A derivative's record of the approximate derivative of its function; false when memory is short. */
bool ApproximateRecord(SketchObject* derivative, CalcEditRecord* out) {
  SketchObject* f = FirstParent(derivative);
  CalcDefinition def = {};
  HandleList references = 0;
  if (!f || DifferentiateFunction(&def, &references, f, false, nullptr) != 0) return false;
  CompiledExpression compiled = {};
  HandleList parents = 0;
  int32_t at = 0;
  const int32_t r = CompileCalculation(&def, references, f, &compiled, &parents, &at);
  ListFree(&references);
  if (r != kCompileOk) {
    FreeCalcDefinition(&def);
    return false;
  }
  *out = NewRecord(derivative, parents, &def, &compiled, kTypeApproximateDerivative);
  return true;
}


/*
** One undo record of the block (the records copied into its entry, their
** contents taken over) and, for a form that changed, the plots' new domains;
** pushed to be applied at once.
*/
ResultCode PushEdit(CalcEditRecord* records, int32_t count, const UndoSpec& spec, bool warnUnits,
                    SketchObject* plotsOf, int32_t newForm) {
  uint32_t plotBytes = 0;
  const int32_t plots = plotsOf ? ResetPlotDomains(plotsOf, nullptr, newForm, &plotBytes) : 0;
  uint32_t* cursor = nullptr;
  UndoRecord* record =
      CurrentPage() ? NewUndoRecord(&spec, 1 + static_cast<uint32_t>(plots), BlockBytes(count) + plotBytes, &cursor)
                    : nullptr;
  if (!record) {
    for (int32_t k = 0; k < count; ++k) FreeRecord(&records[k]);
    EngineFree(records);
    return kResultOutOfMemory;
  }
  AppendUndoWord(&cursor, kUndoEntryCalculationEdit, BlockBytes(count));
  WriteBlock(cursor, CalcEditBlock{count, records});
  cursor += UndoPayloadWords(BlockBytes(count));
  EngineFree(records);  // the entry holds them now
  uint32_t unused = 0;
  if (plots > 0) ResetPlotDomains(plotsOf, &cursor, newForm, &unused);
  FinishUndoRecord(record, cursor);
  g_warnUnits = warnUnits;
  const ResultCode pushed = PushUndoRecord(record, true);
  g_warnUnits = false;
  return pushed;
}

}  // namespace

bool CollectDerivatives(SketchObject* function, HandleList* derivatives) {
  // Through the children, each last first; a stamp visits each object once.
  const int32_t stamp = NextVisitStamp();
  WorkArray<SketchObject*, 16> stack;
  StampVisit(function, stamp);
  if (!stack.Push(function)) return false;
  while (!stack.Empty()) {
    SketchObject* o = stack.Back();
    stack.Pop();
    const uint32_t n = ListCount(o->children);
    for (uint32_t i = n; i-- > 0;) {
      SketchObject* c = ObjectAt(o->children, static_cast<uint16_t>(i));
      if (!c || !StampVisit(c, stamp) || c->kind != kKindCalculation) continue;
      const bool derivative = TypeIsA(c->type, kTypeDerivative);
      if (derivative && !ListAppendObject(derivatives, c)) return false;
      if ((derivative || TypeIsA(c->type, kTypeFunction)) && !stack.Push(c)) return false;
    }
  }
  return true;
}

bool RefreshCalculationDependents(SketchObject* object) {
  bool changed = false;
  const int32_t stamp = NextVisitStamp();
  WorkArray<SketchObject*, 16> work;
  StampVisit(object, stamp);
  if (!work.Push(object)) return false;
  while (!work.Empty()) {
    SketchObject* o = work.Back();
    work.Pop();
    CalculationKindData* d = CalculationDataOf(o);
    if (d && d->form == kFormPlain) {
      o->type = PlainCalculationType(d->compiled);
      RefreshValueText(o);
    }
    for (uint32_t i = 0, n = ListCount(o->children); i < n; ++i) {
      SketchObject* c = ObjectAt(o->children, static_cast<uint16_t>(i));
      if (!c || c->visitStamp == stamp) continue;
      if (const ConstructionCodeRow* row = GetConstructionCodeRow(c->constructionCode);
          row && (row->flags & kCcUsesMeasuredValue)) {
        changed = true;
      }
      if (IsPlainWithParents(c)) {
        CalculationKindData* cd = CalculationDataOf(c);
        const Dimension before = DimensionOf(cd->compiled);
        AnalyseDimension(&cd->compiled, c->parents, nullptr);
        if (DimensionOf(cd->compiled) == before) continue;
        changed = true;
      } else if (!(c->type == kTypeFunction || TypeIsA(kTypeFunction, c->type))) {
        continue;
      }
      StampVisit(c, stamp);
      if (!work.Push(c)) return true;
    }
  }
  return changed;
}

bool SwapFunctionEditRecords(CalcEditBlock* block, bool reverse, bool warnUnits) {
  if (block->count <= 0) return true;
  if (!ReserveParentLinks(block)) return false;
  auto at = [&](int32_t k) -> CalcEditRecord& { return block->records[reverse ? block->count - 1 - k : k]; };
  SketchObject* first = nullptr;
  bool formChanged = false;
  for (int32_t k = 0; k < block->count; ++k) {
    CalcEditRecord& r = at(k);
    SketchObject* o = ObjectFromHandle(r.object);
    CalculationKindData* d = CalculationDataOf(o);
    if (!d) continue;
    if (!first) {
      first = o;
      formChanged = d->form != r.form;
    }
    InvalidateObject(o);
    UnlinkFromParents(o);
    std::swap(o->parents, r.parents);
    std::swap(d->form, r.form);
    std::swap(d->tokenCount, r.tokenCount);
    std::swap(d->tokens, r.tokens);
    std::swap(d->compiled, r.compiled);
    std::swap(o->type, r.type);
    LinkReserved(o);
    if (o->constructionCode != kCodeDerivative) {
      const bool none = ListCount(o->parents) == 0;
      o->constructionCode = none ? kCodeIndependent : d->form == kFormPlain ? kCodeCalculation : kCodeFunction;
    }
    d->cache = {};
  }
  for (int32_t k = 0; k < block->count; ++k) {
    if (SketchObject* o = ObjectFromHandle(at(k).object)) RestoreCalculationOrder(o);
  }
  bool dimensionChanged = false;
  SketchObject* chain = nullptr;
  for (int32_t k = block->count; k-- > 0;) {
    CalcEditRecord& r = at(k);
    SketchObject* o = ObjectFromHandle(r.object);
    CalculationKindData* d = CalculationDataOf(o);
    if (!d) continue;
    if (d->form == kFormPlain) {
      const Dimension before = DimensionOf(r.compiled), after = DimensionOf(d->compiled);
      o->type = PlainCalculationType(d->compiled);
      if (!(before == after || (before.invalid && after.invalid)) && RefreshCalculationDependents(o)) {
        dimensionChanged = true;
      }
    } else {
      if (RefreshCalculationDependents(o)) dimensionChanged = true;
      d->cache = {};
      ResetFunctionText(o);
    }
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (kind && kind->textObjectOps && kind->textObjectOps->refreshValues) kind->textObjectOps->refreshValues(o);
    if (InOrder(o)) {
      o->scratchLink = chain;
      chain = o;
    }
  }
  if (chain) {
    CollectDependents(&chain, false);
    RecomputeAndRedrawList(chain, true, nullptr);
  }
  // Named by its definition, the first object's name changed with it: the names made from it follow.
  const ValueObjectData* named = first ? ValueDataOf(first) : nullptr;
  if (first && (formChanged || (named && named->nameStyle == kValueNameTemplate))) RelabelDependents(first);
  if (first && first->defined && first->hidden == kShown && InOrder(first) && !IsSelected(first)) SelectObject(first);
  if (warnUnits && dimensionChanged) ShowEngineAlert(kAlertDimensionChanged);
  return true;
}

void FreeFunctionEditRecords(CalcEditBlock* block) {
  for (int32_t k = 0; k < block->count; ++k) FreeRecord(&block->records[k]);
  EngineFree(block->records);
  *block = {};
}

ResultCode RecordCalculationEdit(SketchObject* object, HandleList parents, CalcDefinition* definition,
                                 CompiledExpression* compiled) {
  CalculationKindData* d = CurrentPage() ? CalculationDataOf(object) : nullptr;
  HandleList derivatives = 0;
  auto fail = [&](CalcEditRecord* records, int32_t made) {
    for (int32_t k = 0; k < made; ++k) FreeRecord(&records[k]);
    EngineFree(records);
    ListFree(&derivatives);
    return kResultOutOfMemory;
  };
  if (!d) {
    ListFree(&parents);
    FreeCalcDefinition(definition);
    FreeCompiledExpression(compiled);
    return kResultDataMissing;
  }
  const bool function = FormHasVariable(d->form) || FormHasVariable(definition->form);
  bool collected = !function || CollectDerivatives(object, &derivatives);
  const int32_t count = 1 + static_cast<int32_t>(ListCount(derivatives));
  auto* records = static_cast<CalcEditRecord*>(EngineAlloc(sizeof(CalcEditRecord) * count, kAllocZeroFill));
  const int32_t type = definition->form == kFormPlain ? PlainCalculationType(*compiled)
                       : TypeIsA(object->type, kTypeFunction) ? object->type
                                                              : kTypeFunction;
  const int32_t oldForm = d->form, newForm = definition->form;
  if (!collected || !records) {
    ListFree(&parents);
    FreeCalcDefinition(definition);
    FreeCompiledExpression(compiled);
    return fail(records, 0);
  }
  records[0] = NewRecord(object, parents, definition, compiled, type);
  for (int32_t k = 1; k < count; ++k) {
    if (!ApproximateRecord(ObjectAt(derivatives, static_cast<uint16_t>(k - 1)), &records[k])) return fail(records, k);
  }
  const UndoSpec spec{kUndoActionEdit, static_cast<int16_t>(2 * object->type - 2), 0, nullptr};
  const ResultCode pushed = PushEdit(records, count, spec, true, newForm != oldForm ? object : nullptr, newForm);
  if (pushed == kResultOk) RebuildDerivatives(&derivatives, true);
  ListFree(&derivatives);
  return pushed;
}

ResultCode RecordDefinitionChanges(CalcEditRecord* records, int32_t count, const UndoSpec& spec, bool warnUnits) {
  return PushEdit(records, count, spec, warnUnits, nullptr, 0);
}

void InstallCalculationEdits() {
  static const UndoEntryOps kEditOps = {.apply = ApplyEditEntry, .release = ReleaseEditEntry};
  RegisterUndoEntryOps(kUndoEntryCalculationEdit, &kEditOps);
}
