// Stored constructions: a page that is shown in no window and holds copies
// of objects in construction order, with the list of its givens (the
// objects the construction takes as inputs). Custom tools and copied
// objects are stored constructions. The page's object array lists the
// objects in script order (givens first), each object knowing its index;
// the givens map pairs each given with the type it stands for, assumed
// givens first.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/result_code.h"
#include "interact/tools/construction_mapping.h"

struct Sketch;
struct SketchObject;

// The auto-match flag of a label's flags word: the given is assumed, matched
// by its label (or, a coordinate system, to the marked one) when the tool
// is applied instead of being picked.
inline constexpr int32_t kLabelAutoMatch = 0x1;

// Roles of the objects stored (the role list of CopyObjectsToSketch).
enum StoredRole : int32_t {
  kRoleGiven = 0,
  kRoleIntermediate = 2,  // needed but not chosen
  kRoleConstructed = 3,   // chosen
};

// One entry of a role list; givens come first.
struct RoleEntry {
  SketchObject* object;
  int32_t requiredType;
  int32_t role;    // StoredRole
  int32_t hidden;  // the hidden state the copy gets
};

inline constexpr int32_t kToolNameMaxCharacters = 255;
inline constexpr int32_t kToolNameBufferBytes = 4 * kToolNameMaxCharacters + 1;  // UTF-8

/*
** Copies the objects of the role list (givens first, then the others in
** construction order) into a new stored construction: copy mode (for the
** clipboard) makes each given a free object with its geometry; otherwise
** (a tool) an undefined placeholder that stands for its required type. The
** new page is named (at most 255 characters) and gets its object array and
** givens map, assumed givens first. On failure no page is left and the
** source page is as before (its objects' script indexes -1 again).
*/
ResultCode CopyObjectsToSketch(std::span<const RoleEntry> roles, bool copy, int32_t givenCount, const char* name,
                               Sketch** out);

/* Reorders the givens map so that assumed givens come first, keeping the order otherwise. */
void SortAssumedFirst(Sketch* tool);

/*
** Before the first constructed object, from the last given to the first:
** the first coordinate-system given becomes assumed, and a given without a
** letter label of its own receives the next label of its kind's sequence,
** passing over labels the user gave other givens.
*/
void RelabelGivenPlaceholders(std::span<const MapEntry> givens);

/* Whether the object is an assumed given (its label's auto-match flag). */
bool IsAssumedGiven(const SketchObject* object);

/* Frees a stored construction made here (null is allowed). */
void FreeStoredConstruction(Sketch* sketch);
