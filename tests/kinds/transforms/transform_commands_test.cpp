// The Translate, Rotate, Dilate and Reflect commands: the dialog record and
// its units, the constructions the choices and marks select, the alerts and
// questions, images that already exist, the preview while a dialog is open
// (and taking back only its own step), picking marks and the mark texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/base/units.h"
#include "core/commands/command_table.h"
#include "core/model/marks.h"
#include "core/model/selection.h"
#include "core/model/undo_records.h"
#include "core/prefs/prefs.h"
#include "core/undo/undo.h"
#include "kinds/data/object_values.h"
#include "kinds/transforms/transform_commands.h"
#include "kinds/transforms/transform_dialog.h"
#include "tests/kinds/kind_model_fixture.h"
#include "text/labels/auto_labels.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

// The dialog the test plays: it gets the record and the change callback and answers OK (1) or Cancel (0).
std::function<int32_t(TransformDialogRecord*, FieldChangeCallback)> g_dialog;
int32_t g_dialogKind = -1, g_helpTopic = -1;

int32_t PlayDialog(int32_t kind, void* data, FieldChangeCallback onChange, int32_t helpTopic, int32_t) {
  g_dialogKind = kind;
  g_helpTopic = helpTopic;
  return g_dialog ? g_dialog(static_cast<TransformDialogRecord*>(data), onChange) : 0;
}

SketchObject* g_valueObject = nullptr;
double g_value = 0;
bool ReadValue(const SketchObject* o, double* v) {
  if (o != g_valueObject || !o->defined) return false;
  *v = g_value;
  return true;
}

void DrawNothing(DrawPort*, SketchObject*) {}

class TransformCommandTest : public KindModelTest {
 public:
  int PreviewObjects() {
    int n = 0;
    for (SketchObject* o : OrderOf(page())) n += (o->drawFlags & kDrawPreview) != 0;
    return n;
  }

 protected:
  TransformCommandTest() {
    ui_.Services().RunModalDialog = PlayDialog;
    SetObjectValueReader(ReadValue);
    // Objects are selected only when their kind draws a selection.
    for (int32_t k = 0; k < kObjectKindCount; ++k) MutableObjectKind(k)->drawSelected = DrawNothing;
    page()->window = {0, 0, 800, 600};
    // A pixel page in degrees, whose record takes the pixel defaults.
    g_prefs.document.distanceUnit = page()->prefs.distanceUnit = kUnitPixels;
    g_prefs.document.angleUnit = page()->prefs.angleUnit = kAngleDegrees;
    SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
    InitTransformDialogRecord(&Record());
  }
  ~TransformCommandTest() override {
    g_dialog = nullptr;
    g_valueObject = nullptr;
    SetObjectValueReader(nullptr);
  }

  TransformDialogRecord& Record() { return page()->transformDialog; }
  std::vector<SketchObject*> Selection() { return SelectionOf(page()); }
  int32_t Run(uint32_t command) { return GetCommandHandler(kHandlerTransform)(command); }
  std::vector<int64_t> Alerts() {
    std::vector<int64_t> codes;
    for (const RecordedCall& c : ui_.CallsNamed("ShowMessageDialog")) codes.push_back(c.numbers[0]);
    return codes;
  }
  static std::string PlainText(MarkupNode* tree) {
    if (!tree) return "<none>";
    WriteOptions plain{};
    plain.flags = kWritePlainText;
    std::string text(WriteMarkup(tree, {}, &plain), '\0');
    WriteMarkup(tree, {text.data(), text.size()}, &plain);
    FreeMarkupNode(tree);
    return text;
  }
};

TEST_F(TransformCommandTest, TranslateByTheDefaultVectorAndARectangularOne) {
  SketchObject* p = Point(0, 0);
  SelectObject(p);
  g_dialog = [](TransformDialogRecord* r, FieldChangeCallback) {
    EXPECT_NEAR(r->items[kTransformPolarAngle].value.real, 90, 1e-9);  // in the page's degrees while open
    EXPECT_EQ(r->items[kTransformDialogOpen].value.integer, 1);
    return 1;
  };
  ASSERT_EQ(Run(kTransformTranslate), 1);
  EXPECT_EQ(g_dialogKind, kDialogTranslate);
  EXPECT_EQ(g_helpTopic, 2);
  ASSERT_EQ(Selection().size(), 1u);
  SketchObject* image = Selection()[0];
  EXPECT_EQ(image->constructionCode, kCodeTranslateFixedPolar);
  EXPECT_NEAR(At(image).x, 0, 1e-12);
  EXPECT_NEAR(At(image).y, -100, 1e-12);
  EXPECT_NEAR(Record().items[kTransformPolarAngle].value.real, 1.5707963267949, 1e-12);  // radians again
  EXPECT_EQ(Record().items[kTransformDialogOpen].value.integer, 0);

  DeselectAll();
  SelectObject(p);
  g_dialog = [](TransformDialogRecord* r, FieldChangeCallback) {
    r->items[kTransformVectorForm].value.integer = 1;
    return 1;
  };
  ASSERT_EQ(Run(kTransformTranslate), 1);
  EXPECT_EQ(Selection()[0]->constructionCode, kCodeTranslateFixedXY);
  EXPECT_EQ(At(Selection()[0]).x, 100);
  EXPECT_EQ(At(Selection()[0]).y, -100);
}

TEST_F(TransformCommandTest, AlertsRefuseWhatCannotBeDone) {
  SketchObject* p = Point(10, 10);
  SketchObject* centre = Point(0, 0);
  MarkObject(kSlotCentre, centre, 0);
  SelectObject(p);
  const size_t before = OrderOf(page()).size();
  struct Case {
    uint32_t command;
    std::function<void(TransformDialogRecord*)> edit;
    int64_t alert;
  };
  const Case cases[] = {
      {kTransformDilate, [](TransformDialogRecord* r) { r->items[kTransformRatioNumerator].value.real = 0; }, 112},
      {kTransformDilate, [](TransformDialogRecord* r) { r->items[kTransformRatioDenominator].value.real = 0; }, 113},
      {kTransformRotate, [](TransformDialogRecord* r) { r->items[kTransformRotationAngle].value.real = 0; }, 111},
  };
  for (const Case& c : cases) {
    ui_.ClearCalls();
    InitTransformDialogRecord(&Record());
    g_dialog = [&c](TransformDialogRecord* r, FieldChangeCallback) {
      c.edit(r);
      return 1;
    };
    EXPECT_EQ(Run(c.command), 0);
    EXPECT_EQ(Alerts(), std::vector<int64_t>{c.alert});
  }
  EXPECT_EQ(OrderOf(page()).size(), before);
  ui_.ClearCalls();
  EXPECT_EQ(Run(kTransformReflect), 0);  // no straight object on the page
  EXPECT_EQ(Alerts(), std::vector<int64_t>{105});

  // The centre or the mirror alone cannot be mapped onto itself.
  DeselectAll();
  SelectObject(centre);
  ui_.ClearCalls();
  InitTransformDialogRecord(&Record());
  g_dialog = [](TransformDialogRecord*, FieldChangeCallback) { return 1; };
  EXPECT_EQ(Run(kTransformRotate), 0);
  EXPECT_EQ(Alerts(), std::vector<int64_t>{120});
  SketchObject* mirror = Build(kCodeLine, {Point(0, 50), Point(1, 50)});
  MarkObject(kSlotMirror, mirror, 0);
  DeselectAll();
  SelectObject(mirror);
  ui_.ClearCalls();
  EXPECT_EQ(Run(kTransformReflect), 0);
  EXPECT_EQ(Alerts(), std::vector<int64_t>{121});
}

TEST_F(TransformCommandTest, TheVectorsStartMapsToItsEndAndTheCentreToItself) {
  SketchObject* a = Point(0, 0), *b = Point(30, 40), *c = Point(5, 5);
  // As the Mark command leaves A -> B: B (selected last) in slot 3, then A in slot 4.
  MarkObject(3, b, 0);
  MarkObject(4, a, 0);
  ASSERT_EQ(Record().items[kTransformVectorForm].value.integer, 2);  // the marked vector is offered
  SelectObject(a);
  SelectObject(c);
  const size_t before = OrderOf(page()).size();
  g_dialog = [](TransformDialogRecord*, FieldChangeCallback) { return 1; };
  ASSERT_EQ(Run(kTransformTranslate), 1);
  EXPECT_EQ(OrderOf(page()).size(), before + 1);  // only C's image is new
  std::vector<SketchObject*> images = Selection();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_TRUE(images[0] == b || images[1] == b);

  SketchObject* centre = Point(100, 100);
  MarkObject(kSlotCentre, centre, 0);
  DeselectAll();
  SelectObject(centre);
  SelectObject(c);
  ASSERT_EQ(Run(kTransformRotate), 1);
  images = Selection();
  EXPECT_TRUE(images[0] == centre || images[1] == centre);
}

TEST_F(TransformCommandTest, MarksSwitchTheChoicesAndTheConstruction) {
  SketchObject* angle = page_.MakeBareObject(kKindMeasurement, 44);
  angle->defined = 1;
  TransformDialogRecord& r = Record();
  r.items[kTransformWhichDialog].value.integer = kTransformRotate;
  EXPECT_EQ(ChooseTransformConstruction(&r), kCodeRotateFixed);
  MarkObject(kSlotAngleMeasure, angle, 0);
  EXPECT_EQ(r.items[kTransformRotationChoice].value.integer, 1);
  EXPECT_EQ(ChooseTransformConstruction(&r), kCodeRotateByMeasure);
  ClearMarks(kSlotAngleMeasure);
  EXPECT_EQ(r.items[kTransformRotationChoice].value.integer, 0);
  EXPECT_EQ(ChooseTransformConstruction(&r), kCodeRotateFixed);
  // Marking the first point of a vector leaves the chosen form; completing the vector offers it.
  r.items[kTransformVectorForm].value.integer = 1;
  SketchObject* end = Point(3, 3), *start = Point(4, 4);
  MarkObject(3, end, 0);
  EXPECT_EQ(r.items[kTransformVectorForm].value.integer, 1);
  MarkObject(4, start, 0);
  EXPECT_EQ(r.items[kTransformVectorForm].value.integer, 2);
  EXPECT_EQ(r.items[kTransformVectorForm].max, 2);
  ClearMarks(kSlotVectorHead);
  EXPECT_EQ(r.items[kTransformVectorForm].value.integer, 0);
  EXPECT_EQ(r.items[kTransformVectorForm].max, 1);
  // A marked choice without its marks constructs nothing.
  r.items[kTransformRotationChoice].value.integer = 1;
  EXPECT_EQ(ChooseTransformConstruction(&r), -1);
  r.items[kTransformWhichDialog].value.integer = kTransformDilate;
  r.items[kTransformRatioChoice].value.integer = 1;
  EXPECT_EQ(ChooseTransformConstruction(&r), -1);
  SelectObject(Point(1, 1));
  g_dialog = [](TransformDialogRecord* record, FieldChangeCallback) {
    record->items[kTransformRatioChoice].value.integer = 1;
    return 1;
  };
  const size_t before = OrderOf(page()).size();
  MarkObject(kSlotCentre, Point(0, 0), 0);
  EXPECT_EQ(Run(kTransformDilate), 0);
  EXPECT_EQ(OrderOf(page()).size(), before + 1);  // the centre alone
}

TEST_F(TransformCommandTest, UndefinedParametersAskFirst) {
  SketchObject* p = Point(10, 0), *centre = Point(0, 0);
  SketchObject* angle = page_.MakeBareObject(kKindMeasurement, 44);
  angle->defined = 0;
  g_valueObject = angle;
  MarkObject(kSlotCentre, centre, 0);
  MarkObject(kSlotAngleMeasure, angle, 0);
  SelectObject(p);
  g_dialog = [](TransformDialogRecord*, FieldChangeCallback) { return 1; };
  const size_t before = OrderOf(page()).size();
  ui_.QueueAnswer(0);  // No
  EXPECT_EQ(Run(kTransformRotate), 0);
  EXPECT_EQ(OrderOf(page()).size(), before);
  ASSERT_EQ(ui_.CallsNamed("ShowMessageBox").size(), 1u);
  ui_.QueueAnswer(1);  // Yes: the image waits for its angle
  EXPECT_EQ(Run(kTransformRotate), 1);
  SketchObject* image = Selection().empty() ? OrderOf(page()).back() : Selection()[0];
  EXPECT_EQ(image->constructionCode, kCodeRotateByMeasure);
  EXPECT_FALSE(image->defined);
  angle->defined = 1;
  g_value = 90;
  RecomputeObject(image, nullptr, true);
  EXPECT_TRUE(image->defined);
  EXPECT_EQ(At(image).y, -10);
}

TEST_F(TransformCommandTest, ThePreviewIsOneStepTakenBackExactly) {
  SketchObject* p = Point(10, 0);
  SketchObject* centre = Point(0, 0);
  MarkObject(kSlotCentre, centre, 0);
  // The user's own step before the dialog.
  SketchObject* mine = nullptr;
  {
    int32_t status;
    mine = CreateObjectByCode(kCodeIndependent, nullptr, 0, 0, true, true, &status);
  }
  UndoRecord* users = PageLastDone(page());
  ASSERT_NE(users, nullptr);
  SelectObject(p);
  static TransformCommandTest* self;
  self = this;
  g_dialog = [](TransformDialogRecord* r, FieldChangeCallback onChange) {
    EXPECT_EQ(self->PreviewObjects(), 1);
    EXPECT_EQ(SelectionCount(), 1u);  // the preview does not select its images
    r->items[kTransformRotationAngle].value.real = 45;
    onChange(r);  // a field changed: the preview is made again
    EXPECT_EQ(self->PreviewObjects(), 1);
    return 0;  // Cancel
  };
  EXPECT_EQ(Run(kTransformRotate), 0);
  EXPECT_EQ(PreviewObjects(), 0);
  EXPECT_EQ(PageLastDone(page()), users);
  EXPECT_EQ(PageNextRedo(page()), nullptr);  // nothing of the preview to redo
  EXPECT_EQ(Selection(), std::vector<SketchObject*>{p});

  // OK: one undo step, which undo takes back.
  g_dialog = [](TransformDialogRecord*, FieldChangeCallback) { return 1; };
  const size_t before = OrderOf(page()).size();
  ASSERT_EQ(Run(kTransformRotate), 1);
  EXPECT_EQ(OrderOf(page()).size(), before + 1);
  EXPECT_EQ(PreviewObjects(), 0);
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(OrderOf(page()).size(), before);
  DeselectAll();
  SelectObject(p);

  // A preview step that is gone (the history trimmed) takes nothing else back.
  g_dialog = [](TransformDialogRecord* r, FieldChangeCallback onChange) {
    UndoRecord* preview = PageLastDone(CurrentPage());
    UndoRecord* older = preview->older;
    FreeUndoRecord(&preview, nullptr, false, false);  // as trimming the history would
    SetLastDoneUndo(older);
    onChange(r);
    return 0;
  };
  Run(kTransformRotate);
  EXPECT_TRUE(InOrder(mine));
  EXPECT_EQ(PageLastDone(page()), users);
  // The image it made stays, and a construction that reuses it makes it an ordinary object.
  ASSERT_EQ(PreviewObjects(), 1);
  g_dialog = [](TransformDialogRecord*, FieldChangeCallback) { return 1; };
  Run(kTransformRotate);
  EXPECT_EQ(PreviewObjects(), 0);

}

TEST_F(TransformCommandTest, PickingMarksFromTheOpenDialog) {
  SketchObject* p = Point(10, 0), *q = Point(20, 0);
  SketchObject* centre = Point(0, 0);
  MarkObject(kSlotCentre, centre, 0);
  TransformDialogRecord& r = Record();
  r.items[kTransformWhichDialog].value.integer = kTransformRotate;
  SelectObject(p);
  EXPECT_EQ(AcceptTransformPick(q, &r), 1);
  EXPECT_EQ(AcceptTransformPick(centre, &r), 0);  // the centre already
  EXPECT_EQ(AcceptTransformPick(p, &r), 0);       // the only selected object
  EXPECT_EQ(AcceptTransformPick(nullptr, &r), 0);
  void* followUp = nullptr;
  TransformPicked(q, &r, &followUp);
  ASSERT_NE(followUp, nullptr);
  EXPECT_EQ(reinterpret_cast<TransformPickFollowUp>(followUp)(&r), 1);
  EXPECT_EQ(page()->marks.slot[kSlotCentre].object, q);

  // Translate: two points picked one after the other make the marked vector.
  r.items[kTransformWhichDialog].value.integer = kTransformTranslate;
  for (SketchObject* o : {p, q}) {
    TransformPicked(o, &r, &followUp);
    ApplyTransformPick(&r);
  }
  EXPECT_EQ(r.items[kTransformVectorForm].value.integer, 2);
  EXPECT_EQ(page()->marks.slot[4].object, p);  // the start
  EXPECT_EQ(page()->marks.slot[3].object, q);

  StoreLabelText(q, "A");
  EXPECT_EQ(PlainText(TransformMarksText(7, &r, nullptr)), "About Center A");
  EXPECT_EQ(PlainText(TransformMarksText(1, &r, nullptr)), "A");
  EXPECT_EQ(TransformMarksText(3, &r, nullptr), nullptr);  // no angle marked

  // A marked distance is named by its value name: the length of the segment, named by its endpoints.
  SketchObject* segment = Build(kCodeSegment, {p, q});
  StoreLabelText(p, "B");
  SketchObject* length = Build(kCodeMeasureLength, {segment});
  ASSERT_EQ(MarkObject(kSlotFirstDistance, length, 0), 1);
  EXPECT_EQ(PlainText(TransformMarksText(5, &r, nullptr)), "m BA");
}

}  // namespace
