// The Translate, Rotate and Dilate dialogs over the page's transformation
// record: which controls Translate shows for each form and choice, the
// radios that pass an invalid number quietly, the refusals of Rotate and
// Dilate on OK, picking a mark while the dialog is open, and the command
// run from the engine to the images it makes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch_object.h"
#include "core/model/marks.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "kinds/transforms/transform_commands.h"
#include "kinds/transforms/transform_dialog.h"
#include "platform/control_ids_qt.h"
#include "shell/controls/smart_edit.h"
#include "shell/dialogs/transforms/transform_dlgs.h"
#include "tests/shell/dialogs/dialog_steps.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/test_constructions.h"
#include "winport/ui_dialogs_qt.h"

namespace {

// Runs the transformation dialogs over the record kept in the page itself. A test sets marks and
// record fields, queues its steps, opens the dialog through Run or the command, and afterwards
// reads the same record to see what the dialog stored. Message boxes take steps from the same
// queue, so a refusal needs a Press(kIdOk) queued after the dialog's own step.
class TransformDialogTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    current_ = std::make_unique<ScopedCurrentPage>(page());
    // Gives each test the same starting record, so it need set only the fields it depends on.
    InitTransformDialogRecord(&Record());
  }
  void TearDown() override {
    // Ends the current-page scope before the base fixture's TearDown.
    current_.reset();
    ShellFixture::TearDown();
  }
  // Returned by reference, so a field changed through Items is the one the dialog reads.
  TransformDialogRecord& Record() { return page()->transformDialog; }
  FieldRecord* Items() { return Record().items; }

  /* Runs the dialog of the kind over the page's record; the answer of RunModalDialog. */
  int32_t Run(int32_t kind) { return winport::RunModalDialog(kind, &Record(), nullptr, 2 + kind, 1); }

  /* A segment's length on the page, to be marked as a distance. */
  SketchObject* Length() {
    // Offsets of 30 and 40 make a segment 50 long on the page (a 3-4-5 triangle).
    SketchObject* a = FreePoint(0, 0), *b = FreePoint(30, 40);
    return Construct(kCodeMeasureLength, {Construct(kCodeSegment, {a, b})});
  }

  std::unique_ptr<ScopedCurrentPage> current_;
};

QWidget* Control(QDialog* d, int id) { return FindControl<QWidget>(d, id); }
/* Types the text over the field's, as the user does. */
void Type(QDialog* d, int id, const char* text) {
  auto* field = FindControl<QLineEdit>(d, id);
  // With the old text selected, the first key replaces it instead of adding to it.
  field->selectAll();
  QTest::keyClicks(field, QString::fromUtf8(text));
}
// Works for radios and push buttons alike; click() does nothing on a disabled one.
void Click(QDialog* d, int id) { FindControl<QAbstractButton>(d, id)->click(); }
QString Text(QDialog* d, int id) { return FindControl<QLineEdit>(d, id)->text(); }

// What a control of Translate's table shows: hidden, shown greyed, or shown and usable.
enum Shown : char { kHidden = '-', kGrey = 'g', kOn = 'o' };

// One column of the table below: the record values set before the dialog opens. The case's index
// is also the position of its letter in each row's string.
struct TableCase {
  const char* what;
  int32_t form, distance, vertical, angle;  // records 1, 4, 5 and 2
};

// Opens the dialog once per case and compares every listed control with its letter. In the
// rectangular case, for example, kIdVerticalMarked must be 'g': it belongs to that form, but no
// vertical distance is marked.
TEST_F(TransformDialogTest, TranslateShowsTheControlsOfItsTableForEachFormAndChoice) {
  // A marked distance (text 5) and a marked vector; no vertical distance or angle is marked.
  ASSERT_EQ(MarkObject(kSlotFirstDistance, Length(), 0), 1);
  MarkObject(kSlotVectorStart, FreePoint(100, 0), 0);  // as the Mark command leaves a vector: its end first
  MarkObject(kSlotVectorEnd, FreePoint(0, 0), 0);
  // Form 2 is the marked vector, so the field's upper limit must have reached 2 before the third
  // case may set it.
  ASSERT_GT(Items()[kTransformVectorForm].max, 1);
  const TableCase cases[] = {
      {"polar, all fixed", 0, 0, 0, 0},
      {"rectangular, distance marked", 1, 1, 0, 0},
      {"marked vector", 2, 0, 0, 0},
  };
  // clang-format off
  //   control                        polar  rect.  vector
  const struct { int32_t id; const char* shown; } rows[] = {
      {kIdDistanceFixed,            "o"    "o"    "-"},
      {kIdDistanceMarked,           "o"    "o"    "-"},  // a distance is marked
      {kIdTranslateDistance,        "o"    "-"    "-"},
      {kIdDistanceUnit,             "o"    "-"    "-"},
      {kIdTranslateMarkedDistance,  "-"    "o"    "-"},
      {kIdHorizontalLabel,          "-"    "o"    "-"},
      {kIdDistanceLabel,            "o"    "-"    "-"},
      {kIdVerticalFixed,            "-"    "o"    "-"},
      {kIdVerticalMarked,           "-"    "g"    "-"},  // nothing marked
      {kIdTranslateVertical,        "-"    "o"    "-"},
      {kIdVerticalUnit,             "-"    "o"    "-"},
      {kIdTranslateMarkedVertical,  "-"    "-"    "-"},
      {kIdVerticalLabel,            "-"    "o"    "-"},
      {kIdAngleFixed,               "o"    "-"    "-"},
      {kIdAngleMarked,              "g"    "-"    "-"},
      {kIdTranslateAngle,           "o"    "-"    "-"},
      {kIdAngleUnit,                "o"    "-"    "-"},
      {kIdTranslateMarkedAngle,     "-"    "-"    "-"},
      {kIdDirectionLabel,           "o"    "-"    "-"},
      {kIdFromLabel,                "-"    "-"    "o"},
      {kIdToLabel,                  "-"    "-"    "o"},
      {kIdTranslateVectorStart,     "-"    "-"    "o"},
      {kIdTranslateVectorEnd,       "-"    "-"    "o"},
  };
  // clang-format on
  for (size_t c = 0; c < std::size(cases); ++c) {
    const TableCase& k = cases[c];
    Items()[kTransformVectorForm].value.integer = k.form;
    Items()[kTransformDistanceChoice].value.integer = k.distance;
    Items()[kTransformYDistanceChoice].value.integer = k.vertical;
    Items()[kTransformPolarAngleChoice].value.integer = k.angle;
    DialogSteps steps({[&](QDialog* d) {
      for (const auto& row : rows) {
        QWidget* w = Control(d, row.id);
        ASSERT_NE(w, nullptr) << row.id;
        // Hidden is asked first, so a control both hidden and disabled counts as '-'. isHidden
        // looks at the control's own state, not at whether its parents are on the screen.
        const char got = w->isHidden() ? kHidden : w->isEnabled() ? kOn : kGrey;
        // Adjacent string literals join, so "o" "o" "-" is "oo-" and shown[2] is the vector
        // column's '-'.
        EXPECT_EQ(got, row.shown[c]) << k.what << ": control " << row.id;
      }
      // The form radios stay usable in all three cases, so they are checked here and not in the
      // table.
      for (int id : {kIdTranslatePolar, kIdTranslateRectangular, kIdTranslateMarkedVector}) {
        EXPECT_FALSE(Control(d, id)->isHidden()) << k.what << ": the form radio " << id;
        EXPECT_TRUE(Control(d, id)->isEnabled()) << k.what << ": the form radio " << id;
      }
      d->reject();
    }});
    EXPECT_EQ(Run(kDialogTranslate), 0);
  }
  // Without a marked vector its form cannot be chosen.
  ClearMarks(kSlotVectorHead);
  // The loop left the form at 2, whose mark is now gone, so it goes back to polar.
  Items()[kTransformVectorForm].value.integer = 0;
  DialogSteps steps({[&](QDialog* d) {
    EXPECT_FALSE(Control(d, kIdTranslateMarkedVector)->isEnabled());
    d->reject();
  }});
  Run(kDialogTranslate);
}

// Leaves "abc" in the distance field and presses radios. The form and marked radios must change
// the choice without a message, and going back to fixed must show the record's 2.5 again. Only the
// vertical radio, pressed last, brings up the message.
TEST_F(TransformDialogTest, TheFormAndMarkedRadiosPassAnInvalidNumberQuietlyAndFixedShowsTheNumberKept) {
  ASSERT_EQ(MarkObject(kSlotFirstDistance, Length(), 0), 1);
  Items()[kTransformVectorForm].value.integer = 0;
  Items()[kTransformDistanceChoice].value.integer = 0;
  Items()[kTransformDistance].value.real = 2.5;
  QString shownAgain;
  // Cannot be mistaken for the expected 0 if the step never gets that far.
  size_t quiet = 99;
  DialogSteps steps({[&](QDialog* d) {
                       auto press = [d](int id) { QTest::mouseClick(Control(d, id), Qt::LeftButton); };
                       Type(d, kIdTranslateDistance, "abc");
                       press(kIdTranslateRectangular);
                       Type(d, kIdTranslateDistance, "abc");
                       press(kIdDistanceMarked);
                       press(kIdDistanceFixed);
                       shownAgain = Text(d, kIdTranslateDistance);
                       // Counted before the vertical radio is pressed, so its message is not
                       // included.
                       quiet = steps.texts.size();
                       // A radio that is no skip control reads the field and refuses it.
                       Type(d, kIdTranslateDistance, "abc");
                       // The message box opens inside this press and is answered by the second
                       // queued step.
                       press(kIdVerticalFixed);
                       d->reject();
                     },
                     Press(kIdOk)});
  // The dialog is rejected, so the form found as 1 below was saved by the radio and not by OK.
  EXPECT_EQ(Run(kDialogTranslate), 0);
  EXPECT_EQ(quiet, 0u) << "no message from the form and marked radios";
  EXPECT_EQ(steps.texts, std::vector<std::string>{"Please enter a valid expression."});
  EXPECT_DOUBLE_EQ(shownAgain.toDouble(), 2.5);
  EXPECT_EQ(Items()[kTransformVectorForm].value.integer, 1) << "the form was saved";
}

// The distance is read before the vertical distance. The first OK stops at "abc", so the typed 7
// is not stored and the record still holds 2; the second OK stores 3 and 7.
TEST_F(TransformDialogTest, TranslateReadsItsNumbersInOrderAndStopsAtTheFirstRefusal) {
  Items()[kTransformVectorForm].value.integer = 1;
  // The starting 1 and 2 differ from the numbers typed, so a stored value can be told from an old
  // one.
  Items()[kTransformDistance].value.real = 1;
  Items()[kTransformYDistance].value.real = 2;
  DialogSteps steps({[this](QDialog* d) {
                       Type(d, kIdTranslateDistance, "abc");
                       Type(d, kIdTranslateVertical, "7");
                       Click(d, kIdOk);  // refused: the dialog stays
                       EXPECT_EQ(Items()[kTransformYDistance].value.real, 2) << "not read after the refusal";
                       Type(d, kIdTranslateDistance, "3");
                       Click(d, kIdOk);
                     },
                     Press(kIdOk)});  // the message of the refused distance
  EXPECT_EQ(Run(kDialogTranslate), 1);
  ASSERT_EQ(steps.texts.size(), 1u);
  EXPECT_EQ(steps.texts[0], "Please enter a valid expression.");
  EXPECT_EQ(Items()[kTransformDistance].value.real, 3);
  EXPECT_EQ(Items()[kTransformYDistance].value.real, 7);
}

// No centre is marked, so OK brings up the message and leaves the dialog open. Cancel must still
// close it, with the answer 0.
TEST_F(TransformDialogTest, RotateAndDilateRefuseOKWithoutAMarkedCentre) {
  for (int32_t kind : {kDialogRotate, kDialogDilate}) {
    bool stayed = false;
    DialogSteps steps({[&](QDialog* d) {
                         Click(d, kIdOk);
                         // Reached only after the message box has been answered, so it tells
                         // whether the dialog outlived the refusal.
                         stayed = d->isVisible();
                         Click(d, kIdCancel);
                       },
                       Press(kIdOk)});
    EXPECT_EQ(Run(kind), 0) << kind;
    EXPECT_TRUE(stayed);
    EXPECT_EQ(steps.texts, std::vector<std::string>{"You must mark a center before clicking OK."}) << kind;
    EXPECT_EQ(steps.Left(), 0u) << "Cancel still closes the dialog";
  }
}

TEST_F(TransformDialogTest, RotateTakesItsAngleOrItsMarkedAngle) {
  // Without a marked centre OK would be refused before the angle could be tested.
  MarkObject(kSlotCentre, FreePoint(0, 0), 0);
  Items()[kTransformRotationChoice].value.integer = 0;
  QString unit;
  bool markedUsable = true;
  DialogSteps steps({[&](QDialog* d) {
                       // Read as a property, so the test needs no knowledge of the control's
                       // widget class.
                       unit = FindControl<QWidget>(d, kIdRotateUnit)->property("text").toString();
                       markedUsable = Control(d, kIdRotateMarked)->isEnabled();
                       EXPECT_FALSE(Control(d, kIdMarkedCentre)->isHidden());
                       Type(d, kIdRotateAngle, "abc");
                       Click(d, kIdOk);
                       // The field takes an expression: 30+15 is stored as 45.
                       Type(d, kIdRotateAngle, "30+15");
                       Click(d, kIdOk);
                     },
                     Press(kIdOk)});
  EXPECT_EQ(Run(kDialogRotate), 1);
  EXPECT_EQ(steps.texts, std::vector<std::string>{"Please enter a valid expression."});
  EXPECT_EQ(Items()[kTransformRotationAngle].value.real, 45);
  EXPECT_FALSE(markedUsable) << "no angle is marked";
  // The unit shown follows the page's angle unit, so the expected text is chosen from it and not
  // fixed.
  EXPECT_EQ(unit, QString::fromUtf8(CurrentPageUnits().angleUnit == kAngleRadians ? "弧度" : "度"));
}

// Three presses of OK. "abc" over 9 is refused at the numerator and the denominator's record stays
// 2; 3 over 0 is refused at the denominator; 3 over 4 is accepted and stored.
TEST_F(TransformDialogTest, DilateRefusesADenominatorOfZeroAndReadsItOnlyAfterAValidNumerator) {
  MarkObject(kSlotCentre, FreePoint(0, 0), 0);
  Items()[kTransformRatioChoice].value.integer = 0;
  Items()[kTransformRatioNumerator].value.real = 1;
  Items()[kTransformRatioDenominator].value.real = 2;
  // Steps are used in the order added: first the dialog's, then one for each message it brings up.
  DialogSteps steps;
  steps.Add([&](QDialog* d) {
    EXPECT_FALSE(Control(d, kIdFractionBar)->isHidden());
    Type(d, kIdDilateNumerator, "abc");
    Type(d, kIdDilateDenominator, "9");
    Click(d, kIdOk);
    EXPECT_EQ(Items()[kTransformRatioDenominator].value.real, 2) << "not read after the refused numerator";
    Type(d, kIdDilateNumerator, "3");
    Type(d, kIdDilateDenominator, "0");
    Click(d, kIdOk);
    EXPECT_TRUE(d->isVisible()) << "a denominator of 0 keeps the dialog open";
    Type(d, kIdDilateDenominator, "4");
    Click(d, kIdOk);
  });
  steps.Add(Press(kIdOk));  // the numerator's message
  steps.Add(Press(kIdOk));  // the denominator's
  EXPECT_EQ(Run(kDialogDilate), 1);
  // Both texts are indexed below, so their number must hold first.
  ASSERT_EQ(steps.texts.size(), 2u);
  EXPECT_EQ(steps.texts[0], "Please enter a valid expression.");
  EXPECT_NE(steps.texts[1].find("infinite"), std::string::npos) << steps.texts[1];
  EXPECT_EQ(Items()[kTransformRatioNumerator].value.real, 3);
  EXPECT_EQ(Items()[kTransformRatioDenominator].value.real, 4);
}

// Follows a pick by hand while the dialog is open: the object is accepted, the pick hands back a
// follow-up, the follow-up works on the record, and the controls are refreshed. Only then is the
// marked radio read again.
TEST_F(TransformDialogTest, AMarkPickedWhileTranslateIsOpenEnablesItsRadio) {
  // Made before the dialog opens but not marked, so the radio starts disabled.
  SketchObject* length = Length();
  // Set here because the test opens the dialog through Run and not through TransformCommand.
  Items()[kTransformWhichDialog].value.integer = kTransformTranslate;
  Items()[kTransformVectorForm].value.integer = 0;
  bool before = true, after = false;
  DialogSteps steps({[&](QDialog* d) {
    before = Control(d, kIdDistanceMarked)->isEnabled();
    void* followUp = nullptr;
    ASSERT_EQ(AcceptTransformPick(length, &Record()), 1);
    TransformPicked(length, &Record(), &followUp);
    ASSERT_NE(followUp, nullptr);
    // The follow-up comes back as a plain pointer and must be cast to its function type to be
    // called.
    reinterpret_cast<TransformPickFollowUp>(followUp)(&Record());
    static_cast<CDVLDialog*>(d)->UpdateFields(false);
    after = Control(d, kIdDistanceMarked)->isEnabled();
    d->reject();
  }});
  Run(kDialogTranslate);
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
}

// Goes through the engine's command and not Run, so it covers the whole way from the typed angle
// to the new object. Turning (100, 0) by 90 degrees about (0, 0) puts the image on the y axis, 100
// from the centre.
TEST_F(TransformDialogTest, TheRotateCommandMakesTheImageOfTheAngleTyped) {
  SketchObject* centre = FreePoint(0, 0);
  SketchObject* p = FreePoint(100, 0);
  MarkObject(kSlotCentre, centre, 0);
  // Leaves p as the only object to be rotated; the centre takes part through its mark.
  DeselectAll();
  SelectObject(p);
  DialogSteps steps({[](QDialog* d) {
    Type(d, kIdRotateAngle, "90");
    Click(d, kIdOk);
  }});
  ASSERT_EQ(TransformCommand(kTransformRotate), 1);
  EXPECT_EQ(steps.classes, std::vector<std::string>{"CRotateDlg"});
  SketchObject* image = nullptr;
  for (SketchObject* o = page()->firstObject; o; o = o->orderNext) image = o;  // the newest
  // p was the last object made before the command, so the walk would end on it if no image had
  // been added.
  ASSERT_NE(image, p);
  ASSERT_EQ(SelectionCount(), 1u);
  const PointD at = PositionOf(image);
  // The absolute values accept a turn in either direction, and the tolerance allows for rounding
  // in the sine and cosine.
  EXPECT_NEAR(std::abs(at.x), 0, 1e-6);
  EXPECT_NEAR(std::abs(at.y), 100, 1e-6);
}

}  // namespace
