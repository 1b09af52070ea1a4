// The object properties model, headless: a scripted sheet stands in for
// the window side's (RunModalDialog), editing the page records as the pages
// would and answering OK or Cancel. Which pages each object gets; for each
// page kind an object whose page loads, changes and applies as one undo
// step that Undo takes back exactly, and whose Cancel leaves it as it was;
// the Value page's name following the label typed; hidden objects shown
// while the sheet is open; picking another object; the presentation and
// link rules; memory running out while the pages are built.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/packed_reals.h"
#include "core/commands/command_table.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/undo/undo.h"
#include "interact/buttons/buttons.h"
#include "interact/properties/pages/page_exchanges.h"
#include "interact/properties/property_pages.h"
#include "interact/targets/action_buttons.h"
#include "kinds/params/parameters.h"
#include "kinds/calc/calculation_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/iteration/iterations.h"
#include "kinds/loci/locus_check.h"
#include "kinds/loci/loci.h"
#include "kinds/tables/tables.h"
#include "kinds/values/calculations.h"
#include "kinds/values/measurements.h"
#include "tests/interact/commands/command_page.h"
#include "tests/kinds/iteration/iteration_fixture.h"
#include "tests/support/sketch_harness.h"
#include "tests/support/test_constructions.h"
#include "text/labels/auto_labels.h"
#include "text/labels/label_placement.h"
#include "text/labels/object_descriptions.h"

namespace {

// The scripted sheet: edits the set and answers.
using SheetScript = std::function<int32_t(PropertyPageSet*)>;
// ScriptedSheet has no parameter through which a test could pass its script, so the script travels
// in this global. It stays set after a run until the next assignment or the end of the fixture.
SheetScript g_sheet;
// Counts the sheets opened since the fixture was made, so that a test can prove that no sheet came
// up at all.
int32_t g_sheetRuns = 0;

// The data pointer is the PropertyPageSet under edit, and the script works on it in place. The
// return value is the sheet's answer, 1 for OK and 0 for Cancel; with no script set the sheet
// answers Cancel.
int32_t ScriptedSheet(int32_t kind, void* data, FieldChangeCallback onChange, int32_t, int32_t) {
  ++g_sheetRuns;
  EXPECT_EQ(kind, kDialogProperties);
  EXPECT_EQ(onChange, &PropertiesChanged);
  return g_sheet ? g_sheet(static_cast<PropertyPageSet*>(data)) : 0;
}

/* The pages that apply to the object, as a bit mask. */
uint32_t PagesOf(SketchObject* o) {
  // Bit k stands for page kind k, the same layout Pages builds, so the two masks compare directly.
  // A 32-bit mask has room for at most 32 page kinds.
  uint32_t mask = 0;
  for (int32_t k = 0; k < kPropertyPageCount; ++k) mask |= PropertyPageApplies(o, k) ? 1u << k : 0;
  return mask;
}
// The expected mask. The bits are combined with OR, so the order of the kinds in a list does not
// matter and a kind named twice counts once.
constexpr uint32_t Pages(std::initializer_list<int32_t> kinds) {
  uint32_t mask = 0;
  for (int32_t k : kinds) mask |= 1u << k;
  return mask;
}

/* What the pages may change of an object, as text, to compare before and after. */
std::string PropertyState(SketchObject* o) {
  // The tests compare two of these strings for equality, so a property left out here could change
  // on Cancel or survive Undo without being noticed. Real numbers print with six decimals, and a
  // smaller difference does not show.
  std::string s = "hidden " + std::to_string(o->hidden) + " selectable " + std::to_string(o->selectable) +
                  " label '" + std::string(LabelText(o)) + "' origin " + std::to_string(o->label.origin) +
                  " shown " + std::to_string(o->label.shown) + " flags " + std::to_string(o->label.flags) +
                  " size " + std::to_string(o->label.style.size);
  if (const ValueObjectData* v = ValueDataOf(o)) {
    s += " precision " + std::to_string(v->precision) + " name " + std::to_string(v->nameStyle);
  }
  if (IsParameter(o)) {
    const ParameterSettings& p = CalculationDataOf(o)->settings;
    s += " value " + std::to_string(GetParameterValue(o)) + " range " + std::to_string(p.rangeStart) + ".." +
         std::to_string(p.rangeEnd) + " flags " + std::to_string(p.flags);
  }
  // The kind is checked before LocusData is called, so that other objects skip this part; the
  // table part below does the same.
  if (const LocusKindData* l = o->kind == kKindLocus ? LocusData(o) : nullptr) {
    s += " samples " + std::to_string(l->sampleCount) + " dots " + std::to_string(l->pointsOnly) + " domain " +
         std::to_string(l->rangeStart) + ".." + std::to_string(l->rangeEnd);
  }
  // The entries are printed as the raw integers of the values list. A button's animation entries
  // are stored there, speed included, so a change of speed shows up as a different number.
  if (const ActionButton* b = ButtonData(o)) {
    s += " type " + std::to_string(b->type) + " options " + std::to_string(b->options) + "/" +
         std::to_string(b->secondOption) + " id " + std::to_string(b->buttonId) + " url '" + (b->url ? b->url : "") +
         "' entries";
    for (uint32_t i = 0; i < ListCount(o->values); ++i) s += " " + std::to_string(ListItemAt(o->values, i));
  }
  // The settings are reached through the iteration the object belongs to. An iterated image
  // therefore reports the depth and flags kept by its rule, which is where the Iteration page's
  // changes end up.
  if (const IterationRuleData* r = RuleData(IterationOfObject(o))) {
    s += " depth " + std::to_string(r->depth) + " final " + std::to_string(r->finalOnly) + " random " +
         std::to_string(r->randomPlacement);
  }
  if (const TableKindData* t = o->kind == kKindTable ? TableDataOf(o) : nullptr) {
    s += " tracks " + std::to_string(t->tracksLastRow);
  }
  return s;
}

// The command tests' page (points A, B, C, D, the segment AB, the length of
// AB, a caption...) in a document of its own.
class PropertiesTest : public CommandPage {
 public:
  using CommandPage::A;
  using CommandPage::B;
  using CommandPage::length;
  // The harness's page is put into a document because the tests read the document's changed mark
  // and the link test adds a second page to it. The page is then made current and the selection
  // emptied, so that each test starts from the same state.
  PropertiesTest() {
    h.ui().Services().RunModalDialog = ScriptedSheet;
    g_sheetRuns = 0;
    EXPECT_EQ(NewSketchDocument(&document, nullptr), kResultOk);
    EXPECT_EQ(AttachDocumentItem(document, h.page(), 1), kResultOk);
    SetCurrentPage(h.page());
    DeselectAll();
  }
  // The script goes first, since it may hold references to locals of the test that has just ended.
  // The harness's page is taken out of the document before the document is freed, because it is
  // still needed afterwards, when it becomes the current page again.
  ~PropertiesTest() override {
    g_sheet = nullptr;
    RemoveDocumentItem(document, 0, 1, false);
    FreeSketchDocument(document);
    SetCurrentPage(h.page());
  }

  /* A button of the type with its automatic caption. */
  SketchObject* Button(int32_t type, std::initializer_list<SketchObject*> targets) {
    SketchObject* b = h.Build(kCodeActionButton, targets);
    // The type must be in place before the caption is composed, because the wording follows from
    // it: a hide button and a move button get different captions.
    ButtonData(b)->type = type;
    b->label.origin = kLabelFiller;
    GetTypeAndLabelText(b, 0, kLabelLetter, nullptr, 0, false);
    return b;
  }
  // The traced object must depend on the driver, and the driver must lie on the path, as the
  // objects from Driven do. The check is an EXPECT because a fatal ASSERT cannot be used in a
  // function that returns a value.
  SketchObject* LocusOf(SketchObject* traced, SketchObject* driver, SketchObject* path) {
    HandleList parents = 0;
    EXPECT_TRUE(MakeLocusParents(traced, driver, path, &parents));
    int32_t status = 0;
    SketchObject* locus = CreateObjectByCode(kCodeLocus, nullptr, parents, 0, true, false, &status);
    RecomputeObject(locus, nullptr, true);
    return locus;
  }
  /* A point on a circle, a segment from it and that segment's midpoint. */
  void Driven(SketchObject** driver, SketchObject** circle, SketchObject** segment, SketchObject** mid) {
    *circle = h.Build(kCodeCircleByPoint, {h.Point(400, 300), h.Point(450, 300)});
    *driver = h.Build(kCodePointOnPath, {*circle}, {1.0, 0.0});
    *segment = h.Build(kCodeSegment, {*driver, A});
    *mid = h.Build(kCodeMidpoint, {*segment});
  }
  // Iterates the map from p to its translation by (10, 0), then searches the children of the
  // resulting rule for the first iterated image. The result is null when there is none, so callers
  // check it before relying on it.
  SketchObject* IteratedImage() {
    SketchObject* p = h.Point(20, 20);
    SketchObject* q = TranslationOf(p, 10, 0);
    SketchObject* rule = IterateMapping({p, q}, 1, 1, 3);
    for (uint32_t item : ListSpan(rule->children)) {
      SketchObject* c = ObjectFromHandle(item);
      if (c && c->kind == kKindIteratedImage) return c;
    }
    return nullptr;
  }
  // Opens the properties of one object with the given script as the sheet. It returns 1 after OK,
  // and 0 after Cancel or when the pages could not be built. The script stays in g_sheet
  // afterwards, so a test that opens a sheet by another way must set its own first.
  int32_t Run(SketchObject* o, int32_t kind, const SheetScript& script, int32_t* cancelled = nullptr) {
    g_sheet = script;
    return RunObjectProperties(o, kind, cancelled);
  }

  // Made by the constructor and freed by the destructor; the harness's page is its first item.
  SketchDocument* document = nullptr;
};

// Asks for the pages directly, without opening a sheet. The pairs to watch are objects of one kind
// with different pages: the locus of a midpoint has a Label page while the locus of a segment has
// none, and a parameter has the Value page of a measurement plus a page of its own.
TEST_F(PropertiesTest, EachObjectGetsThePagesOfItsKindAndOfTheRules) {
  SketchObject *driver, *circle, *segment, *mid;
  Driven(&driver, &circle, &segment, &mid);
  SketchObject* parameter = MakeParameter(2, 0, 10, 1, 1, 0);
  SketchObject* table = h.Build(kCodeTable, {length});
  SketchObject* image = IteratedImage();
  struct Case {
    const char* name;
    SketchObject* object;
    uint32_t pages;
  };
  const Case cases[] = {
      {"caption", caption, Pages({kPageObject})},
      {"point", A, Pages({kPageObject, kPageLabel})},
      {"segment", segment, Pages({kPageObject, kPageLabel})},
      {"circle", circle, Pages({kPageObject, kPageLabel})},
      {"hide button", Button(kButtonHide, {A}), Pages({kPageObject, kPageLabel, kPageHideShow})},
      {"animate button", Button(kButtonAnimate, {A}), Pages({kPageObject, kPageLabel, kPageAnimation})},
      {"move button", Button(kButtonMove, {A, B}), Pages({kPageObject, kPageLabel, kPageMove})},
      {"scroll button", Button(kButtonScroll, {A}), Pages({kPageObject, kPageLabel, kPageScroll})},
      {"URL button", Button(kButtonLinkUrl, {}), Pages({kPageObject, kPageLabel, kPageLink})},
      {"presentation", Button(kButtonPresentation, {}), Pages({kPageObject, kPageLabel, kPagePresentation})},
      {"locus of a point", LocusOf(mid, driver, circle), Pages({kPageObject, kPageLabel, kPageLocus})},
      {"locus of a segment", LocusOf(h.Build(kCodeSegment, {mid, B}), driver, circle),
       Pages({kPageObject, kPageLocus})},
      {"measurement", length, Pages({kPageObject, kPageLabel, kPageValue})},
      {"parameter", parameter, Pages({kPageObject, kPageLabel, kPageValue, kPageParameter})},
      {"table", table, Pages({kPageObject, kPageTable})},
      {"iterated image", image, Pages({kPageObject, kPageIteration})},
      {"iteration rule", RuleOf(image), Pages({kPageObject, kPageIteration})},
  };
  for (const Case& c : cases) {
    // A case whose object could not be made stops the test here, with its name, before its pages
    // are asked for.
    ASSERT_NE(c.object, nullptr) << c.name;
    EXPECT_EQ(PagesOf(c.object), c.pages) << c.name;
  }
  // A null object and a kind one past the last are answered with false, and such a kind has 0
  // items, so callers may ask without checking first.
  EXPECT_FALSE(PropertyPageApplies(nullptr, kPageObject));
  EXPECT_FALSE(PropertyPageApplies(A, kPropertyPageCount));
  EXPECT_EQ(PropertyPageItemCount(kPropertyPageCount), 0);
  // The number of records on each page, indexed by page kind. A kind added without a number here
  // would get 0 from the initializer, and the loop would then fail for it unless the page really
  // has no items.
  const int32_t items[kPropertyPageCount] = {8, 5, 6, 4, 14, 3, 2, 1, 4, 7, 4, 6, 1};
  for (int32_t k = 0; k < kPropertyPageCount; ++k) EXPECT_EQ(PropertyPageItemCount(k), items[k]) << k;
}

// One page of one object: what the sheet changes and what OK must show.
struct PageCase {
  // Serves both in failure messages and, reduced to letters and digits, as the name of the test,
  // so it must stay unique after that reduction.
  const char* name;
  // A function instead of an object, because the table of cases is filled before any fixture
  // exists and the object needs the fixture's page.
  std::function<SketchObject*(PropertiesTest*)> make;
  int32_t kind;
  std::function<void(FieldRecord*)> edit;  // the page's records, as the user changes them
  // Tells whether the object itself, read after OK, carries the edit; the page's records are not
  // consulted.
  std::function<bool(SketchObject*)> applied;
};

// GoogleTest finds this by argument lookup and prints the case by its name; without it a failure
// would show the bytes of the struct.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class PageKinds : public PropertiesTest, public ::testing::WithParamInterface<PageCase> {};

/*
** For each page kind: the page opens on the kind asked for, OK applies the
** edit as one undo step ("Change") that Undo takes back exactly and marks the
** document changed; the same edit with Cancel changes nothing at all, and
** OK without an edit records no step.
*/
TEST_P(PageKinds, OkAppliesOneUndoStepAndCancelChangesNothing) {
  const PageCase& c = GetParam();
  SketchObject* o = c.make(this);
  ASSERT_NE(o, nullptr);
  // The Object page's description names the object, which gives it and its ancestors their real
  // labels when they have none yet, as showing them would: that happens on opening, whatever the
  // answer. What the sheet itself changes is measured from there.
  EngineFree(DefaultObjectDescription(o, 0));
  const std::string before = PropertyState(o);
  // Taken after the object is made, since making it may have recorded steps of its own; the checks
  // below are relative to this depth.
  const int32_t depth = h.UndoDepth();
  // Builds the sheet script for one answer, so that Cancel and OK run exactly the same edit. The
  // answer is captured by value because it is a parameter of this lambda and is gone by the time
  // the sheet runs; the case outlives both and can be held by reference.
  auto edit = [&](int32_t answer) {
    return [&, answer](PropertyPageSet* set) {
      EXPECT_EQ(set->openKind, c.kind);
      EXPECT_NE(set->pages[c.kind], nullptr);
      // EXPECT_NE above does not end the script, so a missing page is tested again here to keep a
      // failure from turning into a crash.
      if (set->pages[c.kind]) c.edit(set->pages[c.kind]);
      PropertiesChanged(set);  // the page's save
      // The kind left here on closing is the page the sheet was showing; it is what
      // LastPropertiesPage gives afterwards.
      set->openKind = c.kind;
      return answer;
    };
  };
  int32_t cancelled = 0;
  EXPECT_EQ(Run(o, c.kind, edit(0), &cancelled), 0);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(PropertyState(o), before) << "Cancel";
  EXPECT_EQ(h.UndoDepth(), depth);
  EXPECT_EQ(document->changed, 0);

  // The save runs here as well, on untouched records, so this shows that saving a page is not in
  // itself taken for an edit.
  EXPECT_EQ(Run(o, c.kind, [](PropertyPageSet* set) {
    PropertiesChanged(set);
    return 1;
  }), 1);
  EXPECT_EQ(PropertyState(o), before) << "OK without an edit";
  EXPECT_EQ(h.UndoDepth(), depth) << "records no step";

  // The flag still holds 1 from the cancelled run, so finding 0 afterwards proves that OK writes
  // it and does not merely leave it alone.
  EXPECT_EQ(Run(o, c.kind, edit(1), &cancelled), 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_TRUE(c.applied(o)) << PropertyState(o);
  EXPECT_EQ(h.UndoDepth(), depth + 1) << "one step";
  EXPECT_EQ(document->changed, 1);
  EXPECT_EQ(LastPropertiesPage(), c.kind);
  const std::string after = PropertyState(o);
  // Argument 0 undoes and 1 redoes. Comparing the whole state both ways catches a property that
  // was applied but left out of the undo step.
  UndoCommand(0);
  EXPECT_EQ(PropertyState(o), before) << "Undo";
  UndoCommand(1);
  EXPECT_EQ(PropertyState(o), after) << "Redo";
}

// Each edit must really change the object its case makes: the test expects exactly one undo step
// after OK, and an edit that leaves the object as it was records none.
const PageCase kPageCases[] = {
    {"object", [](PropertiesTest* t) { return t->A; }, kPageObject,
     [](FieldRecord* r) {
       // The checked box must become the state kHiddenByUser, not just some nonzero value, and the
       // object must also end up outside the selection.
       r[kObjectItemHidden].value.integer = 1;
       r[kObjectItemSelectable].value.integer = 0;
     },
     [](SketchObject* o) { return o->hidden == kHiddenByUser && o->selectable == 0 && !IsSelected(o); }},
    {"label", [](PropertiesTest* t) { return t->A; }, kPageLabel,
     [](FieldRecord* r) {
       StoreFieldText(&r[kLabelItemText], "P₁");
       r[kLabelItemShown].value.integer = 1;
       r[kLabelItemUseInTools].value.integer = 1;
       // The style record holds a pointer, and the edit writes through it. The size is part of
       // PropertyState, so the Cancel run also proves that this write does not reach the object's
       // own style before OK.
       static_cast<TextStyle*>(r[kLabelItemStyle].value.pointer)->size = 24;
     },
     [](SketchObject* o) {
       return LabelText(o) == "P₁" && o->label.origin == kLabelTyped && IsLabelShown(o) && o->label.flags == 1 &&
              o->label.style.size == 24;
     }},
    {"locus", [](PropertiesTest* t) {
       SketchObject *driver, *circle, *segment, *mid;
       t->Driven(&driver, &circle, &segment, &mid);
       return t->LocusOf(mid, driver, circle);
     }, kPageLocus,
     [](FieldRecord* r) {
       r[kLocusItemSamples].value.integer = 77;
       r[kLocusItemDiscrete].value.integer = 1;
     },
     [](SketchObject* o) { return LocusData(o)->sampleCount == 77 && LocusData(o)->pointsOnly == 1; }},
    {"value", [](PropertiesTest* t) { return t->length; }, kPageValue,
     [](FieldRecord* r) {
       r[kValueItemPrecision].value.integer = 4;
       r[kValueItemName].value.integer = kValueNoName;
     },
     [](SketchObject* o) { return ValueDataOf(o)->precision == 4 && ValueDataOf(o)->nameStyle == kValueNoName; }},
    {"animation", [](PropertiesTest* t) {
       // Choice 2 of the speed list must come out as speed 5 in the button's first entry. The
       // speed is stored packed in the values list, so the check unpacks it, and without an entry
       // there would be nothing to read.
       SketchObject* b = t->Button(kButtonAnimate, {t->A});
       FixAnimationEntries(b);  // a button as the command makes it, with its entries
       return b;
     }, kPageAnimation,
     [](FieldRecord* r) { r[kAnimationItemSpeedChoice].value.integer = 2; },
     [](SketchObject* o) { return UnpackReal32(reinterpret_cast<AnimationEntry*>(ListItems(o->values))->speed) == 5; }},
    {"hide/show", [](PropertiesTest* t) { return t->Button(kButtonHide, {t->A}); }, kPageHideShow,
     [](FieldRecord* r) {
       // The mode is kept as the button's type: choosing mode 0 turns the hide button made here
       // into a show button, while the fade goes into its options.
       r[kHideShowItemMode].value.integer = 0;
       r[kHideShowItemFades].value.integer = 1;
     },
     [](SketchObject* o) { return ButtonData(o)->type == kButtonShow && ButtonData(o)->options == kHideShowFades; }},
    {"move", [](PropertiesTest* t) { return t->Button(kButtonMove, {t->A, t->B}); }, kPageMove,
     [](FieldRecord* r) {
       r[kMoveItemSpeed].value.integer = kMoveInstant;
       r[kMoveItemOnce].value.integer = 1;
     },
     [](SketchObject* o) { return ButtonData(o)->options == kMoveInstant && ButtonData(o)->secondOption == 1; }},
    {"scroll", [](PropertiesTest* t) { return t->Button(kButtonScroll, {t->A}); }, kPageScroll,
     [](FieldRecord* r) { r[kScrollItemCentre].value.integer = 1; },
     [](SketchObject* o) { return ButtonData(o)->options == 1; }},
    {"link", [](PropertiesTest* t) { return t->Button(kButtonLinkUrl, {}); }, kPageLink,
     [](FieldRecord* r) {
       // The record owns its text as an engine block, so the old one is freed and the new one
       // comes from the engine's allocator too. The size of the array includes the terminating
       // null: 21 characters take 22 bytes.
       EngineFree(r[kLinkItemUrl].value.text);
       const char url[] = "https://example.org/a";
       r[kLinkItemUrl].value.text = static_cast<char*>(EngineAlloc(sizeof url, 0));
       std::memcpy(r[kLinkItemUrl].value.text, url, sizeof url);
     },
     [](SketchObject* o) { return std::string(ButtonData(o)->url) == "https://example.org/a"; }},
    {"presentation", [](PropertiesTest* t) {
       // Two targets are needed, because with a single one the page does not offer the choice of
       // order.
       return t->Button(kButtonPresentation, {t->Button(kButtonHide, {t->A}), t->Button(kButtonShow, {t->B})});
     }, kPagePresentation,
     [](FieldRecord* r) {
       r[kPresentItemSequential].value.integer = 1;
       // Times are kept in tenths of a second, so a pause of 2.5 is stored as 25 in secondOption.
       r[kPresentItemPause].value.real = 2.5;
       r[kPresentItemEraseTraces].value.integer = 1;
     },
     [](SketchObject* o) {
       return ButtonData(o)->options == (kPresentSequential | kPresentEraseTracesFirst) &&
              ButtonData(o)->secondOption == 25;
     }},
    {"iteration", [](PropertiesTest* t) { return t->IteratedImage(); }, kPageIteration,
     [](FieldRecord* r) {
       // The edit is made on the iterated image, but the depth and the final-only flag must arrive
       // in its rule, which is where the check looks.
       r[kIterationItemDepth].value.integer = 5;
       r[kIterationItemFinalOnly].value.integer = 1;
     },
     [](SketchObject* o) { return RuleData(RuleOf(o))->depth == 5 && RuleData(RuleOf(o))->finalOnly == 1; }},
    {"parameter", [](PropertiesTest*) { return MakeParameter(2, 0, 10, 1, 1, 0); }, kPageParameter,
     [](FieldRecord* r) {
       // The ends are given the wrong way round on purpose: a start of 10 and an end of 5 must be
       // stored as the range 5 to 10. The discrete choice becomes bit 4 of the flags.
       r[kParameterItemStart].value.real = 10;
       r[kParameterItemEnd].value.real = 5;
       r[kParameterItemDiscrete].value.integer = 1;
     },
     [](SketchObject* o) {
       const ParameterSettings& s = CalculationDataOf(o)->settings;
       return s.rangeStart == 5 && s.rangeEnd == 10 && (s.flags & 4);
     }},
    {"table", [](PropertiesTest* t) {
       // Tracking is switched on beforehand, so that clearing the box in the edit is a real
       // change.
       SketchObject* table = MakeObject(kCodeTable, {t->length});
       SetTableTracksLastRow(table, true);
       return table;
     }, kPageTable, [](FieldRecord* r) { r[kTableItemTracks].value.integer = 0; },
     [](SketchObject* o) { return TableDataOf(o)->tracksLastRow == 0; }},
};

INSTANTIATE_TEST_SUITE_P(EveryPage, PageKinds, ::testing::ValuesIn(kPageCases),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                           // Test names may not contain characters such as a slash or a space, so
                           // these are dropped: hide/show becomes hideshow.
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

TEST_F(PropertiesTest, AHiddenObjectShowsWhileTheSheetIsOpenAndHidesAgainOnCancel) {
  // Hidden by the system and not by the user, so that a restore which merely wrote the user's
  // hidden state would be caught.
  ASSERT_EQ(SetObjectHidden(A, kHiddenBySystem, false), kResultOk);
  const int32_t depth = h.UndoDepth();
  // The values start at -1, which neither the hidden state nor the undo depth takes, so the checks
  // after the run also fail if the script was not called.
  int32_t hiddenWhileOpen = -1, depthWhileOpen = -1;
  Run(A, kPageObject, [&](PropertyPageSet* set) {
    hiddenWhileOpen = A->hidden;
    depthWhileOpen = h.UndoDepth();
    // The box tells how the object was before the sheet opened, not that it is being shown for the
    // moment.
    EXPECT_EQ(set->pages[kPageObject][kObjectItemHidden].value.integer, 1);
    return 0;
  });
  EXPECT_EQ(hiddenWhileOpen, kShown);
  EXPECT_EQ(depthWhileOpen, depth);
  EXPECT_EQ(A->hidden, kHiddenBySystem) << "its own hidden state back";
  EXPECT_FALSE(IsSelected(A));
  EXPECT_EQ(h.UndoDepth(), depth);
  // OK with the box still checked keeps the state it had; no step.
  Run(A, kPageObject, [](PropertyPageSet*) { return 1; });
  EXPECT_EQ(A->hidden, kHiddenBySystem);
  EXPECT_EQ(h.UndoDepth(), depth);
}

TEST_F(PropertiesTest, TheValueNameFollowsTheLabelTyped) {
  // The rule can only be seen at work on a value that does not use its label as its name yet.
  ASSERT_NE(ValueDataOf(length)->nameStyle, kValueNameLabel);
  std::vector<int32_t> choices;
  Run(length, kPageLabel, [&](PropertyPageSet* set) {
    FieldRecord* label = set->pages[kPageLabel];
    // A reference into the Value page's record, so that each read in the loop sees what
    // PropertiesChanged has just written there.
    const int32_t& choice = set->pages[kPageValue][kValueItemName].value.integer;
    for (const char* text : {"A", "AB", "   ", "CD"}) {
      StoreFieldText(&label[kLabelItemText], text);
      PropertiesChanged(set);
      choices.push_back(choice);
    }
    return 1;
  });
  // Typing gives current label, more typing keeps it, blanks clear it to no
  // name, and a label typed then leaves the choice, no longer the object's own, as it is.
  EXPECT_EQ(choices, (std::vector<int32_t>{kValueNameLabel, kValueNameLabel, kValueNoName, kValueNoName}));
  // The label and the name choice are applied independently: the last text typed becomes the label
  // although the value ends up showing no name.
  EXPECT_EQ(LabelText(length), "CD");
  EXPECT_EQ(ValueDataOf(length)->nameStyle, kValueNoName);
}

TEST_F(PropertiesTest, ALongLabelIsCutOnACharacterAndKeptWhenNotEdited) {
  std::string label;
  for (int i = 0; i < 200; ++i) label += "点";  // 600 bytes, more than the page's buffer
  ASSERT_EQ(SetLabelText(A, label, false), kResultOk);
  std::string loaded;
  Run(A, kPageLabel, [&](PropertyPageSet* set) {
    const FieldRecord& r = set->pages[kPageLabel][kLabelItemText];
    EXPECT_EQ(r.type, kFieldText);
    EXPECT_EQ(r.max, kLabelTextBytes);
    loaded = r.value.text;
    return 1;
  });
  // The character takes three bytes in UTF-8, so 255 bytes hold exactly 85 whole characters of the
  // 200.
  EXPECT_EQ(loaded.size(), 255u);
  EXPECT_EQ(loaded, label.substr(0, 255));
  EXPECT_EQ(LabelText(A), label) << "OK without an edit keeps the whole label";
}

TEST_F(PropertiesTest, AValueOfItsOwnNameStyleKeepsItWhenNoChoiceIsMade) {
  // Set directly on the object, so that the page has to load a style the user did not choose there
  // and hand it back unchanged on OK.
  ValueDataOf(length)->nameStyle = kValueNameCustom;
  Run(length, kPageValue, [](PropertyPageSet* set) {
    EXPECT_EQ(set->pages[kPageValue][kValueItemName].value.integer, kValueNameCustom);
    return 1;
  });
  EXPECT_EQ(ValueDataOf(length)->nameStyle, kValueNameCustom);
}

TEST_F(PropertiesTest, PickingAnotherObjectAppliesTheFirstAndCancelKeepsIt) {
  Run(A, kPageObject, [&](PropertyPageSet* set) {
    set->pages[kPageObject][kObjectItemSelectable].value.integer = 0;
    // PropertiesPicked does not switch objects itself but hands back a function to be called
    // afterwards. The test plays the dialog's part: it casts the pointer back and calls it on the
    // same set.
    void* followUp = nullptr;
    EXPECT_EQ(PropertiesAcceptPick(B, set), 1);
    PropertiesPicked(B, set, &followUp);
    EXPECT_EQ(followUp, reinterpret_cast<void*>(&SwitchPropertiesObject));
    EXPECT_EQ(reinterpret_cast<PropertiesFollowUp>(followUp)(set), 1);
    // The same set now describes B, so the next edit falls on B, and answering 0 cancels that edit
    // alone.
    EXPECT_EQ(set->pages[kPageObject][kObjectItemObject].value.pointer, B);
    EXPECT_EQ(h.Selection(), std::vector<SketchObject*>{B});
    set->pages[kPageObject][kObjectItemSelectable].value.integer = 0;
    return 0;
  });
  EXPECT_EQ(A->selectable, 0) << "applied when B was picked";
  EXPECT_EQ(B->selectable, 1) << "B's change cancelled";
  // The single step is A's change, recorded at the switch; the cancelled change to B adds none.
  EXPECT_EQ(h.UndoDepth(), 1);
}

TEST_F(PropertiesTest, ThePresentationPressIsAToggleThatOnlyStops) {
  SketchObject* move = Button(kButtonMove, {A, B});
  SketchObject* show = Button(kButtonShow, {B});
  SketchObject* present = Button(kButtonPresentation, {move, show});
  auto toSequential = [](PropertyPageSet* set) {
    set->pages[kPagePresentation][kPresentItemSequential].value.integer = 1;
    return 1;
  };
  Run(present, kPagePresentation, toSequential);
  EXPECT_FALSE(IsButtonRunning(present)) << "a stopped presentation is not started";
  // The order is set back to simultaneous, so that the second run changes it again; without a
  // change there would be no reason to stop the presentation.
  ButtonData(present)->options = 0;
  ButtonData(present)->secondOption = 600;
  ButtonData(move)->options = kMoveSlow;
  ASSERT_EQ(PressActionButton(present), kResultOk);
  // The slow move is there to keep the presentation going until the sheet opens. If it had already
  // ended, the check for a stopped presentation would pass without proving anything.
  ASSERT_TRUE(IsButtonRunning(present));
  Run(present, kPagePresentation, toSequential);
  EXPECT_FALSE(IsButtonRunning(present)) << "a running one whose order changes is stopped";
  EXPECT_EQ(ButtonData(present)->options & kPresentSequential, kPresentSequential);
}

TEST_F(PropertiesTest, PresentationTimesAreHeldToFiveMinutesAndOneTargetHasNoOrder) {
  SketchObject* single = Button(kButtonPresentation, {Button(kButtonHide, {A})});
  Run(single, kPagePresentation, [](PropertyPageSet* set) {
    FieldRecord* r = set->pages[kPagePresentation];
    EXPECT_EQ(r[kPresentItemSequential].flags, 0);
    EXPECT_EQ(r[kPresentItemStopWhen].value.integer, 1) << "the first action ends it";
    r[kPresentItemStopWhen].value.integer = 2;
    // 400 seconds are cut to the limit of 300 and stored in tenths, which gives 3000. Stop choice
    // 2 selects the time limit, so it is the limit and not a pause that lands in secondOption.
    r[kPresentItemTimeLimit].value.real = 400;
    return 1;
  });
  EXPECT_EQ(ButtonData(single)->secondOption, 3000);
  EXPECT_EQ(ButtonData(single)->options, kPresentStopAfterTime);
  Run(single, kPagePresentation, [](PropertyPageSet* set) {
    // A negative time is raised to 0 and not refused, so OK still goes through.
    set->pages[kPagePresentation][kPresentItemTimeLimit].value.real = -3;
    return 1;
  });
  EXPECT_EQ(ButtonData(single)->secondOption, 0);
}

TEST_F(PropertiesTest, TheLinkPageNamesPagesAndGivesAChosenButtonAFreshId) {
  SketchObject* link = Button(kButtonLinkPage, {});
  Run(link, kPageLink, [](PropertyPageSet* set) {
    FieldRecord* r = set->pages[kPageLink];
    EXPECT_EQ(r[kLinkItemPage].flags, 0) << "one page: no page to choose";
    EXPECT_EQ(r[kLinkItemPage].value.integer, 0);
    EXPECT_STREQ(r[kLinkItemUrl].value.text, kDefaultLinkUrl);
    return 1;
  });
  EXPECT_EQ(ButtonData(link)->url, nullptr) << "the default address is no URL";
  // A second page with two pressable buttons, the second with an id.
  Sketch* other = nullptr;
  ASSERT_EQ(AddPage(document, &other, 1), kResultOk);
  {
    // New objects go to the current page, so the other page has to be current while its point and
    // buttons are made.
    ScopedCurrentPage there(other);
    SketchObject* p = MakeFreePoint(10, 10);
    MakeObject(kCodeActionButton, {p});
    SketchObject* second = MakeObject(kCodeActionButton, {p});
    // The first button stays without an id. With 7 as the largest id on the page, the fresh one
    // given to it below must be 7 + 1 = 8.
    ButtonData(second)->buttonId = 7;
  }
  SetCurrentPage(h.page());
  Run(link, kPageLink, [](PropertyPageSet* set) {
    FieldRecord* r = set->pages[kPageLink];
    EXPECT_NE(r[kLinkItemPage].flags, 0);
    r[kLinkItemToUrl].value.integer = 0;
    // The choice counts pages from 1, with 0 for no page, so 2 is the page just added.
    // RemoveDocumentItem counts from 0 and knows the same page as item 1.
    r[kLinkItemPage].value.integer = 2;
    r[kLinkItemButton].value.integer = 1;  // the button without an id
    return 1;
  });
  EXPECT_EQ(ButtonData(link)->type, kButtonLinkPage);
  // The link keeps the page's id and not the position chosen in the list.
  EXPECT_EQ(ButtonData(link)->link.pageId, other->pageId);
  EXPECT_EQ(ButtonData(link)->secondOption, 8) << "one more than the page's largest id";
  // The point was made first on that page, so the object after it is the button that had no id.
  EXPECT_EQ(ButtonData(other->firstObject->orderNext)->buttonId, 8);
  int32_t chosen = -1;
  // Reopening goes the opposite way: the stored page id and button id 8 must lead back to page
  // choice 2 and button choice 1.
  Run(link, kPageLink, [&](PropertyPageSet* set) {
    chosen = set->pages[kPageLink][kLinkItemButton].value.integer;
    EXPECT_EQ(set->pages[kPageLink][kLinkItemPage].value.integer, 2);
    return 0;
  });
  EXPECT_EQ(chosen, 1);
  // The target page deleted: no target.
  RemoveDocumentItem(document, 1, 1, true);
  Run(link, kPageLink, [](PropertyPageSet* set) {
    EXPECT_EQ(set->pages[kPageLink][kLinkItemPage].value.integer, 0);
    return 0;
  });
}

TEST_F(PropertiesTest, CancellingANewButtonsPropertiesTakesTheButtonBack) {
  // Set directly and not through Run, because CreateActionButton opens the sheet itself. The page
  // asked for must be the one that belongs to the button's type.
  g_sheet = [](PropertyPageSet* set) {
    EXPECT_EQ(set->openKind, kPageMove);
    return 0;
  };
  // Cancel undoes the creation as a whole: the caller gets null, no button is left on the page and
  // no step is left to undo.
  EXPECT_EQ(CreateActionButton(kButtonMove, MakeList({A, B}), 0, 1, 1), nullptr);
  EXPECT_EQ(h.CountOfKind(kKindActionButton), 0);
  EXPECT_EQ(h.UndoDepth(), 0);
  g_sheet = [](PropertyPageSet* set) {
    set->pages[kPageMove][kMoveItemSpeed].value.integer = kMoveFast;
    return 1;
  };
  SketchObject* button = CreateActionButton(kButtonMove, MakeList({A, B}), 0, 1, 1);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(ButtonData(button)->options, kMoveFast);
  EXPECT_EQ(h.UndoDepth(), 1) << "the creation step alone";
}

TEST_F(PropertiesTest, ThePropertiesCommandOpensThePageShownLast) {
  // The sheet is cancelled here, so the page shown last is remembered whatever the answer.
  Run(length, kPageValue, [](PropertyPageSet*) { return 0; });
  EXPECT_EQ(LastPropertiesPage(), kPageValue);
  DeselectAll();
  SelectObject(length);
  int32_t opened = -1;
  g_sheet = [&](PropertyPageSet* set) {
    opened = set->openKind;
    // Stands for the user turning to the Label page before closing, which makes it the page the
    // next sheet starts on.
    set->openKind = kPageLabel;
    return 0;
  };
  GetCommandHandler(kHandlerProperties)(0);
  EXPECT_EQ(opened, kPageValue);
  // A point has no Value page: its Object page opens.
  DeselectAll();
  SelectObject(A);
  // The previous sheet closed on the Label page, which a point has too, so this one opens there.
  GetCommandHandler(kHandlerProperties)(0);
  EXPECT_EQ(opened, kPageLabel);
  // Asked outright for a page the point does not have, the sheet falls back to the Object page.
  Run(A, kPageValue, [&](PropertyPageSet* set) {
    opened = set->openKind;
    return 0;
  });
  EXPECT_EQ(opened, kPageObject);
}

TEST_F(PropertiesTest, PagesThatCannotBeBuiltShowNoSheetAndLeaveNothingBehind) {
  // Opening the sheet shows a hidden object, so a build that fails must also put this state back,
  // not just free its memory.
  ASSERT_EQ(SetObjectHidden(A, kHiddenByUser, false), kResultOk);
  const int64_t blocks = EngineLiveBlocks();
  bool built = true;
  for (int64_t n = 0; n < 8 && built; ++n) {
    PropertyPageSet set{};
    {
      // The inner scope limits the failing allocations to the build itself; applying, freeing and
      // the checks run with memory available again.
      ScopedAllocFaults faults({.succeedFirst = n});
      built = BuildPropertyPages(&set, A, kPageLabel);
    }
    if (built) {
      ApplyPropertyPages(&set, false);
      FreePropertyPages(&set);
    }
    EXPECT_EQ(A->hidden, kHiddenByUser) << n;
    EXPECT_EQ(EngineLiveBlocks(), blocks) << n;
  }
  // With no memory at all the run must answer 0 although the script would say OK, and the run
  // count of 0 shows that the sheet was not even opened.
  ScopedAllocFaults faults({.exhausted = true});
  EXPECT_EQ(Run(A, kPageObject, [](PropertyPageSet*) { return 1; }), 0);
  EXPECT_EQ(g_sheetRuns, 0);
}

}  // namespace
