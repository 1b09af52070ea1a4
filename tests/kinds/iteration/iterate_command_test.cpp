// The Iterate command: its refusals, a whole run (picking, OK as one undo
// step, dragging, the '+' key, saving and reading the page again, undo,
// Cancel), the mapping model (maps added and removed with their depth
// limits, an unassigned map dropped, a picked image moving between rows),
// the dialog's commands, and the grid's layout, painting and hit test.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/commands/command_table.h"
#include "core/document/document_layout.h"
#include "core/document/page_stream.h"
#include "core/model/marks.h"
#include "core/model/selection.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "core/prefs/prefs.h"
#include "core/storage/record_stream.h"
#include "core/undo/undo.h"
#include "kinds/calc/calc_tokens.h"
#include "kinds/iteration/iterate_command.h"
#include "kinds/iteration/iteration_internal.h"
#include "kinds/values/calculations.h"
#include "kinds/values/measurements.h"
#include "tests/kinds/calc/calc_test_tokens.h"
#include "tests/kinds/iteration/iteration_fixture.h"
#include "tests/support/fake_text_port.h"
#include "tests/support/page_invariants.h"
#include "text/labels/auto_labels.h"

namespace {

// What the dialog does while it is open: the test's script, then OK (1) or Cancel (0).
std::function<int32_t(FieldRecord*)> g_dialog;
int32_t g_dialogKind = -1, g_helpTopic = -1, g_dialogRuns = 0;

int32_t PlayDialog(int32_t kind, void* data, FieldChangeCallback, int32_t helpTopic, int32_t) {
  g_dialogKind = kind;
  g_helpTopic = helpTopic;
  ++g_dialogRuns;
  return g_dialog ? g_dialog(static_cast<FieldRecord*>(data)) : 0;
}

IterateCommandState* State(FieldRecord* fields) {
  return static_cast<IterateCommandState*>(fields[kIterateFieldState].value.pointer);
}
std::string Status(FieldRecord* fields) { return fields[kIterateFieldStatus].value.text; }
bool Enabled(const FieldRecord& f) { return (f.flags & kFieldEnabled) != 0; }

/* A dialog command as the dialog sends it: the command, then the field-change callback. */
void Command(FieldRecord* fields, int32_t command) {
  IterateDialogCommand(fields, command);
  IterateFieldChanged(fields);
}

class IterateCommandTest : public ::testing::Test {
 protected:
  IterateCommandTest() { h_.ui().Services().RunModalDialog = PlayDialog; }
  ~IterateCommandTest() override {
    g_dialog = nullptr;
    g_dialogRuns = 0;
  }

  int32_t Run(uint32_t parameter = 0) { return IterateCommand(parameter); }
  std::vector<int64_t> Alerts() {
    std::vector<int64_t> codes;
    for (const RecordedCall& c : h_.ui().CallsNamed("ShowMessageDialog")) codes.push_back(c.numbers[0]);
    return codes;
  }
  SketchObject* Rule() {
    for (SketchObject* o : OrderOf(h_.page())) {
      if (o->kind == kKindIterationRule) return o;
    }
    return nullptr;
  }
  /* A calculation of the tokens on the parents (type 46), or a parameter (type 62, construction 0). */
  static SketchObject* Calc(std::string_view tokens, std::vector<SketchObject*> parents = {}, bool parameter = false) {
    const std::vector<CalcToken> t = Tokens(tokens);
    CalculationDefinition def = {};
    def.definition = {kFormPlain, 0, nullptr, 0};
    EXPECT_TRUE(ReserveCalcTokens(&def.definition, static_cast<int32_t>(t.size())));
    std::memcpy(def.definition.tokens, t.data(), t.size() * sizeof(CalcToken));
    def.definition.count = static_cast<int32_t>(t.size());
    for (SketchObject* p : parents) EXPECT_TRUE(ListAppendObject(&def.parents, p));
    CreationSpec spec{parameter ? kCodeIndependent : kCodeCalculation, 0, kShown, kKindCalculation, kLineNormal,
                      parameter ? 62 : 46, 0};
    SketchObject* o = CreateObject(&spec, &def, 0, 0, nullptr, true, false, nullptr, false);
    if (o) RecomputeObject(o, nullptr, true);
    return o;
  }
  static void SelectOnly(std::initializer_list<SketchObject*> objects) {
    DeselectAll();
    for (SketchObject* o : objects) SelectObject(o);
  }

  SketchHarness h_;
};

// --- Refusals -------------------------------------------------------------------------

TEST_F(IterateCommandTest, WhatCannotBeIteratedIsRefusedWithItsAlert) {
  struct Case {
    const char* what;
    std::function<std::vector<SketchObject*>(SketchHarness&)> make;  // the objects to select
    int64_t alert;
  };
  const Case cases[] = {
      {"a free point with no dependents", [](SketchHarness& h) { return std::vector{h.Point(10, 10)}; }, 144},
      {"a parameter with no dependents", [](SketchHarness&) { return std::vector{Calc("2", {}, true)}; }, 145},
      {"a point and a parameter, nothing on them",
       [](SketchHarness& h) { return std::vector{h.Point(10, 10), Calc("2", {}, true)}; }, 146},
      {"a point on which only a value depends",
       [](SketchHarness& h) {
         SketchObject* p = h.Point(10, 10);
         h.Build(kCodeMeasureDistance, {p, h.Point(50, 50)});
         return std::vector{p};
       },
       144},
      {"a parameter on which only a circle depends",
       [](SketchHarness& h) {
         SketchObject* r = Calc("30", {}, true);
         h.Build(kCodeCircleByRadius, {h.Point(100, 100), r});
         return std::vector{r};
       },
       145},
  };
  for (const Case& c : cases) {
    SketchHarness h;
    h.ui().Services().RunModalDialog = PlayDialog;
    g_dialogRuns = 0;
    const std::vector<SketchObject*> selected = c.make(h);
    for (SketchObject* o : selected) SelectObject(o);
    const size_t objects = OrderOf(h.page()).size();
    EXPECT_EQ(IterateCommand(0), 0) << c.what;
    std::vector<int64_t> alerts;
    for (const RecordedCall& call : h.ui().CallsNamed("ShowMessageDialog")) alerts.push_back(call.numbers[0]);
    EXPECT_EQ(alerts, std::vector<int64_t>{c.alert}) << c.what;
    EXPECT_EQ(g_dialogRuns, 0) << c.what;
    EXPECT_EQ(OrderOf(h.page()).size(), objects) << c.what;
    EXPECT_EQ(IterateCommandFields(), nullptr) << c.what;
  }
}

// --- A whole run ------------------------------------------------------------------------

TEST_F(IterateCommandTest, ARunPicksTheImageMakesOneUndoStepAndTheImagesLiveOn) {
  SketchObject* a = h_.Point(100, 300);
  SketchObject* c = h_.Point(500, 300);
  SketchObject* b = MidpointOf(a, c);
  // Selecting a point constructed from another selected one leaves it out, with notice 147.
  SelectOnly({a, b});
  const int32_t undoBefore = h_.UndoDepth();
  g_dialog = [&](FieldRecord* fields) {
    EXPECT_EQ(h_.Selection(), std::vector<SketchObject*>{a});  // the current row's pre-image
    EXPECT_EQ(Status(fields), "Click points in your sketch to map pre-images to destination images.");
    EXPECT_FALSE(Enabled(fields[kIterateFieldOk]));
    EXPECT_EQ(IterateAcceptPick(b, fields), 1);
    EXPECT_EQ(IterateAcceptPick(h_.Point(1, 1), fields), 0);  // depends on nothing iterated
    IteratePicked(b, fields, nullptr);
    EXPECT_TRUE(Enabled(fields[kIterateFieldOk]));
    EXPECT_EQ(Status(fields), "Number of iterations: 3.");
    return 1;
  };
  ASSERT_EQ(Run(0), 1);
  EXPECT_EQ(g_dialogKind, kDialogIterate);
  EXPECT_EQ(g_helpTopic, 41);
  EXPECT_EQ(Alerts(), std::vector<int64_t>{147});
  EXPECT_EQ(h_.UndoDepth(), undoBefore + 1);
  SketchObject* rule = Rule();
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(h_.CountOfKind(kKindIteratedImage), 2);  // of the segment a-c and of b
  SketchObject* bImage = ImageOf(rule, b);
  ASSERT_NE(bImage, nullptr);
  EXPECT_EQ(PointImages(bImage).size(), 3u);
  EXPECT_EQ(PointImages(bImage)[0].x, 400);  // a -> b = 300, so b -> 400
  EXPECT_EQ(h_.Selection().size(), 2u);      // the new images
  EXPECT_EQ(ObjectInMarkSet(kSetIteration, b), false);
  EXPECT_EQ(CheckPageInvariants(h_.page()), "");

  // Dragging a: the images follow.
  DeselectAll();
  h_.Drag({100, 300}, {60, 300});
  EXPECT_EQ(h_.PositionOf(a).x, 60);
  EXPECT_EQ(PointImages(bImage)[0].x, 390);  // b = 280, its image 390

  // '+' on a selected image: depth 4, one rebuild.
  SelectOnly({bImage});
  const int32_t builds = rule->changeCounter;
  EXPECT_TRUE(ChangeSelectedIterations(kIterationDepth, 1));
  EXPECT_EQ(RuleData(rule)->depth, 4);
  EXPECT_EQ(rule->changeCounter, builds + 1);
  EXPECT_EQ(PointImages(bImage).size(), 4u);

  // Saved and read again, the page has the same images.
  ASSERT_TRUE(StreamTableCreate());
  StreamHandle out = 0;
  ASSERT_EQ(StreamOpenMemory(0, &out), kResultOk);
  ASSERT_EQ(WriteSketchAsDocument(out, h_.page(), false, nullptr), kResultOk);
  StreamClose(out, nullptr);
  int32_t length = 0;
  void* bytes = StreamTakeContents(out, &length);
  StreamHandle in = 0;
  ASSERT_EQ(StreamOpenOnBlock(bytes, length, &in), kResultOk);
  Sketch* read = nullptr;
  int32_t platform = 0;
  EXPECT_EQ(ReadSketchStream(in, &read, nullptr, false, NativeLayout(kStreamDocument), nullptr, &platform), kResultOk);
  StreamDiscard(in);
  ASSERT_NE(read, nullptr);
  {
    ScopedCurrentPage current(read);
    std::vector<std::vector<int16_t>> images;
    for (SketchObject* o : OrderOf(read)) {
      if (o->kind != kKindIteratedImage || o->type != 52 || !TypeIsA(ParentAt(o, 0)->type, 4)) continue;
      std::vector<int16_t> xs;
      for (const PointImageElement& e : PointImages(o)) xs.push_back(e.x);
      images.push_back(xs);
    }
    EXPECT_EQ(images, (std::vector<std::vector<int16_t>>{{390, 445, 473, 486}}));
  }
  DisposeSketch(read);

  // Undo takes the drag back, then the rule and its images.
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(h_.PositionOf(a).x, 100);
  EXPECT_EQ(PointImages(bImage)[0].x, 400);
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(Rule(), nullptr);
  EXPECT_EQ(h_.CountOfKind(kKindIteratedImage), 0);
  EXPECT_EQ(CheckPageInvariants(h_.page()), "");
}

TEST_F(IterateCommandTest, CancelLeavesThePageAsItWas) {
  SketchObject* a = h_.Point(100, 300);
  SketchObject* b = MidpointOf(a, h_.Point(500, 300));
  SelectOnly({a});
  const size_t objects = OrderOf(h_.page()).size();
  const int32_t undoBefore = h_.UndoDepth();
  g_dialog = [&](FieldRecord* fields) {
    IteratePicked(b, fields, nullptr);
    EXPECT_GT(OrderOf(h_.page()).size(), objects);  // the preview
    return 0;
  };
  EXPECT_EQ(Run(0), 0);
  EXPECT_EQ(OrderOf(h_.page()).size(), objects);
  EXPECT_EQ(h_.UndoDepth(), undoBefore);
  EXPECT_EQ(h_.Selection(), std::vector<SketchObject*>{a});
  EXPECT_EQ(IterateCommandFields(), nullptr);
  // Without a dialog window (the services answer Cancel) the command ends the same way.
  h_.ui().Services().RunModalDialog = nullptr;
  EXPECT_EQ(Run(0), 0);
  EXPECT_EQ(OrderOf(h_.page()).size(), objects);
}

// A value pre-image: its first image a calculation on it, which a circle takes as its radius.
TEST_F(IterateCommandTest, ValuesMapToValuesAndWhatTheyDriveIsIterated) {
  SketchObject* p = Calc("10", {}, true);
  SketchObject* q = Calc("m0+10", {p});
  SketchObject* circle = h_.Build(kCodeCircleByRadius, {h_.Point(300, 300), q});
  ASSERT_TRUE(circle->defined);
  SelectOnly({p});
  g_dialog = [&](FieldRecord* fields) {
    EXPECT_EQ(Status(fields), "Click sketch values to map seed values to their first iterated images.");
    EXPECT_EQ(IterateAcceptPick(h_.Point(9, 9), fields), 0);  // a point for a value
    EXPECT_EQ(IterateAcceptPick(q, fields), 1);
    IteratePicked(q, fields, nullptr);
    return 1;
  };
  ASSERT_EQ(Run(0), 1);
  SketchObject* image = ImageOf(Rule(), circle);
  ASSERT_NE(image, nullptr);
  const IteratedImageKindData* d = ImageData(image);
  ASSERT_EQ(d->capacity, 3);
  std::vector<int32_t> widths;
  for (int32_t i = 0; i < 3; ++i) {
    CircleElement e;
    std::memcpy(&e, d->images + i * d->stride, sizeof e);
    widths.push_back(e.bounds.right - e.bounds.left);
  }
  // Radii of 30, 40 and 50 units after the circle's 20: p takes q's 20, then
  // 30, then 40; each image is as much wider than the one before.
  const int32_t step = widths[0] - (circle->bounds.right - circle->bounds.left);
  EXPECT_GT(step, 0);
  EXPECT_NEAR(widths[1] - widths[0], step, 1);
  EXPECT_NEAR(widths[2] - widths[1], step, 1);
  EXPECT_EQ(ValueDataOf(p)->value, 10);  // the values are as they were
  EXPECT_EQ(ValueDataOf(q)->value, 20);
}

// --- The mapping model ------------------------------------------------------------------

TEST_F(IterateCommandTest, MapsAddedAndRemovedBringTheirDepthLimits) {
  SketchObject* a = h_.Point(100, 300);
  SketchObject* b = MidpointOf(a, h_.Point(500, 300));  // a segment and a point: both kinds of images
  SelectOnly({a});
  g_dialog = [&](FieldRecord* fields) {
    FieldRecord& depth = fields[kIterateFieldDepth];
    EXPECT_FALSE(Enabled(fields[kIterateFieldAddMap]));  // the only map maps nothing yet
    IteratePicked(b, fields, nullptr);
    EXPECT_TRUE(Enabled(fields[kIterateFieldAddMap]));
    EXPECT_TRUE(Enabled(fields[kIterateFieldLeavePoints]));
    Command(fields, kIterateMoreIterations);
    Command(fields, kIterateMoreIterations);
    EXPECT_EQ(depth.value.integer, 5);
    EXPECT_EQ(depth.max, 2500);
    // A second map: points without images, at most 20, and a depth of 5 lowered to 3.
    Command(fields, kIterateAddMap);
    EXPECT_EQ(State(fields)->mapCount, 2);
    EXPECT_EQ(State(fields)->currentMap, 2);
    EXPECT_EQ(fields[kIterateFieldLeavePoints].value.integer, 1);
    EXPECT_EQ(depth.max, 20);
    EXPECT_EQ(depth.value.integer, 3);
    EXPECT_EQ(fields[kIterateFieldAddMap].value.integer, 0);  // released
    // Left unassigned, the second map is dropped: 3 images, not 3 + 9.
    EXPECT_EQ(Status(fields), "Number of iterations: 3.");
    SketchObject* preview = State(fields)->previewRule;
    EXPECT_EQ(RuleData(preview)->maps, 1);
    EXPECT_EQ(RuleData(preview)->imageCount, 3);
    EXPECT_EQ(h_.CountOfKind(kKindIteratedImage), 1);  // the segment only: points are left out
    EXPECT_TRUE(Enabled(fields[kIterateFieldRemoveMap]));
    // Removing it restores the maximum.
    Command(fields, kIterateRemoveMap);
    EXPECT_EQ(State(fields)->mapCount, 1);
    EXPECT_EQ(fields[kIterateFieldLeavePoints].value.integer, 0);
    EXPECT_EQ(depth.max, 2500);
    EXPECT_FALSE(Enabled(fields[kIterateFieldRemoveMap]));
    return 0;
  };
  Run(0);
}

TEST_F(IterateCommandTest, APickedImageMovesFromAnotherRowOfItsMap) {
  SketchObject* a = h_.Point(100, 100);
  SketchObject* d = h_.Point(300, 100);
  SketchObject* m = MidpointOf(a, d);
  SelectOnly({a, d});
  g_dialog = [&](FieldRecord* fields) {
    IterateCommandState* s = State(fields);
    IteratePicked(m, fields, nullptr);  // row 0, then row 1 becomes current
    EXPECT_EQ(s->currentRow, 1);
    EXPECT_EQ(MapImageOf(*s, 1, 0), m);
    IteratePicked(m, fields, nullptr);  // again, into row 1: row 0 is "?" again
    EXPECT_EQ(MapImageOf(*s, 1, 0), nullptr);
    EXPECT_EQ(MapImageOf(*s, 1, 1), m);
    EXPECT_EQ(s->currentRow, 0);
    // A refused pick says why.
    IterateRefusedPick(h_.Point(5, 5), fields, nullptr);
    EXPECT_EQ(Status(fields), "Image points must be points that depend on the pre-image points.");
    IterateRefusedPick(nullptr, fields, nullptr);
    EXPECT_EQ(Status(fields), "Image points must be points that depend on the pre-image points.");
    return 0;
  };
  Run(0);
}

TEST_F(IterateCommandTest, TheDialogsCommandsMoveTheCurrentCellAndSetTheOptions) {
  SketchObject* a = h_.Point(100, 100);
  SketchObject* d = h_.Point(300, 100);
  SketchObject* m = MidpointOf(a, d);
  SelectOnly({a, d});
  g_dialog = [&](FieldRecord* fields) {
    IterateCommandState* s = State(fields);
    IteratePicked(m, fields, nullptr);
    Command(fields, kIterateAddMap);  // map 2 of 2 is current, row 0
    struct Step {
      int32_t command, row, map;
    };
    const Step steps[] = {
        {kIterateNextRow, 1, 2},      {kIterateNextRow, 0, 2},      {kIteratePreviousRow, 1, 2},
        {kIterateNextCell, 0, 1},     // wrapping past the last row goes to the previous map
        {kIteratePreviousCell, 1, 2}, // and back below row 0 to the next map
        {kIterateNextMap, 1, 1},      // cyclic over maps 1 and 2
        {kIteratePreviousMap, 1, 2},
    };
    for (const Step& step : steps) {
      Command(fields, step.command);
      EXPECT_EQ(s->currentRow, step.row) << step.command;
      EXPECT_EQ(s->currentMap, step.map) << step.command;
      EXPECT_EQ(h_.Selection(), std::vector<SketchObject*>{step.row == 0 ? a : d}) << step.command;
    }
    // Options change only while enabled; the table stays off without tabulable values.
    Command(fields, kIterateToggleTable);
    EXPECT_EQ(fields[kIterateFieldTable].value.integer, 0);
    Command(fields, kIterateFinalOnly);
    EXPECT_EQ(fields[kIterateFieldFinalOnly].value.integer, 1);
    EXPECT_EQ(RuleData(s->previewRule)->finalOnly, 1);
    Command(fields, kIterateRandomPositions);  // no points on paths: disabled
    EXPECT_EQ(fields[kIterateFieldRandom].value.integer, 0);
    for (int i = 0; i < 30; ++i) Command(fields, kIterateMoreIterations);
    EXPECT_EQ(fields[kIterateFieldDepth].value.integer, 20);  // two maps: at most 20
    // Clearing map 1's row 0 leaves no map that maps anything.
    Command(fields, kIterateNextMap);
    Command(fields, kIteratePreviousRow);
    EXPECT_EQ(s->currentMap, 1);
    EXPECT_EQ(s->currentRow, 0);
    Command(fields, kIterateClearCell);
    EXPECT_EQ(MapImageOf(*s, 1, 0), nullptr);
    EXPECT_EQ(s->previewRule, nullptr);
    EXPECT_EQ(Status(fields), "Iterating this mapping produces no new images.");
    EXPECT_FALSE(Enabled(fields[kIterateFieldOk]));
    return 0;
  };
  Run(0);
}

TEST_F(IterateCommandTest, ADepthFromAValueIsFixedByIt) {
  SketchObject* a = h_.Point(100, 100);
  SketchObject* b = TranslationOf(a, 20, 0);
  SketchObject* n = Calc("4");
  SelectOnly({a, n});  // the value selected last gives the depth
  g_dialog = [&](FieldRecord* fields) {
    EXPECT_EQ(fields[kIterateFieldDepth].flags, 0);  // hidden and disabled
    IteratePicked(b, fields, nullptr);
    EXPECT_EQ(Status(fields), "Number of iterations: 4.");
    Command(fields, kIterateMoreIterations);
    EXPECT_EQ(Status(fields), "The number of iterations of this rule is fixed by its depth.");
    return 1;
  };
  ASSERT_EQ(Run(1), 1);
  SketchObject* rule = Rule();
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->constructionCode, kCodeIterationRuleByValue);
  EXPECT_EQ(ParentAt(rule, 0), n);
  EXPECT_EQ(PointImages(ImageOf(rule, b)).size(), 4u);
}

// --- The grid ---------------------------------------------------------------------------

struct PaintedCell {
  TextRect rect;
  int32_t editable, current;
};
std::vector<PaintedCell> g_painted;

void RecordCell(TextPort* port, const TextRect* cell, int32_t editable, int32_t current, GridCellContents contents,
                void* data) {
  g_painted.push_back({*cell, editable, current});
  contents(port, data);
}

class MappingGridTest : public IterateCommandTest {
 protected:
  MappingGridTest() { previous_ = SetGridCellPainter(RecordCell); }
  ~MappingGridTest() override {
    EndIterateCommand();
    SetGridCellPainter(previous_);
    g_painted.clear();
  }

  /* The command begun over the points, with their labels, and n maps. */
  FieldRecord* Begin(std::initializer_list<SketchObject*> preImages, int32_t maps) {
    DeselectAll();
    for (SketchObject* p : preImages) SelectObject(p);
    EXPECT_TRUE(BeginIterateCommand(0));
    FieldRecord* fields = IterateCommandFields();
    for (int32_t j = 1; j < maps; ++j) {
      fields[kIterateFieldAddMap].value.integer = 1;
      IterateFieldChanged(fields);
    }
    return fields;
  }
  static const MappingCell& Cell(FieldRecord* fields, int32_t row, int32_t column) {
    return State(fields)->cells[row * kMappingCellColumns + column];
  }
  std::vector<std::string> TextsDrawn() {
    std::vector<std::string> texts;
    for (const FakeDrawCall& call : port_.CallsOf("text")) texts.push_back(call.text);
    return texts;
  }

  FakeTextPort port_;
  GridCellPainter previous_ = nullptr;
};

TEST_F(MappingGridTest, CellsAreMeasuredWithRoomForTheirFramesAndShrunkWhenTooLarge) {
  SketchObject* a = h_.Point(100, 100);
  SketchObject* d = h_.Point(300, 100);
  MidpointOf(a, d);
  SetLabelText(a, "A", false);
  SetLabelText(d, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", false);  // 30 letters
  FieldRecord* fields = Begin({a, d}, 1);
  int32_t width = 0, height = 0;
  LayoutIterationMapping(fields, &port_, 1, 12, 8, &width, &height);
  // The fake port's font of size s: ascent s, descent s / 4, characters s / 2 wide.
  const MappingCell& heading = Cell(fields, 1, 1);  // "Pre-Image"
  EXPECT_EQ(heading.width, 9 * 6);
  EXPECT_EQ(heading.ascent, 12);
  EXPECT_EQ(heading.descent, 3);
  const MappingCell& unassigned = Cell(fields, 2, 3);  // "?", editable
  EXPECT_EQ(unassigned.width, 6 + 5);
  EXPECT_EQ(unassigned.ascent, 12 + 3);
  EXPECT_EQ(unassigned.descent, 3 + 2);
  EXPECT_EQ(Cell(fields, 2, 1).sizeState, kCellNormalSize);
  const MappingCell& long30 = Cell(fields, 3, 1);  // 180 wide, 120 in the smaller size: clipped
  EXPECT_EQ(long30.sizeState, kCellClipped);
  EXPECT_EQ(long30.width, 75);
  // Rows are their largest ascent and descent, 6 apart; columns their widest cell, 10 apart.
  EXPECT_EQ(height, (12 + 3) + 6 + (15 + 5) + 6 + (15 + 5));
  EXPECT_EQ(width, Cell(fields, 0, 1).width + 10 + Cell(fields, 0, 2).width + 10 + Cell(fields, 0, 3).width);
  EXPECT_EQ(Cell(fields, 0, 1).width, 75);
  EXPECT_EQ(Cell(fields, 0, 3).width, 11 * 6);  // "First Image"
  // A name too wide in the normal size but not in the smaller one.
  SetLabelText(d, "ABCDEFGHIJKLM", false);  // 78 wide at 12, 52 at 8
  InvalidateMappingCells(State(fields));
  LayoutIterationMapping(fields, &port_, 1, 12, 8, &width, &height);
  EXPECT_EQ(Cell(fields, 3, 1).sizeState, kCellSmallerSize);
  EXPECT_EQ(Cell(fields, 3, 1).width, 13 * 4);
}

TEST_F(MappingGridTest, PaintingFramesEachCellAndTheHeadingsNameTheMaps) {
  SketchObject* a = h_.Point(100, 100);
  MidpointOf(a, h_.Point(300, 100));
  FieldRecord* fields = Begin({a}, 6);
  int32_t width = 0, height = 0;
  LayoutIterationMapping(fields, &port_, 1, 12, 8, &width, &height);
  DrawIterationMapping(fields, &port_, 20, 30);
  ASSERT_EQ(g_painted.size(), 2u * 7u);  // a heading row and one pre-image, 7 columns
  EXPECT_EQ(g_painted[0].rect.left, 20);
  EXPECT_EQ(g_painted[0].rect.top, 30);
  EXPECT_EQ(g_painted[1].rect.left, 20 + Cell(fields, 0, 1).width + 10);
  EXPECT_EQ(g_painted[7].rect.top, 30 + 15 + 6);
  // Editable: the map columns of the body, not the grouped one; current: map 6's row 0 (column 3).
  std::vector<int32_t> editable, current;
  for (const PaintedCell& c : g_painted) {
    editable.push_back(c.editable);
    current.push_back(c.current);
  }
  EXPECT_EQ(editable, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0}));
  EXPECT_EQ(current, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
  // Six maps: the newest four by number, then maps 1 and 2 together.
  auto drawn = [&] {
    std::string joined;
    for (const std::string& t : TextsDrawn()) joined += t;
    return joined;
  };
  EXPECT_EQ(drawn(), "Pre-ImageToMap #6Map #5Map #4Map #3Maps #1-2A????...");
  // Five maps: the grouped column is map 1 alone.
  fields[kIterateFieldRemoveMap].value.integer = 1;
  IterateFieldChanged(fields);
  port_.calls.clear();
  LayoutIterationMapping(fields, &port_, 1, 12, 8, &width, &height);
  DrawIterationMapping(fields, &port_, 0, 0);
  EXPECT_EQ(drawn(), "Pre-ImageToMap #5Map #4Map #3Map #2Map #1A????...");
}

TEST_F(MappingGridTest, AClickMakesAnEditableCellCurrent) {
  SketchObject* a = h_.Point(100, 100);
  SketchObject* d = h_.Point(300, 100);
  MidpointOf(a, d);
  FieldRecord* fields = Begin({a, d}, 1);
  EXPECT_EQ(HitIterationMappingCell(fields, {0, 0}, true, 0, 0), 0);  // not laid out yet
  int32_t width = 0, height = 0;
  LayoutIterationMapping(fields, &port_, 1, 12, 8, &width, &height);
  const int32_t mapColumn = Cell(fields, 0, 1).width + 10 + Cell(fields, 0, 2).width + 10 + 2;
  const int32_t row1 = 15 + 6 + 20 + 6 + 2;  // pre-image d's row
  EXPECT_EQ(HitIterationMappingCell(fields, {mapColumn, 2}, true, 0, 0), 0);     // the heading
  EXPECT_EQ(HitIterationMappingCell(fields, {2, row1}, true, 0, 0), 0);          // a pre-image
  EXPECT_EQ(HitIterationMappingCell(fields, {mapColumn, row1}, false, 0, 0), 1); // only asked
  EXPECT_EQ(State(fields)->currentRow, 0);
  EXPECT_EQ(HitIterationMappingCell(fields, {mapColumn, row1}, true, 0, 0), 1);
  EXPECT_EQ(State(fields)->currentRow, 1);
  EXPECT_EQ(h_.Selection(), std::vector<SketchObject*>{d});
  EXPECT_EQ(HitIterationMappingCell(fields, {mapColumn, row1}, true, 0, 0), 0);  // current already
  EXPECT_EQ(HitIterationMappingCell(fields, {mapColumn + 200, row1}, true, 0, 0), 0);  // outside
}

}  // namespace
