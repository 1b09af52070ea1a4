// Previous-version documents read from files made by the tests' own writer
// (tests/support/old_documents.h), in both byte orders: the page of every
// kind compared object by object, the header's checks, the records' range
// checks, damaged and cut files, the trailing blocks and memory failures.
#include "core/document/previous/old_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "core/document/document_file.h"
#include "core/document/previous/old_payloads.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/sketch.h"
#include "core/services/font_table.h"
#include "interact/commands/old_button_payload.h"
#include "kinds/calc/calculation_kind_data.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/data/locus_kind_data.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/table_kind_data.h"
#include "kinds/data/value_kind_data.h"
#include "tests/core/document/document_fixture.h"
#include "tests/support/document_scenes.h"
#include "tests/support/fake_text_port.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/old_documents.h"
#include "text/drawing/text_drawing.h"
#include "text/install_text.h"
#include "text/labels/auto_labels.h"
#include "text/markup/line_stack.h"

namespace {

constexpr double kPi = std::numbers::pi;

class OldDocumentTest : public DocumentTest {
 protected:
  OldDocumentTest() {
    InstallTextEngine();
    InstallOldButtonPayload();
    previousMaker_ = SetOldButtonMaker(MakeTestButton);
    SetDesktopTextPort(&port_);
  }
  ~OldDocumentTest() override {
    SetCurrentPage(nullptr);
    FreeSketchDocument(document_);
    document_ = nullptr;
    SetOldButtonMaker(previousMaker_);
    SetDesktopTextPort(nullptr);
    FreeTextDrawingCaches();
  }

  /* Reads the document's bytes; its page is then the current one (so that its lists can be read). */
  ResultCode Read(const std::vector<uint8_t>& bytes, bool toolsOnly = false, const AllocFaultPlan* plan = nullptr) {
    SetCurrentPage(nullptr);
    const ResultCode r = DocumentTest::Read(bytes, toolsOnly, plan);
    if (document_ && document_->pageCount > 0) SetCurrentPage(Page(0));
    return r;
  }
  ResultCode ReadOld(const OldDocument& d) { return Read(OldDocumentBytes(d)); }

  Sketch* OnlyPage() {
    EXPECT_NE(document_, nullptr);
    if (!document_) return nullptr;
    EXPECT_EQ(document_->pageCount, 1);
    return document_->pageCount > 0 ? Page(0) : nullptr;
  }

  /* The object of the page labelled so (null when none). */
  SketchObject* Find(std::string_view label) {
    Sketch* page = OnlyPage();
    if (!page) return nullptr;
    for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
      if (LabelText(o) == label) return o;
    }
    return nullptr;
  }

  static PointD PositionOf(const SketchObject* point) {
    const auto* p = KindData<PointKindData>(point);
    return {p->x, p->y};
  }

  FakeTextPort port_;
  OldButtonMaker previousMaker_ = nullptr;
};

// --- The page of every kind --------------------------------------------------------------

class EveryKindTest : public OldDocumentTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EveryKindTest, EveryRecordBecomesItsObject) {
  // The record no reader takes is left out: notice 9, and the document is a copy.
  ASSERT_EQ(ReadOld(OldEveryKindDocument(GetParam())), kResultUnknownObjects);
  EXPECT_TRUE(copy_);
  EXPECT_EQ(document_->changed, 1);
  for (const OldExpectedObject& e : OldEveryKindExpected()) {
    SketchObject* o = Find(e.label);
    ASSERT_NE(o, nullptr) << e.label;
    EXPECT_EQ(o->constructionCode, e.code) << e.label;
    EXPECT_EQ(o->kind, e.kind) << e.label;
  }
}

TEST_P(EveryKindTest, GeometryParentsAndLabelsComeFromThePayloads) {
  ASSERT_EQ(ReadOld(OldEveryKindDocument(GetParam())), kResultUnknownObjects);
  SketchObject *a = Find("A"), *b = Find("B"), *c = Find("C"), *s = Find("s");
  ASSERT_TRUE(a && b && c && s);
  EXPECT_EQ(PositionOf(a).x, 100);
  EXPECT_EQ(PositionOf(a).y, 100);
  // The segment's parents were stored reversed (parent order 1).
  EXPECT_EQ(ObjectAt(s->parents, 0), a);
  EXPECT_EQ(ObjectAt(s->parents, 1), b);
  EXPECT_EQ(s->label.offsetX, 6);
  EXPECT_EQ(s->label.offsetY, 4);
  EXPECT_EQ(s->label.anchorParameter, 0.25);
  // The point on the segment is projected onto it from its stored position.
  SketchObject* p = Find("P");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ObjectAt(p->parents, 0), s);
  EXPECT_NEAR(PositionOf(p).x, 160, 1e-9);
  EXPECT_NEAR(PositionOf(p).y, 100, 1e-9);
  EXPECT_EQ(p->defined, 1);
  // Circle labels: the direction (1, -1) is the angle pi/4, the offset (16, -10).
  SketchObject* c1 = Find("c1");
  EXPECT_NEAR(c1->label.anchorParameter, kPi / 4, 1e-12);
  EXPECT_EQ(c1->label.offsetX, 16);
  EXPECT_EQ(c1->label.offsetY, -10);
  // The polygon's label parameter is the first float over the vertex count.
  EXPECT_DOUBLE_EQ(Find("poly")->label.anchorParameter, 0.5);
  // Colours: the palette's; a black point that is not traced takes the page's colour of points.
  EXPECT_EQ(static_cast<ColorRef>(a->colour), Rgb(0xFF, 0, 0));
  EXPECT_EQ(static_cast<ColorRef>(b->colour), OnlyPage()->prefs.colours.colours[kColourPoints]);
  EXPECT_EQ(static_cast<ColorRef>(c->colour), kBlack);
  EXPECT_EQ(a->label.shown, 1);
  // The locus: its parents built from the old path, driver and traced object.
  SketchObject* locus = Find("loc");
  SketchObject* traced = Find("c2");
  ASSERT_EQ(ListCount(locus->parents), 4u);
  EXPECT_EQ(ObjectAt(locus->parents, 0), traced);
  EXPECT_EQ(ObjectAt(locus->parents, 1), s);
  EXPECT_EQ(ObjectAt(locus->parents, 2), p);
  EXPECT_EQ(ObjectAt(locus->parents, 3), traced);
  EXPECT_EQ(KindData<LocusKindData>(locus)->sampleCount, 40);
  EXPECT_EQ(KindData<LocusKindData>(locus)->pointsOnly, 1);
  EXPECT_EQ(Find("arc")->constructionCode, kCodeArcByCentre);
}

TEST_P(EveryKindTest, CaptionsValuesAndTablesKeepTheirTexts) {
  ASSERT_EQ(ReadOld(OldEveryKindDocument(GetParam())), kResultUnknownObjects);
  SketchObject* caption = Find("cap");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(PlainTextOf(caption->textTree, kWriteStacksAsRows), "An old caption wrapped at its width");
  EXPECT_EQ(GetWrapWidth(caption->textTree, nullptr), 120);  // right 420 less left 300
  EXPECT_EQ(caption->bounds.left, 300);
  EXPECT_EQ(caption->bounds.top, 40);
  const TextStyle& style = KindData<CaptionText>(caption)->style;
  EXPECT_EQ(style.bold, kStyleOn);
  EXPECT_EQ(style.size, 14);
  // The distance takes its name as its label, its value from its parents (stored reversed: order 1).
  SketchObject* distance = Find("AB");
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(ObjectAt(distance->parents, 0), Find("A"));
  EXPECT_EQ(distance->bounds.left, 30);
  EXPECT_EQ(distance->bounds.top, 300);
  SketchObject* calc = Find("k");
  ASSERT_NE(calc, nullptr);
  const auto* cd = KindData<CalculationKindData>(calc);
  ASSERT_EQ(cd->tokenCount, 3);
  EXPECT_EQ(cd->tokens[0], 0x6000);
  EXPECT_EQ(cd->tokens[1], 0x1002);
  EXPECT_EQ(cd->tokens[2], 2);
  EXPECT_EQ(ObjectAt(calc->parents, 0), distance);
  EXPECT_EQ(cd->value.valueDefined, 1);
  EXPECT_DOUBLE_EQ(cd->value.value, 2 * KindData<ValueObjectData>(distance)->value);
  // The plain number table: its stored numbers in the entry rows, the heading row made for its value.
  SketchObject* table = Find("tab");
  ASSERT_NE(table, nullptr);
  const auto* t = KindData<TableKindData>(table);
  ASSERT_EQ(t->columns, 2);
  ASSERT_GE(t->rowsInUse, 4);
  EXPECT_EQ(PlainTextOf(TableCellAt(t, 2, 1)->tree), "1.5");
  EXPECT_EQ(PlainTextOf(TableCellAt(t, 3, 1)->tree), "2.5");
  EXPECT_EQ(table->bounds.left, 450);
}

TEST_P(EveryKindTest, TheCoordinateSystemServesItsAxesAndButtonsTheirTargets) {
  ASSERT_EQ(ReadOld(OldEveryKindDocument(GetParam())), kResultUnknownObjects);
  SketchObject* system = Find("sys");
  ASSERT_NE(system, nullptr);
  SketchObject* horizontal = ObjectAt(system->parents, 0);
  SketchObject* vertical = ObjectAt(system->parents, 1);
  // The axis records made no object: they set the axes' hidden state and label parameter.
  EXPECT_EQ(horizontal->hidden, kShown);
  EXPECT_EQ(vertical->hidden, kHiddenByUser);
  EXPECT_DOUBLE_EQ(horizontal->label.anchorParameter, (0.75 - 0.5) * 2 + 0.5);
  // The intersection of the vertical axis and a circle exchanges its two intersections.
  SketchObject* x = Find("X");
  EXPECT_EQ(x->constructionCode, kCodeIntersectStraightCircle2);
  EXPECT_EQ(ObjectAt(x->parents, 0), vertical);
  EXPECT_EQ(OnlyPage()->marks.slot[kSlotCoordinateSystem].object, system);
  // A system was read: the page snaps to its grid as the header says (here not); no undo step remains.
  EXPECT_EQ(OnlyPage()->gridSnapping, 0);
  EXPECT_EQ(OnlyPage()->lastDoneUndo, nullptr);
  // Buttons: the animation of a point on its own path is one animate button; hide acts on its parent.
  SketchObject* go = Find("Go");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(TestButtonType(go), 2);
  ASSERT_EQ(ListCount(go->parents), 1u);
  EXPECT_EQ(ObjectAt(go->parents, 0), Find("P"));
  EXPECT_EQ(go->bounds.left, 40);
  EXPECT_EQ(go->bounds.right, 140);
  SketchObject* hide = Find("Hide C");
  EXPECT_EQ(TestButtonType(hide), 0);
  EXPECT_EQ(ObjectAt(hide->parents, 0), Find("C"));
}

TEST_P(EveryKindTest, TheHeaderGivesThePageItsSettings) {
  ASSERT_EQ(ReadOld(OldEveryKindDocument(GetParam())), kResultUnknownObjects);
  Sketch* page = OnlyPage();
  // Native: the rectangle as stored; swapped: the outer rectangle less the frame, at the module point.
  const int16_t width = GetParam() ? 640 - 48 : 640, height = GetParam() ? 480 - 16 : 480;
  EXPECT_EQ(page->window.left, 10);
  EXPECT_EQ(page->window.top, 20);
  EXPECT_EQ(page->window.right, 10 + width);
  EXPECT_EQ(page->window.bottom, 20 + height);
  EXPECT_EQ(document_->windowWidth, width);
  EXPECT_EQ(document_->windowHeight, height);
  EXPECT_EQ(page->prefs.angleUnit, kAngleDegrees);
  EXPECT_EQ(page->prefs.distanceUnit, kUnitCentimetres);
  EXPECT_EQ(page->prefs.precisions[0], 1);
  EXPECT_EQ(page->prefs.precisions[1], 2);
  EXPECT_EQ(page->prefs.precisions[2], 3);
  EXPECT_EQ(page->prefs.colours.colours[kColourBackground], kWhite);
}

TEST_P(EveryKindTest, ObjectsMadeWhileReadingLeaveTheWindowAsStored) {
  // Before its view exists the page's visible rectangle is empty: the coordinate system,
  // made as if by the user, asks for it while it is read.
  ui_.Services().UpdateVisibleRect = [](Sketch* page) {
    page->window = {INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
    return true;
  };
  ASSERT_EQ(ReadOld(OldEveryKindDocument(GetParam())), kResultUnknownObjects);
  EXPECT_EQ(OnlyPage()->window.left, 10);
  EXPECT_EQ(OnlyPage()->window.top, 20);
}

TEST_P(EveryKindTest, SavedNativelyItReadsBackAsItWas) {
  ASSERT_EQ(ReadOld(OldEveryKindDocument(GetParam())), kResultUnknownObjects);
  const LocusKindData locus = *KindData<LocusKindData>(Find("loc"));
  const Rect16 caption = Find("cap")->bounds;
  const int32_t wrap = GetWrapWidth(Find("cap")->textTree, nullptr);
  const Rect16 distance = Find("AB")->bounds;
  ASSERT_EQ(Read(Write(document_)), kResultOk);
  for (const OldExpectedObject& e : OldEveryKindExpected()) {
    SketchObject* o = Find(e.label);
    ASSERT_NE(o, nullptr) << e.label;
    EXPECT_EQ(o->constructionCode, e.code) << e.label;
  }
  const LocusKindData& again = *KindData<LocusKindData>(Find("loc"));
  EXPECT_EQ(again.sampleCount, locus.sampleCount);
  EXPECT_EQ(again.rangeMode, locus.rangeMode);
  EXPECT_EQ(again.pointsOnly, locus.pointsOnly);
  EXPECT_EQ(GetWrapWidth(Find("cap")->textTree, nullptr), wrap);
  EXPECT_EQ(Find("cap")->bounds.right, caption.right);
  // A measurement keeps its place (its text record's top-left).
  EXPECT_EQ(Find("AB")->bounds.left, distance.left);
  EXPECT_EQ(Find("AB")->bounds.top, distance.top);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, EveryKindTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Swapped" : "Native"; });

// --- The header ----------------------------------------------------------------------------

struct HeaderCase {
  const char* name;
  bool swapped;
  uint16_t version;
  int64_t count;
  uint16_t headerSize;
  ResultCode result;
};

class OldHeaderTest : public OldDocumentTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(OldHeaderTest, IsCheckedBeforeAnyObject) {
  const HeaderCase& c = GetParam();
  OldDocument d;
  d.swapped = c.swapped;
  d.version = c.version;
  d.count = c.count;
  d.headerSize = c.headerSize;
  EXPECT_EQ(ReadOld(d), c.result);
  EXPECT_EQ(document_ == nullptr, IsFatalError(c.result));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OldHeaderTest,
    ::testing::Values(HeaderCase{"Native", false, 12, 0, 326, kResultPreviousVersion},
                      HeaderCase{"Swapped", true, 10, 0, 0, kResultPreviousVersion},
                      HeaderCase{"HeaderSizeNot326", false, 12, 0, 327, kResultOtherVersion},
                      HeaderCase{"CountOf16384", false, 12, 16384, 326, kResultOtherVersion},
                      HeaderCase{"NativeVersion9", false, 9, 0, 326, kResultOtherVersion},
                      HeaderCase{"NativeVersion13", false, 13, 0, 326, kResultOtherVersion},
                      HeaderCase{"SwappedVersion9", true, 9, 0, 0, kResultVersion1Or2},
                      HeaderCase{"SwappedVersion13", true, 13, 0, 0, kResultOtherVersion},
                      HeaderCase{"CountBeyondTheRecords", false, 12, 5, 326, kResultUnknownObjects}),
    [](const ::testing::TestParamInfo<HeaderCase>& i) { return i.param.name; });

TEST_F(OldDocumentTest, AHeaderCutShortIsRefused) {
  std::vector<uint8_t> bytes = OldDocumentBytes(OldDocument{});
  for (size_t n : {size_t{4}, size_t{100}, bytes.size() - 1}) {
    EXPECT_EQ(Read({bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n)}), kResultOtherVersion) << n;
  }
}

// --- Records ---------------------------------------------------------------------------------

OldRecord FreePoint(float x, float y, const char* label, bool swapped) {
  OldRecord r;
  r.label = label;
  r.payload = OldPointPayload(swapped, x, y);
  return r;
}

TEST_F(OldDocumentTest, AnEmptySlotEndsTheObjects) {
  OldDocument d;
  d.records = {FreePoint(1, 2, "A", false), FreePoint(3, 4, "B", false), FreePoint(5, 6, "C", false)};
  d.records[1].kind = 255;
  EXPECT_EQ(ReadOld(d), kResultPreviousVersion);
  EXPECT_TRUE(copy_);
  EXPECT_EQ(Objects(OnlyPage()).size(), 1u);
}

// A record whose old kind, construction, type or trace is out of its table ends the list with 9.
struct RangeCase {
  const char* name;
  void (*spoil)(OldRecord*);
};

class OldRangeTest : public OldDocumentTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(OldRangeTest, EndsTheList) {
  OldDocument d;
  d.records = {FreePoint(1, 2, "A", false), FreePoint(3, 4, "B", false), FreePoint(5, 6, "C", false)};
  GetParam().spoil(&d.records[1]);
  EXPECT_EQ(ReadOld(d), kResultUnknownObjects);
  EXPECT_EQ(Objects(OnlyPage()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, OldRangeTest,
                         ::testing::Values(RangeCase{"Kind16", [](OldRecord* r) { r->kind = 16; }},
                                           RangeCase{"Construction68", [](OldRecord* r) { r->construction = 68; }},
                                           RangeCase{"Type41", [](OldRecord* r) { r->type = 41; }},
                                           RangeCase{"Trace4", [](OldRecord* r) { r->trace = 4; }}),
                         [](const ::testing::TestParamInfo<RangeCase>& i) { return i.param.name; });

TEST_F(OldDocumentTest, BytesOutOfTheirTablesTakeSafeValues) {
  OldDocument d;
  OldRecord a = FreePoint(1, 2, "A", false), b = FreePoint(5, 5, "B", false);
  a.colour = 29;    // beyond the palette: black
  a.hidden = 7;     // any other byte than 0: hidden by the user
  OldRecord s;
  s.kind = 2;
  s.type = 10;
  s.construction = 2;
  s.lineStyle = 3;  // beyond the styles: the normal one
  s.parents = {1, 2};
  s.label = "s";
  s.payload = OldStraightPayload(false);
  d.records = {a, b, s};
  EXPECT_EQ(ReadOld(d), kResultPreviousVersion);
  EXPECT_EQ(static_cast<ColorRef>(Find("A")->colour), kBlack);
  EXPECT_EQ(Find("A")->hidden, kHiddenByUser);
  EXPECT_EQ(Find("s")->lineStyle, kLineNormal);
}

TEST_F(OldDocumentTest, ParentIndexesAreChecked) {
  OldDocument d;
  OldRecord s;
  s.kind = 2;
  s.type = 10;
  s.construction = 2;
  s.label = "s";
  s.payload = OldStraightPayload(false);
  // Beyond the objects: damaged.
  s.parents = {9, 1};
  d.records = {FreePoint(1, 2, "A", false), FreePoint(5, 5, "B", false), s};
  EXPECT_EQ(ReadOld(d), kResultDamaged);
  // An object not made (or not read yet): the object is left out, and so is what is built on it.
  d.records[2].parents = {4, 1};
  OldRecord m;
  m.construction = 1;
  m.type = 7;
  m.label = "M";
  m.parents = {3, 1};
  m.payload = OldPointPayload(false, 0, 0);
  d.records.push_back(m);
  EXPECT_EQ(ReadOld(d), kResultUnknownObjects);
  EXPECT_EQ(Objects(OnlyPage()).size(), 2u);
  // A "none" entry is skipped.
  d.records[2].parents = {2, 0xFFFF, 1};
  EXPECT_EQ(ReadOld(d), kResultPreviousVersion);
  EXPECT_EQ(Objects(OnlyPage()).size(), 4u);
}

TEST_F(OldDocumentTest, RecordsNoReaderTakesAreSkippedByTheirLengths) {
  OldDocument d;
  OldRecord unknown;
  unknown.kind = 8;
  unknown.total = 116 + 7;
  unknown.payload = std::vector<uint8_t>(7, 0xEE);
  d.records = {FreePoint(1, 2, "A", false), unknown, FreePoint(3, 4, "B", false)};
  EXPECT_EQ(ReadOld(d), kResultUnknownObjects);
  EXPECT_EQ(Objects(OnlyPage()).size(), 2u);
  EXPECT_NE(Find("B"), nullptr);
  // A rest below the record never seeks backwards: damaged.
  d.records[1].total = 100;
  EXPECT_EQ(ReadOld(d), kResultDamaged);
  // The form without a total: a u16 length and a u16 that must be 0.
  d.records[1].total = 0;
  d.records[1].payload = OldFields(false).U16(3).U16(0).Zeros(3).v;
  EXPECT_EQ(ReadOld(d), kResultUnknownObjects);
  EXPECT_NE(Find("B"), nullptr);
  d.records[1].payload = OldFields(false).U16(3).U16(1).Zeros(3).v;
  EXPECT_EQ(ReadOld(d), kResultDamaged);
}

TEST_F(OldDocumentTest, CountsBeyondTheirBytesAreRefused) {
  OldDocument d;
  OldRecord locus;
  locus.kind = 14;
  locus.type = 40;
  locus.construction = 63;
  locus.parents = {1, 2};  // fewer than three old parents
  locus.payload = OldLocusPayload(false, 10, true);
  d.records = {FreePoint(1, 2, "A", false), FreePoint(3, 4, "B", false), locus};
  EXPECT_EQ(ReadOld(d), kResultDamaged);
  // Tokens above 40.
  OldRecord calc;
  calc.type = 29;
  calc.payload = OldValuePayload(false, 12, "", {});
  calc.payload[calc.payload.size() - 2] = 41;
  d.records = {calc};
  EXPECT_EQ(ReadOld(d), kResultDamaged);
  // Animation entries beyond the button's length.
  OldRecord button;
  button.kind = 7;
  button.type = 19;
  button.construction = 28;
  button.payload = OldButtonPayload(false, 3, {{1, 2, 0, 0}});
  button.payload[4 + 2] = 9;  // nine entries in a payload of one
  d.records = {FreePoint(1, 2, "A", false), button};
  EXPECT_EQ(ReadOld(d), kResultDamaged);
  // A polygon whose vertex count runs past the data: the data end inside the object.
  OldRecord polygon;
  polygon.kind = 5;
  polygon.type = 11;
  polygon.construction = 18;
  polygon.payload = OldPolygonPayload(false, 12, 3);
  polygon.payload[0] = 0xFF;
  d.records = {FreePoint(1, 2, "A", false), polygon};
  EXPECT_EQ(ReadOld(d), kResultUnknownObjects);
  EXPECT_EQ(Objects(OnlyPage()).size(), 1u);
}

TEST_F(OldDocumentTest, AFreeMeasurementIsACalculationOnlyOfTheCalculationType) {
  OldDocument d;
  OldRecord free;
  free.type = 29;
  free.label = "m";
  free.payload = OldValuePayload(false, 3, "");
  OldRecord calc = free;
  calc.label = "k";
  calc.payload = OldValuePayload(false, 12, "", {7});
  d.records = {free, calc};
  EXPECT_EQ(ReadOld(d), kResultUnknownObjects);
  EXPECT_EQ(Find("m"), nullptr);
  ASSERT_NE(Find("k"), nullptr);
  EXPECT_EQ(Find("k")->kind, kKindCalculation);
  EXPECT_EQ(Find("k")->constructionCode, kCodeIndependent);
  ASSERT_EQ(KindData<CalculationKindData>(Find("k"))->tokenCount, 1);
  EXPECT_EQ(KindData<CalculationKindData>(Find("k"))->tokens[0], 7);
}

// --- Damaged files ---------------------------------------------------------------------------

TEST_F(OldDocumentTest, AFileCutAtARecordBoundaryKeepsTheObjectsBeforeIt) {
  for (bool swapped : {false, true}) {
    const OldDocument d = OldEveryKindDocument(swapped);
    const std::vector<uint8_t> bytes = OldDocumentBytes(d);
    const std::vector<size_t> offsets = OldRecordOffsets(d);
    size_t previous = 0;
    for (size_t k = 0; k + 1 < offsets.size(); ++k) {
      const ResultCode r = Read({bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(offsets[k])});
      EXPECT_EQ(r, kResultUnknownObjects) << k;  // the header counts more records than there are
      ASSERT_NE(document_, nullptr) << k;
      const size_t n = Objects(OnlyPage()).size();
      EXPECT_GE(n, previous) << k;
      previous = n;
    }
  }
}

TEST_F(OldDocumentTest, EveryCutOfTheFileReadsWithinItsData) {
  for (bool swapped : {false, true}) {
    const std::vector<uint8_t> bytes = OldDocumentBytes(OldEveryKindDocument(swapped));
    for (size_t n = 0; n <= bytes.size(); n += swapped ? 7 : 5) {
      const ResultCode r = Read({bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n)});
      EXPECT_TRUE(r == kResultOtherVersion || r == kResultNotADocument || r == kResultEndOfData ||
                  r == kResultDamaged || !IsFatalError(r))
          << n << " gives " << r;
    }
  }
}

TEST_F(OldDocumentTest, ShortOfMemoryTheReadFailsCleanly) {
  const std::vector<uint8_t> bytes = OldDocumentBytes(OldEveryKindDocument(false));
  for (uint32_t every : {2u, 3u, 7u, 19u, 61u, 151u, 401u, 997u, 2503u}) {
    AllocFaultPlan plan;
    plan.failEvery = every;
    const ResultCode r = Read(bytes, false, &plan);
    EXPECT_TRUE(r == kResultOutOfMemory || !IsFatalError(r)) << every << " gives " << r;
  }
}

// --- Trailing blocks ---------------------------------------------------------------------------

TEST_F(OldDocumentTest, FontsComeFromTheFontBlockOrAreTheDefault) {
  OldDocument d;
  OldRecord caption;
  caption.kind = 0;
  caption.type = 15;
  caption.label = "cap";
  caption.styleFont = 7;
  caption.payload = OldCaptionPayload(false, "x");
  d.records = {caption};
  // Without a font block (here the data end) the old number is no font of this machine: font 1.
  ASSERT_EQ(ReadOld(d), kResultPreviousVersion);
  EXPECT_EQ(KindData<CaptionText>(Find("cap"))->style.font, 1);
  // A block maps old number 7 to the installed font of its name; a partial entry after it is ignored.
  ui_.Services().FindFontIndex = [](int32_t* font, const FontId* id) {
    *font = std::string_view(id->faceName) == "Mapped Face" ? 3 : 2;
    return 1;
  };
  std::vector<uint8_t> block = OldFontBlock({{7, "Mapped Face"}});
  block.insert(block.end(), 5, 0);
  block[2] += 5;  // the block's length counts the partial entry
  d.trailing = block;
  d.trailing.insert(d.trailing.end(), {0, 0});
  ASSERT_EQ(ReadOld(d), kResultPreviousVersion);
  EXPECT_EQ(KindData<CaptionText>(Find("cap"))->style.font, 3);
  // A block longer than the data stops the blocks: nothing applied, font 1.
  d.trailing = OldBlock(2001, {});
  d.trailing[2] = 0xFF;
  d.trailing[3] = 0xFF;
  ASSERT_EQ(ReadOld(d), kResultPreviousVersion);
  EXPECT_EQ(KindData<CaptionText>(Find("cap"))->style.font, 1);
}

// --- Tables of the format ----------------------------------------------------------------------

TEST(OldFormatTables, ParentOrdersReorderTheOldParents) {
  const std::vector<uint32_t> old = {'a', 'b', 'c', 'd'};
  struct Case {
    int32_t order;
    std::vector<uint32_t> expected;
  };
  for (const Case& c : {Case{0, {'a', 'b', 'c', 'd'}}, Case{1, {'d', 'c', 'b', 'a'}}, Case{2, {'a', 'b', 'b'}},
                        Case{3, {'a', 'c', 'd', 'b'}}, Case{4, {'b', 'a', 'c', 'd'}},
                        Case{5, {'d', 'a', 'b', 'c', 'd'}}, Case{6, {'c', 'a', 'b', 'd'}},
                        Case{9, {'a', 'b', 'c', 'd'}}}) {
    std::vector<uint32_t> out(old.size() + 1);
    out.resize(ReorderOldParents(c.order, old, out));
    EXPECT_EQ(out, c.expected) << c.order;
  }
  // Too few parents for the code: unchanged.
  std::vector<uint32_t> one = {'a'}, out(2);
  out.resize(ReorderOldParents(6, one, out));
  EXPECT_EQ(out, one);
}

TEST(OldFormatTables, TheUnitLengthLoopEnds) {
  EXPECT_EQ(OldUnitLength(1), 10);
  EXPECT_DOUBLE_EQ(OldUnitLength(37.5), 37.5);
  EXPECT_DOUBLE_EQ(OldUnitLength(0.5), 50);
  for (double bad : {0.0, -3.0, std::nan(""), double{INFINITY}, 1e-300}) EXPECT_GE(OldUnitLength(bad), 10) << bad;
}

TEST(OldFormatTables, CircleLabelsNeverDivideByZero) {
  struct Case {
    float x, y;
    double angle;
  };
  for (const Case& c : {Case{1, 0, 0}, Case{0, -1, kPi / 2}, Case{0, 1, 3 * kPi / 2}, Case{0, 0, 0},
                        Case{-1, -1, 3 * kPi / 4}, Case{1, 1, 7 * kPi / 4}}) {
    double angle = -1;
    int16_t dx = 0, dy = 0;
    ASSERT_TRUE(OldCircleLabel(c.x, c.y, &angle, &dx, &dy));
    EXPECT_NEAR(angle, c.angle, 1e-12) << c.x << ", " << c.y;
  }
  double angle = 0;
  int16_t dx = 0, dy = 0;
  EXPECT_FALSE(OldCircleLabel(std::nanf(""), 1, &angle, &dx, &dy));
}

TEST(OldFormatTables, TextSizesFollowTheByteOrder) {
  EXPECT_EQ(OldTextStyle(0, 0, 14, true).size, 14);
  EXPECT_EQ(OldTextStyle(0, 0, (14 * 16 - 8) * 12, false).size, 14);
  EXPECT_EQ(OldTextStyle(0, 0, 200, true).size, 12);   // outside 8-127
  EXPECT_EQ(OldTextStyle(0, 0, 0, false).size, 12);
  const TextStyle s = OldTextStyle(1 | 2 | 4 | 8, 5, 12, true);
  EXPECT_EQ(s.font, 1);  // swapped files: font 1
  EXPECT_EQ(s.bold, kStyleOn);
  EXPECT_EQ(s.italic, kStyleOn);
  EXPECT_EQ(s.underline, kStyleOn);
  EXPECT_EQ(s.width, kWidthCondensed);
  EXPECT_EQ(s.red, 0);  // the colour is the object's
}

}  // namespace

// --- Committed fixtures and fuzz seeds ---------------------------------------------------------

namespace fs = std::filesystem;

namespace fixtures {

struct NamedBytes {
  std::string name;
  std::vector<uint8_t> bytes;
};

/* Each file is what the writer makes today; DRAVELIN_WRITE_FIXTURES=1 writes them anew. */
void Check(const fs::path& folder, const std::vector<NamedBytes>& files) {
  const bool write = std::getenv("DRAVELIN_WRITE_FIXTURES") != nullptr;
  for (const NamedBytes& f : files) {
    const fs::path path = folder / f.name;
    if (write) {
      fs::create_directories(folder);
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(committed, f.bytes) << path << " is not what the writer makes (DRAVELIN_WRITE_FIXTURES=1 writes it)";
  }
}

/* The page of every kind cut after the records where a new kind appears (its count the records kept). */
std::vector<NamedBytes> KindDocuments(bool swapped) {
  const struct {
    size_t records;
    const char* kind;
  } cuts[] = {{1, "point"},       {3, "straight"}, {7, "circle"},  {8, "point_on_path"}, {10, "polygon"},
              {11, "interior"},   {12, "caption"}, {14, "locus"},  {15, "measurement"},  {16, "calculation"},
              {19, "system"},     {21, "axes"},    {22, "intersection"}, {24, "buttons"}, {25, "table"},
              {26, "arc"},        {27, "other"}};
  std::vector<NamedBytes> documents;
  for (const auto& cut : cuts) {
    OldDocument d = OldEveryKindDocument(swapped);
    d.records.resize(cut.records);
    documents.push_back({std::string(swapped ? "swapped_" : "native_") + cut.kind, OldDocumentBytes(d)});
  }
  return documents;
}

/* A fuzz seed of the old-document target: its mode byte, then the file (without the magic when native). */
NamedBytes Seed(const std::string& name, uint8_t mode, const std::vector<uint8_t>& file) {
  const bool swapped = (mode & 0x40) != 0;
  NamedBytes seed{name, {mode}};
  seed.bytes.insert(seed.bytes.end(), file.begin() + (swapped ? 0 : 4), file.end());
  return seed;
}

}  // namespace fixtures

TEST_F(OldDocumentTest, CommittedFixturesAndSeedsAreTheWritersOutput) {
  using fixtures::NamedBytes;
  const std::vector<uint8_t> native = OldDocumentBytes(OldEveryKindDocument(false));
  const std::vector<uint8_t> swapped = OldDocumentBytes(OldEveryKindDocument(true));
  fixtures::Check(fs::path(DRAVELIN_SOURCE_DIR) / "tests/tools/fixtures",
                  {{"previous_native.old", native}, {"previous_swapped.old", swapped}});
  std::vector<NamedBytes> seeds = {fixtures::Seed("every_kind_native", 0x00, native),
                                   fixtures::Seed("every_kind_swapped", 0x40, swapped),
                                   fixtures::Seed("every_kind_native.every7", 0x85, native),
                                   fixtures::Seed("every_kind_swapped.every66", 0xC0 | 0x3F, swapped)};
  for (bool order : {false, true}) {
    for (const NamedBytes& d : fixtures::KindDocuments(order)) {
      seeds.push_back(fixtures::Seed(d.name, order ? 0x40 : 0x00, d.bytes));
    }
  }
  fixtures::Check(fs::path(DRAVELIN_SOURCE_DIR) / "fuzz/corpus/fuzz_old_document", seeds);
  // The web page target takes documents as they are: the old ones and the native scenes.
  std::vector<NamedBytes> pages = {{"previous_native.old", native}, {"previous_swapped.old", swapped}};
  for (int32_t scene : {1, 4}) {
    SketchDocument* document = MakeSceneDocument(scene);
    pages.push_back({"scene" + std::to_string(scene) + ".dvl", Write(document)});
    FreeSketchDocument(document);
  }
  fixtures::Check(fs::path(DRAVELIN_SOURCE_DIR) / "fuzz/corpus/fuzz_web_page", pages);
}
