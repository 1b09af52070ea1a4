// Object descriptions: the item chosen per object, the ^-codes (names,
// sentences of objects that do not exist, counts, common types, lists,
// value-block numbers read within the block, the variable's name), and the
// two-pass expansion into a block of its own.
#include "text/labels/object_descriptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/type_hierarchy.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/page_fixture.h"
#include "text/labels/auto_labels.h"
#include "text/labels/label_composer.h"

namespace {

// Buttons as the interaction layer would tell them: the test sets type and options.
int32_t g_buttonType = 0, g_buttonOptions = 0;
// Answers from the two globals above, which a test sets before asking for a description. Refusing
// other kinds means that stale button settings cannot affect them.
bool TestButtonType(const SketchObject* button, int32_t* type, int32_t* options) {
  if (button->kind != kKindActionButton) return false;
  *type = g_buttonType;
  *options = g_buttonOptions;
  return true;
}

// What the replaced variable source answers for every object; -1 stands for no variable and
// expands to nothing.
int32_t g_variable = -1;
// Kept at file scope so that the address handed to SetComposerSources stays valid through each
// test.
ComposerSources g_sources = {};

// Runs description codes against objects built by hand or by construction. The fixture remembers
// the composer's sources, installs a copy in which only the variable source differs, and puts the
// remembered ones back at the end. Expected words are read from the type names, labels and string
// lists at run time, so most expectations do not depend on their wording.
class ObjectDescriptionTest : public PageFixture {
 protected:
  ObjectDescriptionTest() : saved_(GetComposerSources()) {
    SetButtonTypeSource(TestButtonType);
    // The remembered pointer may be null, in which case there is nothing to copy and only the
    // variable source is set below.
    if (saved_) g_sources = *saved_;
    g_sources.variableForm = [](const SketchObject*) { return g_variable; };
    SetComposerSources(&g_sources);
  }
  ~ObjectDescriptionTest() override {
    SetButtonTypeSource(nullptr);
    SetComposerSources(saved_);
  }
  // Expands a single code. The returned length counts the whole text, even when the buffer cuts
  // it, so the length check also shows that the text fitted into 512 bytes.
  std::string Code(char code, SketchObject* o, int32_t form = 0) {
    char text[512];
    int32_t n = ExpandDescriptionTemplate(code, form, {o, 0}, text, sizeof text);
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(text)) << code;
    return text;
  }
  // The expansion returns a block from the engine's memory that the caller must release with
  // EngineFree. The text is copied first, and a null result is turned into "(null)".
  std::string Describe(SketchObject* o, const char* pattern) {
    char* text = ExpandObjectDescription(o, 0, pattern);
    std::string out = text ? text : "(null)";
    EngineFree(text);
    return out;
  }
  // Builds an object without running any construction, so a code can be paired with any number of
  // parents. The parents are free points, whatever a case's description calls them.
  SketchObject* Bare(int32_t kind, int32_t type, int32_t code, int32_t parents) {
    SketchObject* o = page_.MakeBareObject(kind, type);
    o->constructionCode = code;
    for (int32_t i = 0; i < parents; ++i) page_.Link(o, FreePoint(10.0 * i, 0));
    return o;
  }
  // The type name at form 0, singular or plural, as the expected texts need it.
  std::string Name(int32_t type, bool plural) {
    char name[256];
    TypeName(type, plural, 0, name, sizeof name);
    return name;
  }
  const ComposerSources* saved_;
};

TEST_F(ObjectDescriptionTest, TheItemDependsOnTheObjectForTheResolvedRows) {
  struct Case {
    const char* what;
    int32_t kind, type, code, parents, buttonType, buttonOptions;
    bool markup;
    int32_t item;
  };
  // The same code leads to different items by parent count: arc angle gives 47 with four parents
  // and 93 with one. For buttons the type, the options and the mark-up flag decide as well: a move
  // button, type 3, is 82 in mark-up but 77 in plain text, and option 4 turns a hide button, type
  // 0, into item 83.
  const Case cases[] = {
      {"ratio of three points", kKindMeasurement, 46, kCodeMeasureRatio, 3, 0, 0, false, 53},
      {"ratio of two segments", kKindMeasurement, 46, kCodeMeasureRatio, 2, 0, 0, false, 52},
      {"arc length of a circle and three points", kKindMeasurement, 43, kCodeMeasureArcLength, 4, 0, 0, false, 49},
      {"arc length of three points", kKindMeasurement, 43, kCodeMeasureArcLength, 3, 0, 0, false, 48},
      {"arc length of a point", kKindMeasurement, 43, kCodeMeasureArcLength, 1, 0, 0, false, 94},
      {"arc angle of a circle and three points", kKindMeasurement, 44, kCodeMeasureArcAngle, 4, 0, 0, false, 47},
      {"arc angle of an arc", kKindMeasurement, 44, kCodeMeasureArcAngle, 1, 0, 0, false, 93},
      {"a move button in mark-up", kKindActionButton, 20, kCodeActionButton, 3, 3, 0, true, 82},
      {"a move button in plain text", kKindActionButton, 20, kCodeActionButton, 3, 3, 0, false, 77},
      {"a toggling hide button", kKindActionButton, 20, kCodeActionButton, 1, 0, 4, false, 83},
      {"a show button", kKindActionButton, 20, kCodeActionButton, 1, 1, 0, true, 75},
      {"a caption", kKindCaption, 19, kCodeIndependent, 0, 0, 0, false, 99},
      {"a picture", kKindPicture, 61, kCodeIndependent, 0, 0, 0, false, 98},
      {"a function", kKindCalculation, 54, kCodeIndependent, 0, 0, 0, false, 100},
      {"a parameter", kKindCalculation, 62, kCodeIndependent, 0, 0, 0, false, 101},
      {"a link button alone", kKindActionButton, 20, kCodeIndependent, 0, 5, 0, false, 79},
      {"a URL button alone", kKindActionButton, 20, kCodeIndependent, 0, 6, 0, false, 80},
      {"a free point", kKindPoint, 4, kCodeIndependent, 0, 0, 0, false, 0},
      {"a segment", kKindStraight, 14, kCodeSegment, 2, 0, 0, false, 2},
      {"an image coloured by one parameter", kKindPoint, 4, kCodeParamColoredImage, 2, 0, 0, false, 84},
  };
  for (const Case& c : cases) {
    // Both globals must be set before the index is asked for, because the button source reads them
    // during that call.
    g_buttonType = c.buttonType;
    g_buttonOptions = c.buttonOptions;
    SketchObject* o = Bare(c.kind, c.type, c.code, c.parents);
    EXPECT_EQ(DescriptionTemplateIndex(o, c.markup), c.item) << c.what;
  }
  // Coloured by three values: the colour mode in bits 4-7 of the block's first word.
  SketchObject* rgb = Bare(kKindPoint, 4, kCodeParamColoredImage, 4);
  // 3 shifted by 4 is 48, so bits 4-7 hold mode 3 and item 85 is chosen. The second object holds
  // 16, mode 1, and gets 86; kind, code and parent count are equal, so only the block tells them
  // apart.
  rgb->values = MakeValueList({3u << 4, 0, 0});
  EXPECT_EQ(DescriptionTemplateIndex(rgb, false), 85);
  SketchObject* hue = Bare(kKindPoint, 4, kCodeParamColoredImage, 4);
  hue->values = MakeValueList({1u << 4});
  EXPECT_EQ(DescriptionTemplateIndex(hue, false), 86);
}

TEST_F(ObjectDescriptionTest, AnObjectThatDoesNotExistSaysWhy) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(100, 0);
  SketchObject* ab = Construct(kCodeSegment, {a, b});
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(Code('#', ab), "") << "it exists";
  const std::string several(ListString(12, 3));
  // The parents are marked undefined as well as the segment, because the sentence depends on how
  // many parents are missing.
  a->defined = b->defined = 0;
  ab->defined = 0;
  std::string text = Describe(ab, "^A is a segment.^#");
  ASSERT_GE(text.size(), several.size());
  // Only the end is compared: the sentence comes from ^# at the end of the pattern, after the
  // segment's own name.
  EXPECT_EQ(text.substr(text.size() - several.size()), several);
  EXPECT_EQ(several, " It does not currently exist because some of its parents do not exist.");
  // With a single parent left undefined, the sentence names that parent by type and label in place
  // of the general wording.
  b->defined = 1;
  std::string one = Code('#', ab);
  EXPECT_EQ(one, " It does not currently exist because " + Name(4, false) + " " +
                     std::string(GetLabelText(a, kLabelDerived)) + " does not exist.");
  page()->creationContext = kCreateStoredConstruction;
  EXPECT_EQ(Code('#', ab), "") << "a stored construction says nothing of existence";
  // The creation context belongs to the page and not to the call, so it is set back once the check
  // is done.
  page()->creationContext = kCreateInteractive;
}

TEST_F(ObjectDescriptionTest, NamesCountsAndCommonTypes) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(100, 0);
  SketchObject* c = FreePoint(50, 80);
  SketchObject* interior = page_.MakeBareObject(kKindPolygonInterior, 15);
  // The third point is linked twice, so ^X counts three different parents while ^x counts four
  // links.
  for (SketchObject* p : {a, b, c, c}) page_.Link(interior, p);
  EXPECT_EQ(Code('X', interior), "3");
  EXPECT_EQ(Code('x', interior), "4");
  SketchObject* ab = Construct(kCodeSegment, {a, b});
  SketchObject* line = Construct(kCodeLine, {b, c});
  SketchObject* both = page_.MakeBareObject(kKindMeasurement, 46);
  page_.Link(both, ab);
  page_.Link(both, line);
  // Differing parent types are reduced to the nearest type they share, here 7, and two parents
  // make it plural. A lone parent below keeps its own type 14 in the singular.
  EXPECT_EQ(Code('Y', both), Name(7, true)) << "a segment and a line: straight objects";
  SketchObject* one = page_.MakeBareObject(kKindMeasurement, 43);
  page_.Link(one, ab);
  EXPECT_EQ(Code('Y', one), Name(14, false));
  const std::string labelA(GetLabelText(a, kLabelDerived));
  EXPECT_EQ(Code('b', ab), labelA);
  // The lower-case code gives the bare label and the upper-case one puts the type name before it.
  // B is the first parent, as A is the object itself, so E is the fourth.
  EXPECT_EQ(Code('B', ab), Name(4, false) + " " + labelA);
  EXPECT_EQ(Code('E', ab), "") << "no fourth parent";
  // A character that is no known code expands to nothing and is not copied through.
  EXPECT_EQ(Code('%', ab), "");
}

TEST_F(ObjectDescriptionTest, MoverListsStopAtSixLabels) {
  SketchObject* button = page_.MakeBareObject(kKindActionButton, 20);
  std::vector<SketchObject*> points;
  // Parents alternate: even positions are movers and odd positions are their destinations, so 16
  // links make eight pairs.
  for (int i = 0; i < 16; ++i) {
    points.push_back(FreePoint(10.0 * i, 0));
    page_.Link(button, points.back());
  }
  // Every second parent from 0: eight movers, six labels and the ellipsis.
  std::string movers = Code('W', button);
  EXPECT_EQ(movers.find(Name(4, true)), 0u) << movers;
  // The movers are parents 0, 2, 4, 6, 8 and 10, so parent 10 carries the sixth and last label,
  // and parent 12 must be missing.
  EXPECT_NE(movers.find(std::string(GetLabelText(points[10], kLabelDerived))), std::string::npos);
  // The comma is part of the search because a single letter could also occur inside the type name.
  EXPECT_EQ(movers.find(std::string(GetLabelText(points[12], kLabelDerived)) + ","), std::string::npos);
  const std::string ellipsis(ListString(3, 30));
  EXPECT_EQ(movers.substr(movers.size() - ellipsis.size()), ellipsis);
  std::string destinations = Code('w', button);
  EXPECT_NE(destinations.find(std::string(GetLabelText(points[1], kLabelDerived))), std::string::npos);
  // The two codes must not mix their halves: the first mover may not turn up among the
  // destinations.
  EXPECT_EQ(destinations.find(std::string(GetLabelText(points[0], kLabelDerived)) + ","), std::string::npos);
}

TEST_F(ObjectDescriptionTest, ValueCodesReadOnlyWhatTheBlockHolds) {
  SketchObject* o = page_.MakeBareObject(kKindPoint, 4);
  // A distance item: pixels 96, value 2.5 in unit 1, then a second distance 4 (words 6-11).
  double pixels = 96, value = 2.5, second = 4;
  // The block is made of 32-bit words and a number takes two of them: pixels in words 0-1, the
  // value in 2-3, its unit in 4, the second distance in 8-9. Copying bytes avoids reading a double
  // through a pointer to words.
  std::vector<uint32_t> words(12, 0);
  std::memcpy(&words[0], &pixels, 8);
  std::memcpy(&words[2], &value, 8);
  words[4] = 1;
  std::memcpy(&words[8], &second, 8);
  o->values = MakeValueList(words);
  // Only the beginning is compared, since a unit word may follow the number.
  EXPECT_EQ(Code('1', o).substr(0, 3), "2.5");
  EXPECT_NE(Code('1', o).find(std::string(ListString(7, 10))), std::string::npos) << "the unit word of unit 1";
  EXPECT_EQ(Code('3', o).substr(0, 1), "4");
  EXPECT_EQ(Code('6', o).substr(0, 2), "96");
  // This code prints the first number times one hundred: 96 becomes 9600.
  EXPECT_EQ(Code('8', o).substr(0, 4), "9600");
  // Short and damaged blocks give nothing for what they cannot serve.
  for (uint32_t n : {0u, 1u, 3u, 4u, 7u, 9u}) {
    // The old block is released before the pointer is overwritten, or it would be lost.
    ListFree(&o->values);
    o->values = MakeValueList(std::vector<uint32_t>(words.begin(), words.begin() + n));
    for (char code : std::string("0123456789")) {
      std::string text = Code(code, o);
      // A cut block may still serve some codes, so this asks only for a short text; the helper
      // also checks that the length returned matches the text.
      EXPECT_TRUE(text.size() < 64) << code << " over " << n << " words";
    }
    // The value ends in word 3 and its unit is word 4, so at least five words are needed. With
    // four the number is complete but the unit is missing, and nothing is printed.
    if (n < 5) {
      EXPECT_EQ(Code('1', o), "") << n;
    }
    // The second number fills words 8 and 9, so nine words hold just half of it and must give
    // nothing.
    if (n < 10) {
      EXPECT_EQ(Code('3', o), "") << n;
    }
    if (n < 7) {
      EXPECT_EQ(Code('4', o), "") << n;
    }
  }
  ListFree(&o->values);
  words[4] = 77;  // a damaged unit: the number without a word
  o->values = MakeValueList(words);
  EXPECT_EQ(Code('1', o).substr(0, 3), "2.5");
  EXPECT_EQ(Code('1', o).find(std::string(ListString(7, 10))), std::string::npos);
}

TEST_F(ObjectDescriptionTest, TheVariableIsOneOfTheFourNames) {
  SketchObject* f = page_.MakeBareObject(kKindCalculation, 54);
  for (int32_t variable : {0, 1, 2, 3}) {
    g_variable = variable;
    // The four names follow one another in list 14: variable 0 is item 34 and variable 3 is item
    // 37.
    EXPECT_EQ(Code('z', f), std::string(ListString(14, 34 + variable)));
  }
  g_variable = 9;  // a stored value beyond 0-3
  // Anything above 3 takes the last name, so 9 gives item 37 and does not read further into the
  // list.
  EXPECT_EQ(Code('z', f), std::string(ListString(14, 37)));
  g_variable = -1;
  EXPECT_EQ(Code('z', f), "");
}

TEST_F(ObjectDescriptionTest, TheDescriptionIsMeasuredThenWrittenIntoItsOwnBlock) {
  SketchObject* a = FreePoint(0, 0);
  char* text = DefaultObjectDescription(a, 0);
  ASSERT_NE(text, nullptr);
  // A free point takes item 0, which expands to its type, its label and the fixed words.
  EXPECT_EQ(std::string(text), Name(4, false) + " " + std::string(GetLabelText(a, kLabelDerived)) +
                                   " is an independent object.");
  EngineFree(text);
  // A code longer than a buffer would hold is written whole; a small buffer cuts and terminates.
  StoreLabelText(a, std::string(300, 'q'));
  // The label is read back because the store need not keep all 300 characters; the checks below
  // use whatever length it has.
  const std::string label(LabelText(a));
  ASSERT_GT(label.size(), 200u);
  text = ExpandObjectDescription(a, 0, "^a^a^a^a");
  ASSERT_NE(text, nullptr);
  // Four labels of more than 200 characters make over 800, which shows that the block is sized by
  // the measuring pass and not by a fixed buffer.
  EXPECT_EQ(std::strlen(text), 4 * label.size());
  EngineFree(text);
  char small[8];
  // The return value is the length the full text needs. The eight bytes receive seven characters
  // and the terminator.
  EXPECT_EQ(ExpandDescriptionTemplate('a', 0, {a, 0}, small, sizeof small), static_cast<int32_t>(label.size()));
  EXPECT_EQ(std::strlen(small), 7u);
  {
    AllocFaultPlan full;
    full.exhausted = true;
    ScopedAllocFaults faults(full);
    // With no memory for the block the result is null, not a shortened text. The faults end with
    // this scope.
    EXPECT_EQ(ExpandObjectDescription(a, 0, "^A"), nullptr);
  }
}

/*
** Every plain sentence an object can be described by (the items below 106
** of string list 11) is there and holds only codes the expander knows; every
** sentence a construction row names for an object that does not exist is in
** list 12, and the items the row's objects resolve to end with it ("^#"),
** but for iteration rules, which are never defined themselves. A missing
** item leaves the Properties sheet's description empty.
*/
TEST_F(ObjectDescriptionTest, EveryPlainItemAnObjectCanTakeIsThereWithKnownCodes) {
  // The codes an item may use after a ^; a second ^ is not among them.
  const std::string known = "#:;0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (int32_t item = 0; item < 106; ++item) {
    const std::string text(ListString(kPlainDescriptionList, item));
    EXPECT_FALSE(text.empty()) << "item " << item;
    // The search goes on two characters later, past the code itself. If the ^ is the last
    // character, the start lies beyond the text and the loop ends after reporting it.
    for (size_t at = text.find('^'); at != std::string::npos; at = text.find('^', at + 2)) {
      EXPECT_TRUE(at + 1 < text.size() && known.find(text[at + 1]) != std::string::npos)
          << "item " << item << ": " << text;
    }
  }
  for (int32_t sentence : {2, 3}) EXPECT_FALSE(ListString(12, sentence).empty()) << "sentence " << sentence;
  for (int32_t code = 0; code < kConstructionCodeCount; ++code) {
    const ConstructionCodeRow* row = GetConstructionCodeRow(code);
    // Sentence 0 means that the row names none, so there is nothing to look up.
    if (row->sentence == 0) continue;
    const std::string sentence(ListString(12, row->sentence));
    // The sentence is appended directly to a finished description, so it has to bring its own
    // leading space.
    EXPECT_TRUE(!sentence.empty() && sentence[0] == ' ') << "row " << code << " sentence " << row->sentence;
    if (row->flags & kCcIterationRules) continue;
    // This value means that the image takes its parent's kind, which no object carries itself, so
    // a point is used for it.
    const int32_t kind = row->kind == kKindImageOfFirstParent ? kKindPoint : row->kind;
    // The item can change with the number of parents, so each row is tried with none up to five.
    for (int32_t parents = 0; parents <= 5; ++parents) {
      const int32_t item = DescriptionTemplateIndex(Bare(kind, 4, code, parents), false);
      const std::string text(ListString(kPlainDescriptionList, item));
      EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "^#") << "row " << code << " item " << item;
    }
  }
}

/*
** Every mark-up template an object can be described by (the items below 106
** and the resolved 113 and 114) is there and parses: a missing or broken one
** leaves that object's Script View step without text.
*/
TEST(MarkupDescriptionTemplates, EveryItemAnObjectCanTakeIsThereAndParses) {
  std::vector<int32_t> items;
  for (int32_t item = 0; item < 106; ++item) items.push_back(item);
  items.push_back(113);
  items.push_back(114);
  for (int32_t item : items) {
    const std::string_view pattern = ListString(kMarkupDescriptionList, item);
    EXPECT_FALSE(pattern.empty()) << "item " << item;
    int32_t result = 0;
    Tree tree = ParseTree(pattern, &result);
    // A parse that had to recover is still accepted; a missing tree or a worse result is not.
    EXPECT_TRUE(tree && result <= kParseRecovered) << "item " << item << ": " << pattern;
  }
}

}  // namespace
