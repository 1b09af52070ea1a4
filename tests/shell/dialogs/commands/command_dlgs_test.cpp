// The small command dialogs over their engine blocks: New Parameter with
// and without its unit choice, Plot Points' buttons, bracket and repeated
// plotting, the three table data dialogs, New Tool and the two
// colour-by-parameter dialogs with their bars.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/base/units.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "kinds/colour/param_colour.h"
#include "kinds/graphs/plot_points.h"
#include "kinds/tables/table_commands.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/popup_menu_button.h"
#include "shell/controls/smart_edit.h"
#include "shell/dialogs/commands/color_param_dlgs.h"
#include "shell/dialogs/commands/new_tool_dlg.h"
#include "shell/dialogs/commands/parameter_dlg.h"
#include "shell/dialogs/commands/plot_points_dlg.h"
#include "shell/dialogs/commands/table_data_dlgs.h"
#include "tests/shell/dialogs/dialog_steps.h"
#include "tests/shell/shell_fixture.h"
#include "winport/script_view_services.h"
#include "winport/ui_dialogs_qt.h"

namespace {

// Keeps the fixture's page current from the end of the base set-up to the start of the tear-down,
// so that calls which work on the current page, such as CurrentPageUnits, answer for page()
// throughout a test.
class CommandDialogTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // Comes after the base set-up because the page belongs to the base fixture.
    current_ = std::make_unique<ScopedCurrentPage>(page());
  }
  // Undoes the set-up in reverse: the popup driver is emptied so that no later test inherits it,
  // and the page stops being current before the base fixture tears down.
  void TearDown() override {
    SetPopupDriver({});
    current_.reset();
    ShellFixture::TearDown();
  }
  // Held by pointer because the scope has to begin in SetUp and end in TearDown, not with the
  // fixture object's own construction and destruction.
  std::unique_ptr<ScopedCurrentPage> current_;
};

// The default QWidget is enough to ask whether a control is hidden or enabled; a caller that needs
// its text or a click names the class.
template <class T = QWidget>
T* Control(QDialog* d, int id) {
  return FindControl<T>(d, id);
}
// Replaces the whole text by key events, so validators and edit signals run as they do for a user;
// QLineEdit::setText would pass by the validator.
void Type(QDialog* d, int id, const char* text) {
  auto* field = Control<QLineEdit>(d, id);
  field->selectAll();
  // An empty text sends no key and would leave the old contents selected but still there, so
  // Backspace deletes the selection instead.
  if (*text) {
    QTest::keyClicks(field, QString::fromUtf8(text));
  } else {
    QTest::keyClick(field, Qt::Key_Backspace);
  }
}
// QAbstractButton::click does nothing on a disabled button, so a control that is greyed by mistake
// shows up as a missing effect later in the test.
void Click(QDialog* d, int id) { Control<QAbstractButton>(d, id)->click(); }

// --- New Parameter -------------------------------------------------------------------------------

/* The parameter dialog's block as the engine fills it: value, name, unit kind (choosable or not), title. */
struct ParameterBlock {
  // Text records point into this block's own arrays and the dialog writes the name back through
  // them, so the block must outlive the run and must not be copied.
  explicit ParameterBlock(bool unitChoosable) {
    std::strcpy(name, "t");
    f[kParameterValue] = {kFieldReal, kFieldEnabled | kFieldVisible, {.real = 1.0}, 0, 0};
    // For a text record the fourth member is the buffer's size, the place where an integer record
    // has its upper bound.
    f[kParameterName] = {kFieldText, kFieldEnabled | kFieldVisible, {}, sizeof name, 0};
    f[kParameterName].value.text = name;
    // The unit record is visible in both forms; the enabled flag alone tells the dialog whether to
    // offer the unit group or close up without it.
    f[kParameterUnit] = {kFieldChoice, unitChoosable ? kFieldEnabled | kFieldVisible : kFieldVisible, {}, 2, 0};
    f[kParameterTitle] = {kFieldText, kFieldVisible, {}, sizeof title, 0};
    f[kParameterTitle].value.text = title;
  }
  char name[64];
  char title[32] = "New Parameter";
  FieldRecord f[kParameterRecordCount];
};

// Runs the dialog twice over separate blocks. The height seen with the unit group is kept from the
// first run, because the second can only be judged smaller against it.
TEST_F(CommandDialogTest, NewParameterTakesItsUnitOrClosesUpWithoutTheChoice) {
  ParameterBlock choosable(true);
  int fullHeight = 0;
  QString title, unitShown;
  // The step runs inside RunModalDialog, so the captured locals are filled by the time that call
  // returns and can be checked after it.
  DialogSteps steps({[&](QDialog* d) {
    fullHeight = d->height();
    title = d->windowTitle();
    EXPECT_FALSE(Control(d, kIdUnitGroup)->isHidden());
    Click(d, kIdUnitAngle);
    unitShown = Control<QLabel>(d, kIdUnitDisplay)->text();
    // An expression rather than a number: the field evaluates it and the record receives 6.
    Type(d, kIdParameterValue, "2*3");
    Type(d, kIdParameterName, "speed");
    Click(d, kIdOk);
  }});
  ASSERT_EQ(winport::RunModalDialog(kDialogParameter, choosable.f, nullptr, 37, 0), 1);
  EXPECT_EQ(title, QStringLiteral("New Parameter"));
  EXPECT_FALSE(unitShown.isEmpty()) << "the angle radio's unit word";
  EXPECT_EQ(choosable.f[kParameterValue].value.real, 6);
  EXPECT_STREQ(choosable.name, "speed");
  // The angle radio clicked above is saved as choice 1; the record started at 0.
  EXPECT_EQ(choosable.f[kParameterUnit].value.integer, 1);

  ParameterBlock fixed(false);
  DialogSteps again({[&](QDialog* d) {
    EXPECT_TRUE(Control(d, kIdUnitGroup)->isHidden());
    // A radio inside a hidden group need not carry the hidden flag itself; it is then merely not
    // visible, and either state passes.
    EXPECT_TRUE(Control(d, kIdUnitAngle)->isHidden() || !Control(d, kIdUnitAngle)->isVisible());
    EXPECT_LT(d->height(), fullHeight);
    auto* value = Control<QLineEdit>(d, kIdParameterValue);
    // The value field opens with the focus and its whole text selected, so the first key typed
    // replaces the old value.
    EXPECT_EQ(d->focusWidget(), value);
    EXPECT_EQ(value->selectedText(), value->text());
    d->reject();
  }});
  EXPECT_EQ(winport::RunModalDialog(kDialogParameter, fixed.f, nullptr, 36, 0), 0);
  // Shows that the step really ran. A dialog that did not open would also answer 0, and the
  // expectations inside the step would be skipped unnoticed.
  EXPECT_EQ(again.Left(), 0u);
}

// --- Plot Points ---------------------------------------------------------------------------------

TEST_F(CommandDialogTest, PlotPointsPlotsOnlyWithBothCoordinatesAndAgainAndAgain) {
  PlotPointsFields fields{};
  InitPlotPointsFields(&fields, nullptr);
  // Set after the initialisation, so the test starts in the rectangular form whatever
  // InitPlotPointsFields chose.
  fields.items[kPlotForm].value.integer = kPlotRectangular;
  int32_t before = 0;
  // Counts the page's objects along their order chain; the same count after the run shows what the
  // plotting added.
  for (SketchObject* o = page()->firstObject; o; o = o->orderNext) ++before;
  // Each flag starts at the opposite of what is expected, so a step that did not run fails the
  // test.
  bool plotWithOne = true, doneDefaultWithOne = false, plotDefaultWithBoth = false, emptiedAfter = false;
  QString rectangularBracket, polarBracket;
  DialogSteps steps({[&](QDialog* d) {
    auto* plot = Control<QPushButton>(d, kIdPlotButton);
    auto* done = Control<QPushButton>(d, kIdCancel);
    rectangularBracket = Control<QLabel>(d, kIdPlotClose)->text();
    EXPECT_EQ(plot->text(), QString::fromUtf8("绘制(&T)"));
    Type(d, kIdPlotFirst, "3");
    Type(d, kIdPlotSecond, "");
    plotWithOne = plot->isEnabled();
    // Qt's default mark and the dialog's own answer are checked together, because they have to
    // name the same button. With one coordinate missing that is Done, so Enter closes instead of
    // plotting.
    doneDefaultWithOne = done->isDefault() && static_cast<CPlotPointsDlg*>(d)->DefaultButtonId() == kIdCancel;
    Type(d, kIdPlotSecond, "4");
    // The second coordinate completes the pair, and the default moves from Done to Plot.
    plotDefaultWithBoth = plot->isDefault() && static_cast<CPlotPointsDlg*>(d)->DefaultButtonId() == kIdPlotButton;
    QTest::keyClick(Control(d, kIdPlotSecond), Qt::Key_Return);  // Enter plots
    // Plotting leaves the dialog open with both fields empty, which disables Plot again until a
    // new pair is typed.
    emptiedAfter = Control<QLineEdit>(d, kIdPlotFirst)->text().isEmpty() &&
                   Control<QLineEdit>(d, kIdPlotSecond)->text().isEmpty() && !plot->isEnabled();
    Type(d, kIdPlotFirst, "1");
    Type(d, kIdPlotSecond, "1");
    Click(d, kIdPlotButton);  // a second point
    Click(d, kIdPlotPolar);
    // Read after the switch to polar, where the closing bracket also carries the angle unit.
    polarBracket = Control<QLabel>(d, kIdPlotClose)->text();
    Type(d, kIdPlotFirst, "5");
    Type(d, kIdPlotSecond, "");
    QTest::keyClick(Control(d, kIdPlotFirst), Qt::Key_Return);  // the second is empty: Enter is Done
  }});
  // Done has the id of Cancel, so the run answers 0 although points were plotted. They are made
  // while the dialog is open and do not depend on its result.
  EXPECT_EQ(winport::RunModalDialog(kDialogPlotPoints, &fields, PlotPointsFieldChanged, 29, 0), 0) << "Done";
  EXPECT_EQ(steps.Left(), 0u);
  EXPECT_EQ(rectangularBracket, QStringLiteral(")"));
  // The expected text follows the page's angle unit, so the test holds for radians and for
  // degrees.
  EXPECT_EQ(polarBracket, QString::fromUtf8(CurrentPageUnits().angleUnit == kAngleRadians ? "弧度 )" : "°)"));
  EXPECT_FALSE(plotWithOne);
  EXPECT_TRUE(doneDefaultWithOne);
  EXPECT_TRUE(plotDefaultWithBoth);
  EXPECT_TRUE(emptiedAfter);
  int32_t after = 0;
  for (SketchObject* o = page()->firstObject; o; o = o->orderNext) ++after;
  EXPECT_GE(after, before + 2) << "two points plotted (and the axes they need)";
}

// --- Table data ----------------------------------------------------------------------------------

TEST_F(CommandDialogTest, AddTableDataChecksTheCountsRangeAndGreysTheFieldsForOneEntry) {
  AddTableFields fields{};
  FieldRecord* it = fields.items;
  // The choice starts at 1, the second radio, in which the count and the seconds can be edited.
  it[kAddTableChoice] = {kFieldChoice, kFieldEnabled | kFieldVisible, {.integer = 1}, 1, 0};
  // The last two members are the upper and the lower bound: 10 lies within 2 to 25.
  it[kAddTableCount] = {kFieldInteger, kFieldEnabled | kFieldVisible, {.integer = 10}, 25, 2};
  it[kAddTableSeconds] = {kFieldReal, kFieldEnabled | kFieldVisible, {.real = 1.0}, 0, 0};
  QString typed, afterRefusal;
  bool greyed = false, keptValue = false;
  // Two steps for two nested dialogs: the refused OK in the first step brings up a message, and
  // the second step presses that message's OK while the first is still running.
  DialogSteps steps({[&](QDialog* d) {
                       // The letter is dropped as it is typed, which leaves 30, a number above the
                       // bound of 25.
                       Type(d, kIdTableCount, "3a0");
                       typed = Control<QLineEdit>(d, kIdTableCount)->text();
                       // Returns only once the message has been answered, so the next line already
                       // reads the corrected text.
                       Click(d, kIdOk);  // 30 is out of range
                       afterRefusal = Control<QLineEdit>(d, kIdTableCount)->text();
                       Type(d, kIdTableCount, "12");
                       Type(d, kIdTableSeconds, "0.5");
                       // The one-entry choice needs neither number, so both fields go grey, but
                       // the 12 typed before has to survive the change.
                       Click(d, kIdTableChoiceFirst);
                       greyed = !Control(d, kIdTableCount)->isEnabled() && !Control(d, kIdTableSeconds)->isEnabled();
                       keptValue = Control<QLineEdit>(d, kIdTableCount)->text() == QStringLiteral("12");
                       // Back to the second choice, so that OK saves the count and the seconds
                       // from enabled fields.
                       Click(d, kIdTableChoiceSecond);
                       Click(d, kIdOk);
                     },
                     Press(kIdOk)});
  ASSERT_EQ(winport::RunModalDialog(kDialogAddTableData, &fields, nullptr, 44, 0), 1);
  EXPECT_EQ(typed, QStringLiteral("30")) << "digits only";
  // Asserted, not just expected, because the next line reads the first element.
  ASSERT_EQ(steps.texts.size(), 1u);
  EXPECT_EQ(steps.texts[0], "请输入一个在2于25之间的值");
  EXPECT_EQ(afterRefusal, QStringLiteral("25")) << "the bound written back";
  EXPECT_TRUE(greyed);
  EXPECT_TRUE(keptValue);
  EXPECT_EQ(it[kAddTableChoice].value.integer, 1);
  EXPECT_EQ(it[kAddTableCount].value.integer, 12);
  EXPECT_DOUBLE_EQ(it[kAddTableSeconds].value.real, 0.5);
}

TEST_F(CommandDialogTest, RemoveTableDataTakesItsChoice) {
  RemoveTableFields fields{};
  fields.items[kRemoveTableChoice] = {kFieldChoice, kFieldEnabled | kFieldVisible, {.integer = 0}, 1, 0};
  // The record's 0 shows as the "last" radio checked; choosing "all" and pressing OK saves 1.
  DialogSteps steps({[](QDialog* d) {
    EXPECT_TRUE(Control<QAbstractButton>(d, kIdRemoveLast)->isChecked());
    Click(d, kIdRemoveAll);
    Click(d, kIdOk);
  }});
  ASSERT_EQ(winport::RunModalDialog(kDialogRemoveTableData, &fields, nullptr, 44, 0), 1);
  EXPECT_EQ(fields.items[kRemoveTableChoice].value.integer, 1);
  // Starts from the 1 saved by the first run; a changed choice followed by reject still answers 0.
  DialogSteps cancel({[](QDialog* d) {
    Click(d, kIdRemoveLast);
    d->reject();
  }});
  EXPECT_EQ(winport::RunModalDialog(kDialogRemoveTableData, &fields, nullptr, 44, 0), 0);
}

TEST_F(CommandDialogTest, PlotTableDataNamesItsButtonsByTheFormAndKeepsAColumnChosenAgain) {
  PlotTableFields fields{};
  FieldRecord* it = fields.items;
  // Both columns are limited to 2 and 3, so each has exactly one other column to change to.
  it[kPlotTableX] = {kFieldInteger, kFieldEnabled | kFieldVisible, {.integer = 2}, 3, 2};
  it[kPlotTableY] = {kFieldInteger, kFieldEnabled | kFieldVisible, {.integer = 3}, 3, 2};
  it[kPlotTableForm] = {kFieldChoice, kFieldEnabled | kFieldVisible, {.integer = 0}, 1, 0};
  // The record carries a null pointer, so here the dialog runs without table data.
  it[kPlotTableTable] = {kFieldCustom, kFieldVisible, {.pointer = nullptr}, 0, 0};
  QString rectangular[2], polar[2];
  int builds[3] = {};
  DialogSteps steps({[&](QDialog* dialog) {
    auto* d = static_cast<CPlotTableDataDlg*>(dialog);
    rectangular[0] = Control<QAbstractButton>(d, kIdColumnX)->text();
    rectangular[1] = Control<QAbstractButton>(d, kIdColumnY)->text();
    // The form changes from rectangular to polar, and the column buttons are renamed at once from
    // x and y to r and theta.
    Click(d, kIdTableChoiceSecond);
    polar[0] = Control<QAbstractButton>(d, kIdColumnX)->text();
    polar[1] = Control<QAbstractButton>(d, kIdColumnY)->text();
    // The baseline is taken after the form was switched, so a rebuild caused by that click is not
    // counted against the column choices.
    builds[0] = d->SampleBuilds();
    d->ChooseColumn(kIdColumnX, 2);  // the column already chosen
    builds[1] = d->SampleBuilds();
    // A real change from 2 to 3 costs exactly one rebuild. The y column is at 3 too, and OK still
    // accepts the pair.
    d->ChooseColumn(kIdColumnX, 3);
    builds[2] = d->SampleBuilds();
    Click(d, kIdOk);
  }});
  ASSERT_EQ(winport::RunModalDialog(kDialogPlotTableData, &fields, nullptr, 0, 0), 1);
  EXPECT_EQ(rectangular[0], QStringLiteral("x"));
  EXPECT_EQ(rectangular[1], QStringLiteral("y"));
  EXPECT_EQ(polar[0], QStringLiteral("r"));
  EXPECT_EQ(polar[1], QStringLiteral("theta"));
  EXPECT_EQ(builds[1], builds[0]) << "the sample is not rebuilt";
  EXPECT_EQ(builds[2], builds[0] + 1);
  EXPECT_EQ(it[kPlotTableX].value.integer, 3);
  EXPECT_EQ(it[kPlotTableForm].value.integer, 1);
}

// --- New Tool ------------------------------------------------------------------------------------

TEST_F(CommandDialogTest, NewToolShowsTheScriptViewAtOnceAndCutsTheNameOnACharacter) {
  // The script view's visibility outlives the dialog, so everything below is expected relative to
  // the state found here.
  const bool shownBefore = winport::IsScriptViewVisible();
  std::vector<bool> shown;
  DialogSteps steps({[&](QDialog* d) {
    auto* box = Control<QAbstractButton>(d, kIdShowScriptView);
    EXPECT_EQ(box->isChecked(), shownBefore);
    // The odd number of clicks is deliberate: the third leaves the view in the opposite state, so
    // the check after Cancel can tell "kept" from "taken back".
    box->click();
    shown.push_back(winport::IsScriptViewVisible());
    box->click();
    shown.push_back(winport::IsScriptViewVisible());
    box->click();
    shown.push_back(winport::IsScriptViewVisible());
    auto* name = Control<QLineEdit>(d, kIdToolName);
    EXPECT_EQ(name->maxLength(), 255);
    // The edit cuts the 300 characters to its limit of 255, which is still 765 bytes, so the cut
    // to the 256-byte buffer has to be made separately.
    name->setText(QString(300, QChar(0x5F62)));  // "形" three bytes each in UTF-8
    d->reject();
  }});
  char name[256] = "工具 #1";
  // Answers false because of the reject, yet the buffer holds the edited name, as the checks below
  // read it.
  EXPECT_FALSE(winport::RunNewToolDialog(name, sizeof name));
  EXPECT_EQ(shown, (std::vector<bool>{!shownBefore, shownBefore, !shownBefore}));
  EXPECT_EQ(winport::IsScriptViewVisible(), !shownBefore) << "Cancel does not take the box back";
  // 255 bytes remain beside the terminating zero, and 255 / 3 = 85, so the cut falls exactly
  // between two characters.
  EXPECT_EQ(std::strlen(name), 255u) << "85 whole characters in the 256 bytes";
  EXPECT_EQ(QString::fromUtf8(name), QString(85, QChar(0x5F62)));
  // Puts back the state found at the start, which Cancel left changed, so that later tests do not
  // see it.
  winport::ShowScriptView(shownBefore ? 1 : 0);
}

// --- Colour by parameter -------------------------------------------------------------------------

/* The engine's four records: scheme, repeat, the range's start and end. */
void ColourFields(FieldRecord* f) {
  // The fourth member is the highest choice: 1 for the two schemes and 2 for the repeat, where the
  // tests below get 1 from the one-way bar and 2 from the both-ways radio.
  f[kColorScheme] = {kFieldChoice, kFieldEnabled | kFieldVisible, {.integer = 0}, 1, 0};
  f[kColorRepeat] = {kFieldChoice, kFieldEnabled | kFieldVisible, {.integer = 0}, 2, 0};
  f[kColorStart] = {kFieldReal, kFieldEnabled | kFieldVisible, {.real = 0}, 0, 0};
  f[kColorEnd] = {kFieldReal, kFieldEnabled | kFieldVisible, {.real = 1}, 0, 0};
}

TEST_F(CommandDialogTest, ABarShowsTheColoursOfMinusPointNineToOnePointNineWithBlackMarksAtZeroAndOne) {
  // The frame takes one column on each side, which leaves 280 for a span of 2.8. Column x shows
  // -0.9 + (x - 1) * 0.01: column 91 gives -0.9 + 0.90 = 0, and column 191 gives 1.
  const int w = 282, h = 12;  // step 0.01: value 0 in column 91, 1 in column 191
  QImage colour = DrawColorBar(w, h, kCyclingNone, true);
  QImage grey = DrawColorBar(w, h, kCyclingNone, false);
  EXPECT_EQ(colour.pixelColor(91, 5), QColor(Qt::black));
  EXPECT_EQ(colour.pixelColor(191, 5), QColor(Qt::black));
  EXPECT_EQ(colour.pixelColor(0, 5), QColor(Qt::black)) << "the frame";
  EXPECT_EQ(colour.pixelColor(140, 0), QColor(Qt::black));
  // Leaves out the frame's columns; the two black marks are skipped below, since they do not show
  // their value's colour.
  for (int x = 1; x < w - 1; ++x) {
    if (x == 91 || x == 191) continue;
    const QColor c = grey.pixelColor(x, 5);
    ASSERT_TRUE(c.red() == c.green() && c.green() == c.blue()) << "column " << x;
    uint8_t rgb[3];
    // The expected colour comes from ValueToColor itself over the range 0 to 1, so the bar is held
    // to the colouring the function gives for the same value.
    ValueToColor(-0.9 + (x - 1) * 0.01, 0, 1, kCyclingNone, true, rgb);
    ASSERT_EQ(colour.pixelColor(x, 5), QColor(rgb[0], rgb[1], rgb[2])) << "column " << x;
  }
  // The repeating bars show the same colours a whole range apart.
  QImage oneWay = DrawColorBar(w, h, kCyclingOneWay, true);
  // Column 141 stands for 0.5 and column 241 for 1.5, one whole range apart and both clear of the
  // black marks.
  EXPECT_EQ(oneWay.pixelColor(141, 5), oneWay.pixelColor(241, 5));
  for (int narrow : {0, 1, 2}) {
    QImage tiny = DrawColorBar(narrow, h, kCyclingTwoWay, true);  // only the frame, no division by zero
    // A QImage made with zero width is null, so even width 0 has to be answered with a real image.
    EXPECT_FALSE(tiny.isNull()) << narrow;
  }
}

TEST_F(CommandDialogTest, TheOneParameterDialogSavesQuietlyAsItIsEditedAndChecksOnOK) {
  FieldRecord f[kColorRecordCount];
  ColourFields(f);
  std::vector<QString> labels;
  // No choice has the value -1, so a click that saved nothing cannot pass for a saved one.
  int32_t repeatAfterBarClick = -1, schemeAfterGrey = -1;
  bool greyBars = false;
  DialogSteps steps({[&](QDialog* d) {
                       auto* start = Control<QLineEdit>(d, kIdRangeStart);
                       start->selectAll();
                       // One key at a time, because the labels under the bars have to follow each
                       // keystroke, the unfinished "0." included.
                       for (const char* key : {"0", ".", "5"}) {
                         QTest::keyClicks(start, QString::fromUtf8(key));
                         QString row;
                         for (int id : {kIdBothWaysStart, kIdOneWayStart, kIdNoneStart}) {
                           row += Control<QLabel>(d, id)->text() + QStringLiteral("|");
                         }
                         labels.push_back(row);
                       }
                       QTest::mouseClick(Control(d, kIdBarOneWay), Qt::LeftButton, {}, QPoint(10, 5));
                       // Read while the dialog is still open: the record changes with the click
                       // and does not wait for OK.
                       repeatAfterBarClick = f[kColorRepeat].value.integer;
                       Click(d, kIdSchemeSecond);
                       schemeAfterGrey = f[kColorScheme].value.integer;
                       // The second scheme is the grey one, so the bars no longer show the
                       // spectrum.
                       greyBars = !static_cast<CColorParamDlg*>(d)->Spectrum();
                       Type(d, kIdRangeEnd, "x");  // quiet while typing
                       // The message is answered by the second step, and the refusal leaves the
                       // dialog open, so the end can be retyped and OK pressed again.
                       Click(d, kIdOk);            // refused on OK
                       Type(d, kIdRangeEnd, "2");
                       Click(d, kIdOk);
                     },
                     Press(kIdOk)});
  ASSERT_EQ(winport::RunModalDialog(kDialogColourOneValue, f, nullptr, 38, 0), 1);
  EXPECT_EQ(labels, (std::vector<QString>{QStringLiteral("0|0|0|"), QStringLiteral("0.|0.|0.|"),
                                          QStringLiteral("0.5|0.5|0.5|")}));
  EXPECT_EQ(repeatAfterBarClick, 1) << "the one-way bar clicks its radio, which saves";
  EXPECT_EQ(schemeAfterGrey, 1);
  EXPECT_TRUE(greyBars);
  // Exactly one message in the whole run, so neither the half-typed start nor the invalid end
  // complained before OK.
  EXPECT_EQ(steps.texts, std::vector<std::string>{"Please enter a valid expression."}) << "only OK complains";
  EXPECT_DOUBLE_EQ(f[kColorStart].value.real, 0.5);
  EXPECT_DOUBLE_EQ(f[kColorEnd].value.real, 2);
}

TEST_F(CommandDialogTest, TheThreeParameterDialogTakesItsSchemeAndRange) {
  FieldRecord f[kColorRecordCount];
  ColourFields(f);
  // Changes everything but the range's end, in one pass that ends with OK.
  DialogSteps steps({[&](QDialog* d) {
    EXPECT_EQ(Control<QAbstractButton>(d, kIdSchemeFirst)->text(), QString::fromUtf8("红色，蓝色，绿色(&R)"));
    Click(d, kIdSchemeSecond);
    Click(d, kIdRepeatBothWays);
    // A negative start is accepted: the real records carry no bounds.
    Type(d, kIdRangeStart, "-1");
    Click(d, kIdOk);
  }});
  ASSERT_EQ(winport::RunModalDialog(kDialogColourThreeValues, f, nullptr, 39, 0), 1);
  EXPECT_EQ(f[kColorScheme].value.integer, 1);
  EXPECT_EQ(f[kColorRepeat].value.integer, 2);
  EXPECT_DOUBLE_EQ(f[kColorStart].value.real, -1);
}

}  // namespace
