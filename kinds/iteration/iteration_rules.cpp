// Iteration rules (kind 14): image counts and depth limits, the kind data
// with its stored record, the options and their batches, the '+', '-' and
// '!' keys on iterations, the rules' parent roles, and the installer of the
// two iteration kinds. The build is kinds/iteration/iteration_build.cpp, the
// iterated images kinds/iteration/iterated_images.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/random_numbers.h"
#include "core/base/work_array.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_kinds.h"
#include "core/model/object_queries.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/transfer_context.h"
#include "core/model/type_hierarchy.h"
#include "core/prefs/prefs.h"
#include "core/storage/record_header.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/object_values.h"
#include "kinds/iteration/iteration_internal.h"
#include "kinds/iteration/iterations.h"
#include "kinds/tables/tables.h"

namespace {

constexpr int32_t kTypePoint = 4, kTypeValue = 28, kTypeAnyObject = 1;
constexpr int64_t kCountCeiling = int64_t{INT32_MAX} + 1;  // what a count above 2^31 - 1 answers
constexpr int32_t kFailuresBeforeJump = 2;                 // then the depth drops to 2 at once
constexpr int32_t kDepthAfterJump = 2;

// The stored record (24 bytes), offsets:
//   0 u16 0 (an earlier layout's depth, as an i32)   12 i32 seed
//   2 u16 random placement                           16 i32 depth
//   4 u16 final only                                 20 i32 0
//   6 u16 pre-images   8 u16 maps   10 u16 0
constexpr size_t kAtOldDepth = 0, kAtRandom = 2, kAtFinalOnly = 4, kAtPreImages = 6, kAtMaps = 8, kAtSeed = 12,
                 kAtDepth = 16;

int32_t MaxImages() { return std::max(g_prefs.maxIterationSamples, 0); }

void Pack(const IterationRuleData& d, uint8_t* record) {
  std::memset(record, 0, kIterationRuleRecordBytes);
  StoreLE16(record + kAtRandom, d.randomPlacement ? 1 : 0);
  StoreLE16(record + kAtFinalOnly, d.finalOnly ? 1 : 0);
  StoreLE16(record + kAtPreImages, d.preImages);
  StoreLE16(record + kAtMaps, d.maps);
  StoreLE32(record + kAtSeed, static_cast<uint32_t>(d.seed));
  StoreLE32(record + kAtDepth, static_cast<uint32_t>(d.depth));
}

/* A stored record as an init record: a depth of 0 comes from offset 0 (an earlier layout); flags are 0 or 1. */
IterationInitRecord Unpack(const uint8_t* record) {
  IterationInitRecord r{};
  r.randomPlacement = LoadLE16(record + kAtRandom) != 0;
  r.finalOnly = LoadLE16(record + kAtFinalOnly) != 0;
  r.preImages = LoadLE16(record + kAtPreImages);
  r.maps = LoadLE16(record + kAtMaps);
  r.seed = static_cast<int32_t>(LoadLE32(record + kAtSeed));
  r.depth = static_cast<int32_t>(LoadLE32(record + kAtDepth));
  if (r.depth == 0) r.depth = static_cast<int32_t>(LoadLE32(record + kAtOldDepth));
  return r;
}

/* Whether a parent of a rule can stand for a pre-image (points and values), and whether two can map to each other. */
bool HasState(const SketchObject* o) {
  return o && (o->kind == kKindPoint || o->kind == kKindMeasurement || o->kind == kKindCalculation);
}
bool SameFamily(const SketchObject* a, const SketchObject* b) { return (a->kind == kKindPoint) == (b->kind == kKindPoint); }

/* Takes an init record into a rule with its clamps; false when its counts do not fit the rule's parents. */
bool TakeRecord(SketchObject* rule, const IterationInitRecord& r) {
  IterationRuleData* d = RuleData(rule);
  if (!d || !RuleParentsHold(rule, r.preImages, r.maps)) return false;
  d->preImages = r.preImages;
  d->maps = r.maps;
  d->finalOnly = r.finalOnly != 0;
  d->randomPlacement = r.randomPlacement != 0;
  d->seed = r.seed;
  d->depth = LargestIterationDepth(r.depth, r.maps);
  d->imageCount = static_cast<int32_t>(IterationImageCount(d->depth, d->maps));
  return true;
}

/*
** The kind's init, with the init record (a new rule's, or the kind data a
** stream read, which begins with the same fields) or without one (a copy
** whose kind data its stream brings afterwards: no maps yet). Called
** without an object it gives nothing back: the record owns nothing.
*/
int InitIterationRule(SketchObject* rule, void* creationArgument) {
  if (!rule) return 1;
  IterationRuleData* d = RuleData(rule);
  if (!d) return 0;
  *d = {};
  if (!creationArgument) return 1;
  return TakeRecord(rule, *static_cast<const IterationInitRecord*>(creationArgument)) ? 1 : 0;
}

void FreeIterationRule(SketchObject* rule) {
  IterationRuleData* d = RuleData(rule);
  EngineFree(d->randomBuffer);
  d->randomBuffer = nullptr;
  d->randomBytes = 0;
}

SketchObject* LiveObject(const TransferEnd& end) {
  if (end.form != kFormLive || (end.addressing != kAddressObject && end.addressing != 1)) return nullptr;
  return static_cast<SketchObject*>(end.base);
}

/*
** The kind-data stream (chunk 2314): 24 bytes in a stored record and in a
** memory image. Read into a rule of the page the counts are checked against
** its parents (35 when they do not fit) and the depth clamped as a new
** rule's; a record read for an object still being made (the reader's) is
** taken with its clamps by the init.
*/
ResultCode StreamIterationRule(TransferContext* context) {
  ResultCode running = kResultOk;
  if (CheckRecordLength(context, &running, kIterationRuleRecordBytes, kIterationRuleRecordBytes)) return running;
  TransferEnd& source = context->source;
  TransferEnd& target = context->target;
  if (context->operation == kTransferMeasure) {
    target.length = kIterationRuleRecordBytes;
    return kResultOk;
  }
  if (context->operation != kTransferCopy) return kResultDataMissing;
  uint8_t record[kIterationRuleRecordBytes];
  if (source.form == kFormLive) {
    const IterationRuleData* d = RuleData(LiveObject(source));
    if (!d) return kResultDataMissing;
    Pack(*d, record);
  } else {
    if (!source.cursor || source.length < kIterationRuleRecordBytes) return kResultDamaged;
    std::memcpy(record, source.cursor, kIterationRuleRecordBytes);
  }
  if (target.form == kFormLive) {
    SketchObject* to = LiveObject(target);
    IterationRuleData* d = RuleData(to);
    if (!d) return kResultDataMissing;
    const IterationInitRecord r = Unpack(record);
    if (InOrder(to)) {
      if (!TakeRecord(to, r)) return kResultDamaged;
    } else {
      std::memcpy(d, &r, sizeof r);
    }
  } else {
    if (!target.cursor) return kResultDataMissing;
    if (target.length >= 0 && target.length < kIterationRuleRecordBytes) return kResultDamaged;  // the target's room
    std::memcpy(target.cursor, record, kIterationRuleRecordBytes);
    if (context->advance) target.cursor += kIterationRuleRecordBytes;
  }
  if (context->advance && source.form != kFormLive) {
    source.cursor += kIterationRuleRecordBytes;
    source.length -= kIterationRuleRecordBytes;
  }
  return running;
}

/* A fresh seed: two draws, (first << 16) | second. */
int32_t NewSeed() {
  const uint32_t first = static_cast<uint32_t>(NextRandom());
  return static_cast<int32_t>(first << 16 | static_cast<uint32_t>(NextRandom()));
}

/* Resizes an iterated image's buffer to count images; a buffer of that size, or none, stays. */
bool ResizeImageBuffer(IteratedImageKindData* image, int32_t count) {
  if (!image->images || image->capacity == count) return true;
  const size_t bytes = static_cast<size_t>(count) * image->stride + 1;
  const size_t old = static_cast<size_t>(image->capacity) * image->stride + 1;
  if (!EngineReallocT(&image->images, bytes, false)) return false;
  if (bytes > old) std::memset(image->images + old, 0, bytes - old);
  image->capacity = count;
  return true;
}

/* Applies what an option asked for: a rebuild of the rule's dependents, or a redraw of its children. */
void ApplyOption(SketchObject* rule, bool rebuild, bool redraw) {
  if (!InOrder(rule)) {
    if (rebuild) RecomputeObject(rule, nullptr, false);
    return;
  }
  if (rebuild) {
    SketchObject* head = rule;
    rule->scratchLink = nullptr;
    CollectDependents(&head, true);
    RecomputeAndRedrawList(head, true, nullptr);
  } else if (redraw) {
    for (uint32_t item : ListSpan(rule->children)) {
      if (SketchObject* child = ObjectFromHandle(item)) InvalidateObject(child);
    }
  }
}

/* Does what the option asked now, or keeps it for the batch's end. */
void Request(SketchObject* rule, bool rebuild, bool redraw) {
  IterationRuleData* d = RuleData(rule);
  if (d->batchDepth > 0) {
    d->pendingRebuild |= rebuild;
    d->pendingRedraw |= redraw;
    return;
  }
  ApplyOption(rule, rebuild, redraw);
}

}  // namespace

// --- Shared inside the iteration room ----------------------------------------------------

uint32_t FirstPreImageIndex(const SketchObject* rule) {
  return rule->constructionCode == kCodeIterationRuleByValue ? 1 : 0;
}

bool RuleParentsHold(const SketchObject* rule, uint32_t k, uint32_t m) {
  const uint32_t shift = FirstPreImageIndex(rule);
  const uint64_t needed = uint64_t{shift} + k + uint64_t{m} * k;
  if (needed > ListCount(rule->parents)) return false;
  for (uint32_t i = 0; i < k; ++i) {
    const SketchObject* p = ParentAt(rule, static_cast<uint16_t>(shift + i));
    if (!HasState(p)) return false;
    for (uint32_t j = 1; j <= m; ++j) {
      const SketchObject* image = ParentAt(rule, static_cast<uint16_t>(shift + j * k + i));
      if (!HasState(image) || !SameFamily(p, image)) return false;
    }
  }
  return true;
}

bool ResizeIterationBuffers(SketchObject* rule, int32_t count) {
  bool ok = true;
  for (uint32_t item : ListSpan(rule->children)) {
    SketchObject* child = ObjectFromHandle(item);
    if (!child || RuleOf(child) != rule) continue;
    if (IteratedImageKindData* image = ImageData(child)) {
      ok = ResizeImageBuffer(image, count);
    } else if (child->constructionCode == kCodeIteratedTable && g_samplingDepth < 2) {
      ok = ResizeIterationTable(child, count + 1);
    }
    if (!ok) return false;
  }
  return true;
}

// --- Public entries ----------------------------------------------------------------------

IterationRuleData* RuleData(SketchObject* object) {
  return const_cast<IterationRuleData*>(KindDataOf<IterationRuleData>(object, kKindIterationRule));
}
const IterationRuleData* RuleData(const SketchObject* object) {
  return KindDataOf<IterationRuleData>(object, kKindIterationRule);
}

SketchObject* RuleOf(const SketchObject* object) {
  if (!object) return nullptr;
  SketchObject* rule = nullptr;
  if (object->kind == kKindIteratedImage) {
    rule = ParentAt(object, 1);
  } else if (object->constructionCode == kCodeIteratedTable) {
    rule = ParentAt(object, 0);
  }
  return RuleData(rule) ? rule : nullptr;
}

int64_t IterationImageCount(int32_t depth, int32_t maps) {
  if (depth < 1 || maps < 1) return 0;
  if (maps == 1) return depth;
  int64_t sum = 0, power = 1;
  for (int32_t i = 1; i <= depth; ++i) {
    power *= maps;  // at most 65535 x 2^31: within 64 bits
    sum += power;
    if (sum > INT32_MAX) return kCountCeiling;
  }
  return sum;
}

int32_t LargestIterationDepth(int32_t depth, int32_t maps) {
  const int32_t most = MaxImages();
  depth = std::max(depth, 0);
  if (maps >= 2) depth = std::min(depth, kMaxDepthWithSeveralMaps);
  if (maps == 1) depth = std::min(depth, most);
  while (depth > 0 && IterationImageCount(depth, maps) > most) --depth;
  return depth;
}

bool ClampIterationDepth(SketchObject* rule, int32_t* depth) {
  IterationRuleData* d = RuleData(rule);
  if (!d) return false;
  int32_t n = LargestIterationDepth(*depth, d->maps);
  int32_t failures = 0;
  bool fitted = false;
  for (;;) {
    const int32_t count = static_cast<int32_t>(IterationImageCount(n, d->maps));
    if (!InOrder(rule) || ResizeIterationBuffers(rule, count)) {
      fitted = true;
      break;
    }
    if (n == 0) break;
    ++failures;
    n = failures > kFailuresBeforeJump && n > kDepthAfterJump ? kDepthAfterJump : n - 1;
  }
  d->depth = n;
  d->imageCount = static_cast<int32_t>(IterationImageCount(n, d->maps));
  *depth = n;
  return fitted;
}

int32_t DepthFromValue(const SketchObject* value, int32_t maps) {
  double v = 0;
  if (!value || !ObjectValue(value, &v) || !std::isfinite(v) || v < 0) return 0;
  const double most = maps >= 2 ? kMaxDepthWithSeveralMaps : MaxImages();
  return static_cast<int32_t>(std::min(std::trunc(v), most));
}

bool RuleHasPathPoints(const SketchObject* rule) {
  const IterationRuleData* d = RuleData(rule);
  if (!d) return false;
  const uint32_t first = FirstPreImageIndex(rule) + d->preImages;
  const uint32_t end = std::min<uint32_t>(first + uint32_t{d->maps} * d->preImages, ListCount(rule->parents));
  for (uint32_t i = first; i < end; ++i) {
    const SketchObject* p = ParentAt(rule, static_cast<uint16_t>(i));
    if (p && p->constructionCode == kCodePointOnPath) return true;
  }
  return false;
}

bool SetIterationOption(SketchObject* rule, int32_t option, int32_t value) {
  IterationRuleData* d = RuleData(rule);
  if (!d) return false;
  switch (option) {
    case kIterationDepth: {
      if (rule->constructionCode == kCodeIterationRuleByValue) return false;  // the value decides
      int32_t depth = value;
      const int32_t before = d->depth;
      ClampIterationDepth(rule, &depth);
      if (depth == before) return false;
      Request(rule, true, false);
      return true;
    }
    case kIterationFinalOnly:
      if ((value != 0) == (d->finalOnly != 0)) return false;
      d->finalOnly = value != 0;
      Request(rule, false, true);
      return true;
    case kIterationSeed: {
      const int32_t seed = value != 0 ? value : NewSeed();
      if (seed == d->seed) return false;
      d->seed = seed;
      if (RuleHasPathPoints(rule)) Request(rule, true, false);
      return true;
    }
    case kIterationRandomPlacement:
      if ((value != 0) == (d->randomPlacement != 0)) return false;
      d->randomPlacement = value != 0;
      if (RuleHasPathPoints(rule)) Request(rule, true, false);
      return true;
    case kIterationBeginBatch:
      ++d->batchDepth;
      return true;
    case kIterationEndBatch: {
      if (d->batchDepth == 0) return false;
      if (--d->batchDepth > 0) return true;
      const bool rebuild = d->pendingRebuild != 0, redraw = d->pendingRedraw != 0;
      d->pendingRebuild = d->pendingRedraw = 0;
      ApplyOption(rule, rebuild, redraw);
      return rebuild || redraw;
    }
    default:
      return false;
  }
}

bool ChangeSelectedIterations(int32_t option, int32_t value) {
  Sketch* page = CurrentPage();
  if (!page) return false;
  // The rules behind the selection, each once.
  WorkArray<SketchObject*, 8> rules;
  for (SketchObject* o = page->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
    SketchObject* rule = RuleOf(o);
    if (!rule || std::find(rules.Data(), rules.Data() + rules.Size(), rule) != rules.Data() + rules.Size()) continue;
    if (!rules.Push(rule)) break;
  }
  bool changed = false;
  for (size_t i = 0; i < rules.Size(); ++i) {
    SketchObject* rule = rules[i];
    const IterationRuleData* d = RuleData(rule);
    SetIterationOption(rule, kIterationBeginBatch, 0);
    if (option == kIterationDepth) {
      const bool stays = value < 0 && d->depth <= 1;
      if (!stays && value != 0) changed |= SetIterationOption(rule, kIterationDepth, std::max(1, d->depth + value));
    } else if (option == kIterationSeed && RuleHasPathPoints(rule)) {
      changed |= d->randomPlacement ? SetIterationOption(rule, kIterationSeed, 0)
                                    : SetIterationOption(rule, kIterationRandomPlacement, 1);
    }
    SetIterationOption(rule, kIterationEndBatch, 0);
  }
  return changed;
}

int32_t IterationParentRole(const SketchObject* rule, int32_t parentIndex) {
  const IterationRuleData* d = RuleData(rule);
  const int32_t shift = static_cast<int32_t>(rule ? FirstPreImageIndex(rule) : 0);
  if (!d || parentIndex < 0) return kTypeAnyObject;
  if (parentIndex < shift) return kTypeValue;
  const int64_t mapped = int64_t{d->preImages} * (int64_t{d->maps} + 1);
  if (parentIndex - shift >= mapped) return kTypeAnyObject;
  const SketchObject* p = ParentAt(rule, static_cast<uint16_t>(parentIndex));
  return p && TypeIsA(p->type, kTypePoint) ? kTypePoint : kTypeValue;
}

void InstallIterationKinds() {
  ObjectKind* rule = MutableObjectKind(kKindIterationRule);
  rule->recordSize = KindRecordSize<IterationRuleData>();
  rule->initData = InitIterationRule;
  rule->freeData = FreeIterationRule;
  rule->streamKindData = StreamIterationRule;
  InstallIteratedImageKind();
  RegisterConstructionCompute(kCodeIterationRule, BuildIteratedImages);
  RegisterConstructionCompute(kCodeIterationRuleByValue, ComputeDepthRule);
  RegisterConstructionCompute(kCodeIteratedImage, FinishIteratedImage);
  RegisterParentRole(kCodeIterationRule, IterationParentRole);
  RegisterParentRole(kCodeIterationRuleByValue, IterationParentRole);
}
