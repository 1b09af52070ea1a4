/*
 * Asks the type table about ancestry, stored numbers and display names, and compares the answers
 * with small tables of expected values. The type queries take plain numbers and need no set-up.
 * Names need InitTypeNames first, and the effective type depends on which page is current, so that
 * test installs a page of its own and puts the previous one back.
 */
#include "core/model/type_hierarchy.h"

#include <gtest/gtest.h>
#include <cstring>

#include <string>

#include "core/model/sketch.h"
#include "core/model/sketch_object.h"

namespace {

// The relation runs one way: 40 is a 4, but 4 is not a 40. A type such as 4 is also itself,
// whereas the union 69 is not, although 16 and 22 both count as 69. Numbers outside the table,
// such as -1 and 75, give false.
TEST(TypeHierarchyTest, TypeIsATable) {
  struct Case {
    int32_t a, b;
    bool is;
  };
  const Case cases[] = {
      {40, 4, true},  {12, 7, true},  {4, 40, false}, {16, 69, true}, {22, 69, true},
      {24, 72, true}, {9, 70, true},  {69, 69, false}, {76, 1, false}, {4, 4, true},
      {14, 68, true}, {63, 68, true}, {12, 68, false}, {47, 74, true}, {26, 74, true},
      {26, 73, true}, {15, 73, true}, {0, 0, true},  {-1, 1, false}, {4, 75, false},
      {58, 54, true}, {44, 18, true}, {61, 60, true}, {10, 3, true},  {20, 17, false},
  };
  for (const Case& c : cases) EXPECT_EQ(TypeIsA(c.a, c.b), c.is) << c.a << " is " << c.b;
}

// Type 0 is neutral here: 14 with 0 gives 14. An unknown number such as 99 gives 0 instead.
TEST(TypeHierarchyTest, CommonAncestorTable) {
  struct Case {
    int32_t a, b, ancestor;
  };
  const Case cases[] = {
      {14, 12, 7}, {22, 14, 6}, {4, 14, 2}, {14, 0, 14}, {69, 69, 69}, {69, 70, 1},
      {69, 4, 1},  {4, 4, 4},   {47, 48, 15}, {40, 11, 4}, {19, 18, 17}, {99, 4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommonAncestorType(c.a, c.b), c.ancestor) << c.a << ", " << c.b;
  }
}

TEST(TypeHierarchyTest, StoredTypesMapBothWays) {
  for (int32_t t = 0; t < kTypeCount; ++t) {
    int32_t expected = (t >= 65 && t <= 67) ? kTypeUnknown : t;  // tables come back from their code
    EXPECT_EQ(TypeFromStored(GetTypeRow(t)->stored), expected) << "type " << t;
  }
  // These stored numbers belong to no type and must come back as unknown, negative and very large
  // ones included.
  for (int32_t s : {20, 21, 22, 24, 25, 26, 29, 30, 31, 32, 82, 83, 84, 85, 1000, -1}) {
    EXPECT_EQ(TypeFromStored(s), kTypeUnknown) << "stored " << s;
  }
  EXPECT_EQ(GetTypeRow(75), nullptr);
  EXPECT_EQ(GetTypeRow(kTypeUnknown), nullptr);
}

TEST(TypeHierarchyTest, RowsOfNote) {
  const TypeRow* circle = GetTypeRow(22);
  EXPECT_EQ(circle->stored, 28);
  EXPECT_EQ(circle->pathType, kPathCircle);
  EXPECT_EQ(circle->givenClass, kGivenCircle);
  EXPECT_EQ(GetTypeRow(39)->generic, 13);
  EXPECT_EQ(GetTypeRow(39)->flags, kTypeImageTakesParentType);
  EXPECT_EQ(GetTypeRow(72)->parent, 69);  // union of a union
  EXPECT_EQ(GetTypeRow(72)->generic, 23);
  EXPECT_EQ(GetTypeRow(37)->pathType, kPathLocus);
  EXPECT_EQ(GetTypeRow(38)->pathType, kPathNone);
}

std::string Name(int32_t type, bool plural, int form, size_t size = 256) {
  char buffer[256];
  // The filler exposes a name written without its terminator. `size` must be from 1 to 256: with 0
  // nothing would be written, and the returned string would run through the filler.
  std::memset(buffer, 'x', sizeof buffer);
  TypeName(type, plural, form, buffer, size);
  return buffer;
}

TEST(TypeHierarchyTest, TypeNamesByNumberAndForm) {
  InitTypeNames();
  struct Case {
    int32_t type;
    bool plural;
    int form;
    std::string name;
  };
  const Case cases[] = {
      {4, false, 1, "一个点"},   {22, false, 0, "Circle"}, {22, true, 0, "Circles"},
      {22, false, 3, "Circle"}, {22, false, 1, "a circle"}, {0, false, 0, ""},
      {75, false, 0, ""},       {7, false, 1, "一个直线型象"}, {33, true, 0, "Axes"},
      {22, false, 9, "Circle"},  // beyond the precomputed forms
  };
  for (const Case& c : cases) EXPECT_EQ(Name(c.type, c.plural, c.form), c.name) << c.type;
}

TEST(TypeHierarchyTest, TypeNameCacheAndCuts) {
  InitTypeNames();
  // Four different names in a row defeat the three-entry cache; all stay right.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(Name(4, false, 0), "点");
    EXPECT_EQ(Name(22, false, 0), "Circle");
    EXPECT_EQ(Name(24, false, 1), "an arc");
    EXPECT_EQ(Name(14, true, 0), "线段");
  }
  // Four bytes hold three letters and the terminator.
  EXPECT_EQ(Name(22, false, 0, 4), "Cir");
  // Five bytes leave four for text. Each of these characters takes three bytes in UTF-8, so one
  // fits and the next is dropped whole.
  EXPECT_EQ(Name(4, false, 1, 5), "一");  // never half a character
  char untouched = 'x';
  EXPECT_EQ(TypeName(22, false, 0, &untouched, 0), 0u);
  EXPECT_EQ(untouched, 'x');
}

// A given index picks the type from the page's givens: index 1 gives 22 in place of the object's
// own 14. Both -1 and an index equal to the count fall back to 14.
TEST(TypeHierarchyTest, EffectiveTypeFollowsTheGivensWhileAToolIsApplied) {
  Sketch page{};
  GivenEntry givens[2] = {{0, 4}, {0, 22}};
  page.givensMap = givens;
  page.givenCount = 2;
  // The page is a local variable, so the previous one has to be current again before this test
  // returns.
  Sketch* previous = SetCurrentPage(&page);
  SketchObject o{};
  o.type = 14;
  o.givenIndex = -1;
  EXPECT_EQ(EffectiveObjectType(&o), 14);
  o.givenIndex = 1;
  EXPECT_EQ(EffectiveObjectType(&o), 22);
  o.givenIndex = 2;  // not below the count
  EXPECT_EQ(EffectiveObjectType(&o), 14);
  SetCurrentPage(previous);
}

}  // namespace
