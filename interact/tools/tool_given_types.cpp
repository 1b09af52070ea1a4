#include "interact/tools/tool_given_types.h"

#include <array>

#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "interact/tools/stored_construction.h"

namespace {

constexpr uint32_t kAnyObject = 1;
constexpr int32_t kPreImageType = 71;  // the union of a path object and any object
constexpr int32_t kTypeOfFirstParentColumn = 76;

// A rule program: its offset (the signature column names it) and its words.
struct RuleProgram {
  uint16_t offset;
  uint8_t count;
  uint32_t words[4];
};

// The programs, one per signature the construction-code table uses.
//   offset count words                    constructions
constexpr RuleProgram kPrograms[] = {
    {0, 1, {kAnyObject}},                  // free objects: no parents
    {1, 1, {14}},                          // midpoint, length: a segment
    {2, 2, {kRuleEveryRemaining, 4}},      // everything made from points
    {4, 2, {4, 68}},                       // circle by radius: centre, segment or distance
    {6, 2, {7, 4}},                        // perpendicular, parallel: straight object, point
    {8, 2, {7, 7}},                        // intersection of two straight objects
    {10, 1, {22}},                         // circle interior, axis of a unit circle
    {11, 2, {7, 22}},                      // intersection of a straight object and a circle
    {13, 2, {22, 22}},                     // intersection of two circles
    {15, 1, {5}},                          // point on a path
    {16, 3, {kPreImageType, kRuleEveryRemaining, 4}},   // transformations by points
    {19, 1, {kPreImageType}},              // transformations by fixed values
    {20, 3, {kPreImageType, kRuleEveryRemaining, 28}},  // transformations by marked values
    {23, 2, {kPreImageType, 28}},          // translation by a fixed distance, marked direction
    {25, 3, {kPreImageType, 28, 28}},      // translation by a marked distance and angle
    {30, 3, {kPreImageType, 28, 4}},       // translation by a marked distance and direction
    {33, 3, {kPreImageType, 4, 44}},       // rotation by a measured angle
    {36, 4, {kPreImageType, 4, kRuleEveryRemaining, 14}},  // dilation by a segment ratio
    {40, 3, {kPreImageType, 4, 28}},       // dilation by a marked factor
    {43, 2, {kPreImageType, 7}},           // reflection in a straight object
    {45, 3, {kAnyObject, 5, 4}},           // locus: traced object, path, driver
    {50, 2, {kRuleEveryRemaining, kAnyObject}},  // iterated images and tables
    {53, 1, {23}},                         // arc angle and arc length: an arc
    {60, 1, {7}},                          // slope: a straight object
    {61, 2, {kRuleEveryRemaining, 28}},    // calculations and functions
    {65, 2, {4, 34}},                      // coordinates: point, coordinate system
    {67, 2, {7, 34}},                      // linear equation
    {69, 2, {22, 34}},                     // quadratic equation
    {71, 2, {kRuleEveryRemaining, 4}},     // unit points and coordinate systems
    {73, 2, {14, 14}},                     // ratio of two segments
    {80, 1, {22}},                         // circumference
    {82, 1, {34}},                         // plotted stored points
    {83, 3, {28, 28, 34}},                 // points plotted from values
    {86, 2, {54, 34}},                     // function plot
    {88, 2, {kRuleEveryRemaining, kAnyObject}},  // merged text
    {90, 2, {kPreImageType, 28}},          // image coloured by a parameter
    {93, 1, {54}},                         // derivative: a function
    {95, 3, {22, 4, 4}},                   // arc on a circle
    {98, 1, {22}},                         // radius
    {99, 1, {74}},                         // perimeter: a polygon or arc interior
    {100, 1, {73}},                        // area
    {101, 1, {23}},                        // arc sector and segment
    {102, 3, {4, 4, 34}},                  // coordinate distance
    {105, 2, {7, 34}},                     // coordinate slope
    {107, 2, {kRuleEveryRemaining, kAnyObject}},  // value caption
};

constexpr size_t kRuleWordCount = 109;

/* The programs laid out at their offsets; words between programs read as "any object". */
constexpr std::array<uint32_t, kRuleWordCount> LayOutPrograms() {
  std::array<uint32_t, kRuleWordCount> words{};
  for (uint32_t& w : words) w = kAnyObject;
  for (const RuleProgram& p : kPrograms) {
    for (uint8_t i = 0; i < p.count; ++i) words[p.offset + i] = p.words[i];
  }
  return words;
}

/* Programs in offset order that neither overlap nor run past the table. */
constexpr bool ProgramsFit() {
  uint32_t end = 0;
  for (const RuleProgram& p : kPrograms) {
    if (p.offset < end || p.count == 0 || p.count > 4) return false;
    end = p.offset + p.count;
  }
  return end <= kRuleWordCount;
}
static_assert(ProgramsFit(), "rule programs in offset order, apart, inside the table");

constexpr std::array<uint32_t, kRuleWordCount> kRuleWords = LayOutPrograms();

bool IsUnion(int32_t type) { return type >= kFirstUnionType && type < kTypeCount; }

/* Whether type x is (or, a union, has only alternatives that are) of type y. */
bool IsA(int32_t x, int32_t y, int32_t depth = 0) {
  if (x == y) return true;
  const TypeRow* row = GetTypeRow(x);
  if (!row) return false;
  if (IsUnion(x)) return depth < 4 && IsA(row->parent, y, depth + 1) && IsA(row->generic, y, depth + 1);
  return TypeIsA(x, y);
}

/* The one alternative of union u that is of type a, or 0. */
int32_t AlternativeOf(int32_t u, int32_t a) {
  const TypeRow* row = GetTypeRow(u);
  bool first = IsA(row->parent, a), second = IsA(row->generic, a);
  if (first && !second) return row->parent;
  if (second && !first) return row->generic;
  return kNoCommonType;
}

uint32_t WordAt(std::span<const uint32_t> words, size_t at) {
  return at < words.size() ? words[at] : kAnyObject;
}

/* What the word at `at` requires of a parent of type parentType. */
int32_t ResolveWord(std::span<const uint32_t> words, size_t at, int32_t parentType) {
  uint32_t w = WordAt(words, at);
  if (w == kRuleGenericType) {
    const TypeRow* row = GetTypeRow(parentType);
    return row ? row->generic : static_cast<int32_t>(kAnyObject);
  }
  if (w == kRuleIfType) {
    int32_t t = static_cast<int32_t>(WordAt(words, at + 1));
    return TypeIsA(parentType, t) ? t : static_cast<int32_t>(WordAt(words, at + 2));
  }
  return static_cast<int32_t>(w);
}

/* The narrowed entry, or the generic type of the object's type when nothing is common. */
int32_t Narrow(int32_t entry, int32_t required, int32_t ownType) {
  int32_t merged = MergeToolTypes(entry, required);
  if (merged != kNoCommonType) return merged;
  const TypeRow* row = GetTypeRow(ownType);
  return row ? row->generic : static_cast<int32_t>(kAnyObject);
}

}  // namespace

std::span<const uint32_t> ParentTypeRuleWords() { return kRuleWords; }

bool IsRuleProgramStart(int32_t offset) {
  for (const RuleProgram& p : kPrograms) {
    if (p.offset == offset) return true;
  }
  return false;
}

int32_t MergeToolTypes(int32_t a, int32_t b) {
  if (!GetTypeRow(a) || !GetTypeRow(b)) return kNoCommonType;
  if (IsA(a, b)) return a;
  if (IsA(b, a)) return b;
  if (IsUnion(b) && !IsUnion(a)) return AlternativeOf(b, a);
  if (IsUnion(a) && !IsUnion(b)) return AlternativeOf(a, b);
  return kNoCommonType;
}

/*
** The program is read word by word, one parent per word (three words for
** 83); 79 makes the next word every remaining parent's; a program that
** begins with 81 n k reads on after its three words for exactly n parents,
** else k words further on. Words past the table require any object.
*/
int32_t RuleProgramType(std::span<const uint32_t> words, int32_t start, int32_t index, int32_t count,
                        int32_t parentType) {
  if (start < 0 || index < 0) return kAnyObject;
  size_t at = static_cast<size_t>(start);
  if (WordAt(words, at) == kRuleByCount) {
    uint32_t n = WordAt(words, at + 1), k = WordAt(words, at + 2);
    at += 3 + (static_cast<uint32_t>(count) == n ? 0 : k);
  }
  for (int32_t slot = 0; at < words.size(); ++slot) {
    uint32_t w = words[at];
    if (w == kRuleEveryRemaining) return ResolveWord(words, at + 1, parentType);
    if (slot == index) return ResolveWord(words, at, parentType);
    at += w == kRuleIfType ? 3 : 1;
  }
  return kAnyObject;
}

int32_t ParentRequiredType(const SketchObject* object, int32_t index) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(object->constructionCode);
  if (!row) return kAnyObject;
  SketchObject* parent = ObjectAt(object->parents, static_cast<uint16_t>(index));
  int32_t parentType = parent ? parent->type : static_cast<int32_t>(kAnyObject);
  if (row->parentSignature == kAnyParentsSignature) {
    ParentRoleFn role = ParentRoleCallback(object->constructionCode);
    return role ? role(object, index) : static_cast<int32_t>(kAnyObject);
  }
  return RuleProgramType(kRuleWords, row->parentSignature, index,
                         static_cast<int32_t>(ListCount(object->parents)), parentType);
}

void ComputeGivenTypes(std::span<RoleEntry> roles) {
  for (size_t i = 0; i < roles.size(); ++i) {
    roles[i].requiredType = kAnyObject;
    roles[i].object->scriptIndex = static_cast<int32_t>(i);
  }
  for (size_t i = roles.size(); i-- > 0;) {
    RoleEntry& entry = roles[i];
    if (entry.role == kRoleGiven) continue;
    SketchObject* o = entry.object;
    const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
    if (!row) continue;
    int32_t own = row->type < kFirstUnionType ? row->type : row->type == kTypeOfFirstParentColumn ? kPreImageType : 0;
    if (own) entry.requiredType = Narrow(entry.requiredType, own, o->type);
    uint32_t n = ListCount(o->parents);
    for (uint32_t k = 0; k < n; ++k) {
      SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(k));
      int32_t index = p ? p->scriptIndex : -1;
      if (index < 0 || index >= static_cast<int32_t>(roles.size())) continue;
      int32_t& required = roles[index].requiredType;
      required = Narrow(required, ParentRequiredType(o, static_cast<int32_t>(k)), p->type);
      if (k == 0 && row->type == kTypeOfFirstParentColumn) required = Narrow(required, entry.requiredType, p->type);
    }
  }
  for (RoleEntry& entry : roles) entry.object->scriptIndex = -1;
}
