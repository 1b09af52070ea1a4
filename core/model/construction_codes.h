// The ConstructionCodeTable: the catalogue of constructions, one row for
// every way an object can be defined from parent objects. An object's
// construction code is its row number; documents hold the row's stored code.
// The rows' data come from resources/construction_codes.txt (generated at
// build time); the operation entries (compute, construction data, parent
// roles) start as that file names them and are registered at start-up by
// the code that owns them. Every entry may be null and every caller skips a
// null entry: a row without a compute keeps its objects as they are.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"
#include "resources/construction_code_ids.h"

struct SketchObject;
struct TransferContext;

inline constexpr int32_t kConstructionCodeCount = 93;
inline constexpr int32_t kConstructionCodeUnknown = 94;  // ConstructionCodeFromStored of an unknown code

inline constexpr int32_t kKindImageOfFirstParent = 20;   // kind column: the image kind of parent 0's kind
inline constexpr int32_t kTypeOfFirstParent = 76;        // type column: parent 0's type, climbed
inline constexpr int32_t kTypeLocusOfFirstParent = 77;   // type column: 37 for a point, else 38
inline constexpr int32_t kNotTransform = 21;             // transform variant of other rows
inline constexpr int32_t kNotMeasurement = 18;           // measure type of other rows
inline constexpr int32_t kMeasureDecidedPerObject = 19;
inline constexpr int32_t kAnyParentsSignature = 108;
inline constexpr int32_t kTextCachePerObject = -2;

// Distinct-parent rules besides the two-group rule.
inline constexpr uint16_t kDistinctNone = 0;
inline constexpr uint16_t kDistinctThreeDifferent = 1;
inline constexpr uint16_t kDistinctAll = 255;

enum ConstructionFlag : uint32_t {
  kCcAllParentsDefined = 0x1,     // compute only when every parent is defined
  kCcNotIterated = 0x2,           // left out of what an iteration maps
  kCcOwnParameter = 0x4,          // a point with its own parameter along its parent
  kCcOnObjects = 0x8,             // a point on other objects by construction (split and merge)
  kCcBoundToParents = 0x20,       // bound to all its parents for splitting and merging
  kCcUsesMeasuredValue = 0x40,    // takes a distance, angle, ratio or radius from a value
  kCcDisplaysOthers = 0x80,       // shows other objects (merged text, value captions, tables)
  kCcStyleFromFirstParent = 0x100,
  kCcFunction = 0x200,
  kCcFirstParentLiesOn = 0x400,   // parent 0 is a point on this object
  kCcSecondParentLiesOn = 0x800,  // parent 1 is a point on this object
  kCcLiesOnFirstParent = 0x1000,  // this point lies on parent 0
  kCcLabelSkipsFirstParent = 0x2000,
  kCcLabelFromParents = 0x4000,
  kCcDeletionRuleMask = 0x38000,  // bits 15-17: DeletionRule
  kCcIterationRules = 0x40000,
};
inline constexpr int kCcDeletionRuleShift = 15;

// The deletion rule in bits 15-17 of the flags.
enum DeletionRule : int32_t {
  kDeleteNoRule = 0,
  kDeleteWithParents = 1,     // deleting it deletes its parents too
  kDeleteAxisUnitPoint = 2,   // unit points of the axes
  kDeleteIteratedImages = 3,
  kDeleteAxisFromUnit = 4,    // axes made from a unit point
};

// Drag modes and parent slots of the drag rules.
enum DragMode : int32_t { kDragTranslate = 0, kDragRotate = 1, kDragDilate = 2 };
inline constexpr int32_t kDragModes = 3;
inline constexpr int32_t kDragSlots = 5;

struct ConstructionCodeRow {
  int32_t storedCode;
  int32_t kind;                    // ObjectKindId, or kKindImageOfFirstParent
  int32_t type;                    // type, or kTypeOfFirstParent / kTypeLocusOfFirstParent
  int32_t duplicateSearch;         // mode of the search for an identical object
  uint16_t distinctParents;
  uint16_t parentSignature;
  uint16_t transformVariant;
  uint16_t measureType;
  uint16_t descriptionItem;        // string lists 11 and 13
  uint16_t coordinateSystemParent; // from 1; 0 none
  uint32_t flags;                  // ConstructionFlag
  int16_t principalParent;         // -1 none
  int16_t textCacheSize;           // -1 none, -2 per object
  uint16_t sentence;               // string list 12; 0 none
  bool computed;                   // false: never computed (the action button)
  uint8_t dragRules[kDragModes][kDragSlots];  // 0-7 by role
};

// The operation entries of a row.
using ConstructionComputeFn = int (*)(SketchObject* object, SketchObject* const* parents);
using ConstructionDataFn = ResultCode (*)(TransferContext* context);
using ParentRoleFn = int32_t (*)(const SketchObject* object, int32_t parentIndex);

struct ConstructionOps {
  ConstructionComputeFn compute;  // recomputes the object from its parents
  ConstructionDataFn data;        // streams the construction's value block
  ParentRoleFn parentRole;        // rows with any parents: the role of each parent
};

// The tables themselves, not pointers to them: their addresses are known
// where the lookups below are inlined, so a row's or entry's address is
// never loaded and never null.
namespace construction_codes_detail {
extern const ConstructionCodeRow g_rows[kConstructionCodeCount];
extern ConstructionOps g_liveOps[kConstructionCodeCount];
}  // namespace construction_codes_detail

/* The row of a construction code, or null for a number outside 0-92 (such as 94). Inline: every recompute asks. */
inline const ConstructionCodeRow* GetConstructionCodeRow(int32_t code) {
  if (code < 0 || code >= kConstructionCodeCount) return nullptr;
  return &construction_codes_detail::g_rows[code];
}

/* The operation entries of a row; null outside the table. */
inline ConstructionOps* MutableConstructionOps(int32_t code) {
  if (code < 0 || code >= kConstructionCodeCount) return nullptr;
  return &construction_codes_detail::g_liveOps[code];
}
inline const ConstructionOps* GetConstructionOps(int32_t code) { return MutableConstructionOps(code); }

/* Puts every operation entry back to what the data file names (tests). */
void ResetConstructionOps();

int32_t ConstructionCodeFromStored(int32_t stored);
int32_t StoredConstructionCode(int32_t code);

bool CheckParentDistinctness(int32_t code, SketchObject* const* parents, int32_t count);
ParentRoleFn ParentRoleCallback(int32_t code);
bool RegisterConstructionCompute(int32_t code, ConstructionComputeFn compute);
bool RegisterParentRole(int32_t code, ParentRoleFn role);
int ComputeConstruction(SketchObject* object, SketchObject* const* parents);

/* The deletion rule of a row (0 outside the table). */
int32_t ConstructionDeletionRule(int32_t code);
