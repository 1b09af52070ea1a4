// The types a custom tool's givens must have: worked out from what each
// construction of the tool asks of its parents, through the parent-type
// rule programs that the construction-code table's signature column names
// (or, for signature 108, the construction's parent-role function).
#pragma once

#include <cstdint>
#include <span>

struct RoleEntry;
struct SketchObject;

// Words of the rule programs besides type numbers.
enum RuleWord : uint32_t {
  kRuleEveryRemaining = 79,  // the next word applies to every remaining parent
  kRuleGenericType = 80,     // the generic type of the parent's own type
  kRuleByCount = 81,         // 81 n k: for exactly n parents the words after it, else k words further on
  kRuleIfType = 83,          // 83 t u: t when the parent is a t, else u
};

inline constexpr int32_t kNoCommonType = 0;

/*
** Narrows two required types: equal types stay; of two plain types the one
** below the other; a plain type a and a union u give a when a is a u, else
** the alternative of u that is an a, or u when both are; of two unions the
** one within the other; 0 when they have no common type.
*/
int32_t MergeToolTypes(int32_t a, int32_t b);

/*
** The type parent `index` of `count` parents (of type parentType) must have
** by a rule program; 1 (any object) past its end.
*/
int32_t RuleProgramType(std::span<const uint32_t> words, int32_t start, int32_t index, int32_t count,
                        int32_t parentType);

/* The type the object's construction asks of its parent `index`. */
int32_t ParentRequiredType(const SketchObject* object, int32_t index);

/* The built-in rule words, indexed by the signature column. */
std::span<const uint32_t> ParentTypeRuleWords();

/* Whether a built-in rule program begins at the offset. */
bool IsRuleProgramStart(int32_t offset);

/*
** Narrows the required types of a role list: every entry starts at 1; the
** constructed objects, from the last to the first, narrow each parent's
** entry by their construction's rule for that parent, and their own entry
** by their construction's type. A narrowing without a common type gives
** the generic type of the object's own type. The objects' script indexes
** are used for the time of the call.
*/
void ComputeGivenTypes(std::span<RoleEntry> roles);
