#include "core/model/construction_codes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/model/construction_data.h"
#include "core/model/sketch_object.h"

// The rows, one line each, from resources/construction_codes.txt.
namespace construction_codes_detail {
constexpr ConstructionCodeRow g_rows[] = {  // a count other than the declaration's does not compile
#include "resources/construction_code_rows.inc"
};
}  // namespace construction_codes_detail

namespace {

using construction_codes_detail::g_rows;
static_assert(std::size(g_rows) == kConstructionCodeCount, "93 construction codes");

// The operation entries the data file names; the rest start null.
constexpr ConstructionOps kDefaultOps[] = {
#include "resources/construction_code_ops.inc"
};
static_assert(std::size(kDefaultOps) == kConstructionCodeCount, "one operation record per row");

// The inverse of the stored-code column; the generator refuses a stored code
// given twice, and this checks that every one of 0-92 is given.
struct StoredToRow {
  std::array<int8_t, kConstructionCodeCount> row{};
};
constexpr StoredToRow BuildStoredToRow() {
  StoredToRow map;
  for (auto& r : map.row) r = -1;
  for (int32_t i = 0; i < kConstructionCodeCount; ++i) {
    map.row[g_rows[i].storedCode] = static_cast<int8_t>(i);
  }
  return map;
}
constexpr StoredToRow kStoredToRow = BuildStoredToRow();
constexpr bool StoredCodesCoverTheRange() {
  for (int8_t r : kStoredToRow.row) {
    if (r < 0) return false;
  }
  return true;
}
static_assert(StoredCodesCoverTheRange(), "the stored codes are 0-92, each once");

}  // namespace

// The live entries, constant-initialized the same way, so registrations made
// by other files' start-up code can never be overwritten by this file's.
namespace construction_codes_detail {
ConstructionOps g_liveOps[] = {
#include "resources/construction_code_ops.inc"
};
}  // namespace construction_codes_detail

namespace {

// The live entries under their own name here.
ConstructionOps (&g_ops)[kConstructionCodeCount] = construction_codes_detail::g_liveOps;
static_assert(std::size(g_ops) == kConstructionCodeCount, "one operation record per row");

// Group rule: the first 8 parents are looked at.
constexpr int32_t kGroupRuleParents = 8;
// Up to this many parents are compared pairwise; more are sorted first.
constexpr int32_t kPairwiseLimit = 16;

/* True when the parents at the positions whose bit (position + 1) is set in group are pairwise different. */
bool GroupDistinct(uint32_t group, SketchObject* const* parents, int32_t count) {
  int32_t n = std::min(count, kGroupRuleParents);
  for (int32_t j = 0; j < n; ++j) {
    if (!(group & (1u << (j + 1)))) continue;
    for (int32_t k = j + 1; k < n; ++k) {
      if ((group & (1u << (k + 1))) && parents[j] == parents[k]) return false;
    }
  }
  return true;
}

/* True when all the parents are pairwise different, comparing every pair. */
bool PairwiseDistinct(SketchObject* const* parents, int32_t count) {
  for (int32_t j = 0; j < count; ++j) {
    for (int32_t k = j + 1; k < count; ++k) {
      if (parents[j] == parents[k]) return false;
    }
  }
  return true;
}

/*
** True when all the parents are pairwise different: pairwise for a few, by
** sorting a copy for many (pairwise again when memory is short: slow, but
** the answer is the same).
*/
bool AllDistinct(SketchObject* const* parents, int32_t count) {
  if (count <= kPairwiseLimit) return PairwiseDistinct(parents, count);
  size_t bytes = static_cast<size_t>(count) * sizeof(SketchObject*);
  auto* copy = static_cast<SketchObject**>(EngineAlloc(bytes, 0));
  if (!copy) return PairwiseDistinct(parents, count);
  std::memcpy(copy, parents, bytes);
  std::sort(copy, copy + count);
  bool distinct = std::adjacent_find(copy, copy + count) == copy + count;
  EngineFree(copy);
  return distinct;
}

/* True when at least three different objects are among the parents. */
bool ThreeDifferent(SketchObject* const* parents, int32_t count) {
  SketchObject* seen[2] = {};
  int32_t distinct = 0;
  for (int32_t i = 0; i < count; ++i) {
    SketchObject* p = parents[i];
    bool known = false;
    for (int32_t k = 0; k < distinct; ++k) known = known || seen[k] == p;
    if (known) continue;
    if (distinct == 2) return true;
    seen[distinct++] = p;
  }
  return false;
}

}  // namespace

void ResetConstructionOps() {
  for (int32_t i = 0; i < kConstructionCodeCount; ++i) g_ops[i] = kDefaultOps[i];
}

/* The row of a stored code 0-92; anything else gives 94 (unknown). */
int32_t ConstructionCodeFromStored(int32_t stored) {
  if (stored < 0 || stored >= kConstructionCodeCount) return kConstructionCodeUnknown;
  return kStoredToRow.row[stored];
}

/* The stored code of a row, or -1 for a number outside the table. */
int32_t StoredConstructionCode(int32_t code) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(code);
  return row ? row->storedCode : -1;
}

/*
** True when the parents satisfy the row's distinct-parents rule: 0 none; 255
** all pairwise different; 1 at least three different parents; any other value
** two groups (low byte, then the high byte when nonzero) whose members among
** the first 8 parents must be pairwise different. False for a row outside
** the table.
*/
bool CheckParentDistinctness(int32_t code, SketchObject* const* parents, int32_t count) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(code);
  if (!row) return false;
  if (count <= 0 || !parents) return row->distinctParents != kDistinctThreeDifferent;
  switch (row->distinctParents) {
    case kDistinctNone:
      return true;
    case kDistinctAll:
      return AllDistinct(parents, count);
    case kDistinctThreeDifferent:
      return ThreeDifferent(parents, count);
    default: {
      uint32_t low = row->distinctParents & 0xFF, high = row->distinctParents >> 8;
      return GroupDistinct(low, parents, count) && (high == 0 || GroupDistinct(high, parents, count));
    }
  }
}

/*
** The function through which custom tools learn each parent's role, for the
** rows whose parent signature is "any parents" (iteration rules and the
** action button): whatever their kinds registered, null until then. Null for
** every other row.
*/
ParentRoleFn ParentRoleCallback(int32_t code) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(code);
  if (!row || row->parentSignature != kAnyParentsSignature) return nullptr;
  return g_ops[code].parentRole;
}

/* Registers a row's compute; refused (false) outside the table and for rows that are never computed. */
bool RegisterConstructionCompute(int32_t code, ConstructionComputeFn compute) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(code);
  if (!row || !row->computed) return false;
  g_ops[code].compute = compute;
  return true;
}

/* Registers a row's parent-role function; refused for rows whose parents are not "any". */
bool RegisterParentRole(int32_t code, ParentRoleFn role) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(code);
  if (!row || row->parentSignature != kAnyParentsSignature) return false;
  g_ops[code].parentRole = role;
  return true;
}

/*
** Recomputes the object through its construction code's compute. A code
** outside the table or a row without a compute (not yet registered, or never
** computed) leaves the object as it is and answers 1; otherwise the
** compute's answer.
*/
int ComputeConstruction(SketchObject* object, SketchObject* const* parents) {
  const ConstructionOps* ops = GetConstructionOps(object->constructionCode);
  if (!ops || !ops->compute) return 1;
  return ops->compute(object, parents);
}

int32_t ConstructionDeletionRule(int32_t code) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(code);
  return row ? static_cast<int32_t>((row->flags & kCcDeletionRuleMask) >> kCcDeletionRuleShift) : 0;
}
