/*
 * Builds the Translate, Rotate and Dilate dialogs and moves their values between the controls and
 * one transformation record. The record is the source of truth: RefreshControls derives radios,
 * numbers, visibility and enabling from it, and SaveFields writes the controls back. A radio click
 * therefore saves first and refreshes afterwards. The page kept from construction is made current
 * around loading, saving and mark lookups, because units and mark texts are taken from the current
 * page. Translate drives its controls from a table of forms and states, while Rotate and Dilate
 * switch a few controls directly and insist on a marked centre before they save.
 */
#include "shell/dialogs/transforms/transform_dlgs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "core/model/marks.h"
#include "core/model/sketch.h"
#include "core/services/engine_alerts.h"
#include "kinds/transforms/transform_commands.h"
#include "platform/control_ids_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/controls/expression_display.h"
#include "shell/controls/smart_edit.h"
#include "shell/dialogs/dialog_parts.h"
#include "shell/dialogs/dialog_units.h"
#include "winport/resource_strings.h"

namespace {

RememberedPosition g_transformPosition;  // the three dialogs' one remembered position

// Unit words: string list 7 from these items on, by the page's unit.
constexpr int kUnitList = 7;
// The page's distance unit, 0 to 2, is added to this, so the words are items 9, 10 and 11.
constexpr int kDistanceWordItem = 9;   // " pixels", "厘米", "英寸"
// Items 12 to 14: only angle unit 0 gets a word here, units 1 and 2 select the empty items and
// leave the label blank.
constexpr int kTranslateAngleItem = 12;  // "弧度", then two empty items
// Items 6 to 8, so angle unit 1 reads item 7, "度".
constexpr int kRotateAngleItem = 6;    // "弧度", "度", "directed degrees"

// The selectors of TransformMarksText.
enum MarkText : int32_t {
  kTextVectorEnd = 1,
  kTextVectorStart = 2,
  kTextAngle = 3,
  kTextRatio = 4,
  kTextDistance = 5,
  kTextVertical = 6,
  kTextCentre = 7,
};

constexpr ResultCode kAlertInfiniteRatio = 113;  // "Dilation by an infinite ratio cannot be done. ..."

// Sizes in dialog units.
constexpr int kEditWidth = 50;
constexpr int kDisplayWidth = 100;
constexpr int kWideDisplayWidth = 130;
constexpr int kDisplayHeight = 16;
constexpr int kUnitWidth = 28;  // room for the longest unit word before the marked radio

// The unit is clamped to 0..2 so that a value out of range cannot reach into the words of another
// group: item 9 with unit 5 reads item 11, not 14.
QString UnitWord(int item, int32_t unit) {
  const std::string_view word = ListString(kUnitList, item + std::clamp(unit, 0, 2));
  return QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
}

// --- Translate's table of controls --------------------------------------------------------------

// The form (record 1) as a bit, and the choices as state bits.
enum TranslateForm : uint32_t {
  // Each bit is 1 shifted left by the form number stored in the record (0, 1, 2), which is also
  // the radio's offset from kIdTranslatePolar. The three orders must stay in step.
  kFormPolar = 1,
  kFormRectangular = 2,
  kFormVector = 4,
};
// The bits come in fixed and marked pairs, and RefreshControls sets exactly one of each pair.
// Three bits are thus set at a time, so a row asking for kAnyState is met whenever its form is
// current.
enum TranslateState : uint32_t {
  kDistanceFixed = 1,
  kDistanceMarked = 2,
  kAngleFixed = 4,
  kAngleMarked = 8,
  kVerticalFixed = 16,
  kVerticalMarked = 32,
  kAnyState = 63,
};
// What a control of the current form does when its states are not met.
enum TranslateRowFlag : uint32_t {
  // With this flag an unmet control disappears; with neither flag it stays visible but greyed, as
  // the marked radios do.
  kHideOtherwise = 1,
  // The fixed radios carry this flag: they must stay clickable while the marked choice is active,
  // or there would be no way back to a typed number.
  kEnableOtherwise = 2,
};

// One control's rule. Both forms and states are masks in which a single common bit is enough, so a
// label listing the fixed and the marked bit shows for either choice.
struct TranslateRow {
  int32_t id;
  uint32_t forms;
  uint32_t states;
  uint32_t flags;
};

// clang-format off
//   control                      forms                               states                            flags
constexpr TranslateRow kTranslateRows[] = {
    {kIdDistanceFixed,           kFormPolar | kFormRectangular, kDistanceFixed,                   kEnableOtherwise},
    {kIdDistanceMarked,          kFormPolar | kFormRectangular, kDistanceMarked,                  0},
    {kIdTranslateDistance,       kFormPolar | kFormRectangular, kDistanceFixed,                   kHideOtherwise},
    {kIdDistanceUnit,            kFormPolar | kFormRectangular, kDistanceFixed,                   kHideOtherwise},
    {kIdTranslateMarkedDistance, kFormPolar | kFormRectangular, kDistanceMarked,                  kHideOtherwise},
    {kIdHorizontalLabel,         kFormRectangular,              kDistanceFixed | kDistanceMarked, kHideOtherwise},
    {kIdDistanceLabel,           kFormPolar,                    kDistanceFixed | kDistanceMarked, kHideOtherwise},
    {kIdVerticalFixed,           kFormRectangular,              kVerticalFixed,                   kEnableOtherwise},
    {kIdVerticalMarked,          kFormRectangular,              kVerticalMarked,                  0},
    {kIdTranslateVertical,       kFormRectangular,              kVerticalFixed,                   kHideOtherwise},
    {kIdVerticalUnit,            kFormRectangular,              kVerticalFixed,                   kHideOtherwise},
    {kIdTranslateMarkedVertical, kFormRectangular,              kVerticalMarked,                  kHideOtherwise},
    {kIdVerticalLabel,           kFormRectangular,              kVerticalFixed | kVerticalMarked, kHideOtherwise},
    {kIdAngleFixed,              kFormPolar,                    kAngleFixed,                      kEnableOtherwise},
    {kIdAngleMarked,             kFormPolar,                    kAngleMarked,                     0},
    {kIdTranslateAngle,          kFormPolar,                    kAngleFixed,                      kHideOtherwise},
    {kIdAngleUnit,               kFormPolar,                    kAngleFixed,                      kHideOtherwise},
    {kIdTranslateMarkedAngle,    kFormPolar,                    kAngleMarked,                     kHideOtherwise},
    {kIdDirectionLabel,          kFormPolar,                    kAngleFixed | kAngleMarked,       kHideOtherwise},
    {kIdFromLabel,               kFormVector,                   kAnyState,                        kHideOtherwise},
    {kIdToLabel,                 kFormVector,                   kAnyState,                        kHideOtherwise},
    {kIdTranslateVectorStart,    kFormVector,                   kAnyState,                        kHideOtherwise},
    {kIdTranslateVectorEnd,      kFormVector,                   kAnyState,                        kHideOtherwise},
};
// clang-format on
static_assert(std::size(kTranslateRows) == 23, "the table's 20 rows, the last of them four controls");

// The number fields of Translate in their saving order, with their records and marked radios.
struct TranslatePart {
  // The members edit and marked are control ids to look up in the dialog; real and choice are
  // indices into the record's items.
  int32_t edit;
  int32_t real;
  int32_t marked;
  int32_t choice;
};
// The order decides which entry is refused first: once one part fails, the edits of the later
// parts are not read.
constexpr TranslatePart kTranslateParts[] = {
    {kIdTranslateDistance, kTransformDistance, kIdDistanceMarked, kTransformDistanceChoice},
    {kIdTranslateVertical, kTransformYDistance, kIdVerticalMarked, kTransformYDistanceChoice},
    {kIdTranslateAngle, kTransformPolarAngle, kIdAngleMarked, kTransformPolarAngleChoice},
};

// The fraction bar between Dilate's numerator and denominator: a black line along its top.
class FractionBar : public QWidget {
 public:
  explicit FractionBar(QWidget* parent) : QWidget(parent) {
    SetControlId(this, kIdFractionBar);
    // Two pixels high with only the upper one painted, so the lower one remains as a gap above the
    // denominator.
    setFixedHeight(2);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(0, 0, width(), 1, Qt::black);
  }
};

/* A grid's cell holding several controls, of which the dialog shows one at a time. */
void Overlay(QGridLayout* grid, int row, int column, std::initializer_list<QWidget*> widgets, int span = 1) {
  // The grid accepts several widgets in one cell and draws them over each other, so the refresh
  // must leave no more than one of them visible.
  for (QWidget* w : widgets) grid->addWidget(w, row, column, 1, span);
}

}  // namespace

// --- What the three share -------------------------------------------------------------------------

CTransformDlg::CTransformDlg(int32_t templateId, TransformDialogRecord* record, FieldChangeCallback onChange,
                             bool pick)
    : CDVLDialog(templateId, record, onChange, pick), page_(CurrentPage()) {}

// The field block is the TransformDialogRecord given to the constructor; the kTransform...
// constants index its items.
FieldRecord* CTransformDlg::Items() const { return static_cast<TransformDialogRecord*>(FieldBlock())->items; }

RememberedPosition& CTransformDlg::PositionPair() { return g_transformPosition; }

// Loading only refreshes the controls and leaves saved_ as it was, so LastSaveSucceeded keeps
// speaking of the last save. The page is current for the whole exchange.
void CTransformDlg::DoDataExchange(DataExchange* exchange) {
  ScopedCurrentPage current(page_);
  if (!exchange->Saving()) {
    RefreshControls();
    return;
  }
  const bool ok = SaveFields(exchange);
  // Both answers count, because a refusal may show as a false result or only as a failed exchange.
  saved_ = ok && !exchange->Failed();
}

// Makes the page current itself, so it does not depend on the caller having done so. The result of
// SetExpression is what callers use to enable the matching marked radio.
bool CTransformDlg::ShowMark(CExpressionDisplay* display, int32_t selector) {
  ScopedCurrentPage current(page_);
  return display->SetExpression(TransformMarksText(selector, static_cast<TransformDialogRecord*>(FieldBlock()), nullptr));
}

bool CTransformDlg::CentreMarked(DataExchange* exchange) {
  // Without a page a default slot is tested instead. The conditional yields a temporary, whose
  // life the const reference extends to the end of the function.
  const MarkSlot& centre = page_ ? page_->marks.slot[kSlotCentre] : MarkSlot{};
  return CheckOrFail(centre.object && centre.state == kMarkStateSet, winport::kStringMarkCentreFirst, exchange);
}

void CTransformDlg::RadioClicked() {
  // The save must come before the refresh: RefreshControls checks the radios from the record, so
  // with the order reversed the click would be undone by the old choice.
  UpdateFields(true);
  // Set only now because the scope opened inside DoDataExchange has ended by the time the save
  // returns, and the refresh reads the current page's units.
  ScopedCurrentPage current(page_);
  RefreshControls();
}

// --- Translate ------------------------------------------------------------------------------------

CTranslateDlg::CTranslateDlg(TransformDialogRecord* record, FieldChangeCallback onChange, bool pick)
    : CTransformDlg(kTranslateTemplate, record, onChange, pick) {
  setWindowTitle(Utf8("平移"));
  // One group per question keeps the choices independent. Radios under one parent would otherwise
  // exclude each other, and choosing a fixed distance would clear the form.
  form_ = new QButtonGroup(this);
  distanceChoice_ = new QButtonGroup(this);
  verticalChoice_ = new QButtonGroup(this);
  angleChoice_ = new QButtonGroup(this);
  auto* forms = new QHBoxLayout;
  forms->addWidget(MakeRadio(this, kIdTranslatePolar, Utf8("极坐标"), form_));
  forms->addWidget(MakeRadio(this, kIdTranslateRectangular, Utf8("直角坐标"), form_));
  forms->addWidget(MakeRadio(this, kIdTranslateMarkedVector, Utf8("标记"), form_));
  forms->addStretch(1);

  distance_ = MakeNumberField(this, kIdTranslateDistance, kEditWidth);
  vertical_ = MakeNumberField(this, kIdTranslateVertical, kEditWidth);
  angle_ = MakeNumberField(this, kIdTranslateAngle, kEditWidth);
  distanceUnit_ = MakeLabel(this, kIdDistanceUnit, {});
  verticalUnit_ = MakeLabel(this, kIdVerticalUnit, {});
  angleUnit_ = MakeLabel(this, kIdAngleUnit, {});
  // The labels are still empty here and get their words in RefreshControls. The minimum width
  // reserves their column beforehand, so the marked radios need not shift when a word arrives.
  for (QLabel* unit : {distanceUnit_, verticalUnit_, angleUnit_}) {
    unit->setMinimumWidth(DialogUnitsX(QFontMetrics(font()), kUnitWidth));
  }
  markedDistance_ = MakeDisplay(this, kIdTranslateMarkedDistance, kDisplayWidth, kDisplayHeight);
  markedVertical_ = MakeDisplay(this, kIdTranslateMarkedVertical, kDisplayWidth, kDisplayHeight);
  markedAngle_ = MakeDisplay(this, kIdTranslateMarkedAngle, kDisplayWidth, kDisplayHeight);
  vectorStart_ = MakeDisplay(this, kIdTranslateVectorStart, kWideDisplayWidth, kDisplayHeight);
  vectorEnd_ = MakeDisplay(this, kIdTranslateVectorEnd, kWideDisplayWidth, kDisplayHeight);

  // Two rows: distance (or horizontal) over direction (or vertical); the
  // marked vector's ends take their place.
  auto* grid = new QGridLayout;
  Overlay(grid, 0, 0,
          {MakeLabel(this, kIdDistanceLabel, Utf8("距离")), MakeLabel(this, kIdHorizontalLabel, Utf8("水平")),
           MakeLabel(this, kIdFromLabel, Utf8("从:"))});
  grid->addWidget(MakeRadio(this, kIdDistanceFixed, {}, distanceChoice_), 0, 1);
  grid->addWidget(distance_, 0, 2);
  grid->addWidget(distanceUnit_, 0, 3);
  grid->addWidget(MakeRadio(this, kIdDistanceMarked, {}, distanceChoice_), 0, 4);
  grid->addWidget(markedDistance_, 0, 5);
  // Spans columns 1 to 5, the same cells as the distance controls of row 0. The table never shows
  // both, since this display belongs to the vector form alone.
  grid->addWidget(vectorStart_, 0, 1, 1, 5);
  Overlay(grid, 1, 0,
          {MakeLabel(this, kIdDirectionLabel, Utf8("方向")), MakeLabel(this, kIdVerticalLabel, Utf8("垂直")),
           MakeLabel(this, kIdToLabel, Utf8("到:"))});
  // Angle and vertical distance can share row 1 because the angle belongs only to the polar form
  // and the vertical distance only to the rectangular one.
  Overlay(grid, 1, 1,
          {MakeRadio(this, kIdAngleFixed, {}, angleChoice_), MakeRadio(this, kIdVerticalFixed, {}, verticalChoice_)});
  Overlay(grid, 1, 2, {angle_, vertical_});
  Overlay(grid, 1, 3, {angleUnit_, verticalUnit_});
  Overlay(grid, 1, 4,
          {MakeRadio(this, kIdAngleMarked, {}, angleChoice_), MakeRadio(this, kIdVerticalMarked, {}, verticalChoice_)});
  Overlay(grid, 1, 5, {markedAngle_, markedVertical_});
  grid->addWidget(vectorEnd_, 1, 1, 1, 5);
  grid->setColumnStretch(5, 1);

  auto* layout = new QVBoxLayout(this);
  SetDialogMargins(this, layout);
  layout->addLayout(forms);
  layout->addLayout(grid);
  AddButtonRow(this, layout, "平移(&T)", "取消(&C)");
  for (QButtonGroup* group : {form_, distanceChoice_, verticalChoice_, angleChoice_}) {
    // The clicked id is not needed: saving reads the state of all the groups. idClicked comes from
    // clicks and not from setChecked, so checking radios during a refresh does not start another
    // save.
    connect(group, &QButtonGroup::idClicked, this, [this] { RadioClicked(); });
  }
  static constexpr int32_t kSkipIds[] = {kIdTranslatePolar, kIdTranslateRectangular, kIdTranslateMarkedVector,
                                         kIdDistanceMarked, kIdVerticalMarked, 0};
  SetValidationSkipIds(kSkipIds);
}

/*
** The form and the choices check their radios; the form's bit and the
** choices' state bits then show, hide, enable and grey the table's
** controls: a control of the current form is shown and enabled when its
** states are met, else hidden or greyed by its flags; controls of the other
** forms are hidden. The edits show their records, the displays the marks,
** and each marked radio is usable only while its mark is set.
*/
void CTranslateDlg::RefreshControls() {
  FieldRecord* it = Items();
  // The clamp keeps both uses of the form in range, the radio id and the bit: a stored 7 becomes
  // 2, which gives radio 1018 and bit 4.
  const int32_t form = std::clamp(it[kTransformVectorForm].value.integer, 0, 2);
  CheckRadio(form_, kIdTranslatePolar + form);
  // Relies on the marked radio's id directly following the fixed one: choice 0 checks 1041, any
  // other value 1042. The two choices below work the same way.
  CheckRadio(distanceChoice_, kIdDistanceFixed + (it[kTransformDistanceChoice].value.integer ? 1 : 0));
  CheckRadio(verticalChoice_, kIdVerticalFixed + (it[kTransformYDistanceChoice].value.integer ? 1 : 0));
  CheckRadio(angleChoice_, kIdAngleFixed + (it[kTransformPolarAngleChoice].value.integer ? 1 : 0));
  const PageUnits units = CurrentPageUnits();
  distanceUnit_->setText(UnitWord(kDistanceWordItem, units.distanceUnit));
  verticalUnit_->setText(UnitWord(kDistanceWordItem, units.distanceUnit));
  angleUnit_->setText(UnitWord(kTranslateAngleItem, units.angleUnit));

  const uint32_t formBit = 1u << form;
  // For example, a marked distance with a fixed angle and a fixed vertical distance gives 2 | 4 |
  // 16 = 22. The bits of all three are computed whatever the form; the form test below discards
  // the irrelevant rows.
  const uint32_t states = (it[kTransformDistanceChoice].value.integer ? kDistanceMarked : kDistanceFixed) |
                          (it[kTransformPolarAngleChoice].value.integer ? kAngleMarked : kAngleFixed) |
                          (it[kTransformYDistanceChoice].value.integer ? kVerticalMarked : kVerticalFixed);
  for (const TranslateRow& row : kTranslateRows) {
    QWidget* control = FindControl<QWidget>(this, row.id);
    if (!control) continue;
    // Traced for the polar form with a fixed distance: the vertical edit lacks the form bit and is
    // hidden, the distance edit meets its state and is shown, the marked display is hidden by its
    // flag, and the marked distance radio, without flags, is shown greyed.
    if (!(row.forms & formBit)) {
      control->setVisible(false);
      control->setEnabled(false);
    } else if (row.states & states) {
      control->setVisible(true);
      control->setEnabled(true);
    } else {
      control->setVisible(!(row.flags & kHideOtherwise));
      control->setEnabled((row.flags & kEnableOtherwise) != 0);
    }
  }
  // Hidden edits are filled as well, so a number typed earlier is back in place when its form or
  // choice returns.
  distance_->SetValue(it[kTransformDistance].value.real);
  vertical_->SetValue(it[kTransformYDistance].value.real);
  angle_->SetValue(it[kTransformPolarAngle].value.real);

  ShowMark(vectorEnd_, kTextVectorEnd);
  ShowMark(vectorStart_, kTextVectorStart);
  const bool distanceSet = ShowMark(markedDistance_, kTextDistance);
  const bool verticalSet = ShowMark(markedVertical_, kTextVertical);
  const bool angleSet = ShowMark(markedAngle_, kTextAngle);
  // The marked vector is form 2, so it can be chosen only while the record's upper limit for the
  // form allows 2.
  EnableDlgItem(kIdTranslateMarkedVector, it[kTransformVectorForm].max > 1);
  const std::pair<int32_t, bool> marked[] = {
      {kIdDistanceMarked, distanceSet}, {kIdVerticalMarked, verticalSet}, {kIdAngleMarked, angleSet}};
  // This has to follow the table loop, which enables or greys these radios by choice alone. Here
  // the mark decides: an unchecked marked radio becomes clickable once its mark is set, and a
  // checked one is greyed when the mark is missing.
  for (auto [id, set] : marked) {
    QWidget* radio = FindControl<QWidget>(this, id);
    // isHidden tells whether the control itself was hidden; isVisible would also be false for
    // every control while the dialog is not yet on screen.
    if (radio && !radio->isHidden()) radio->setEnabled(set);
  }
}

/*
** The form, then distance, vertical distance and angle in that order: a
** shown edit whose marked radio is not checked is read, until one is
** refused; the marked choice is stored for each.
*/
bool CTranslateDlg::SaveFields(DataExchange* exchange) {
  FieldRecord* it = Items();
  // With no radio checked checkedId is -1, and the stored form is left alone. Otherwise the offset
  // is stored: 1018 - 1016 = 2 for the marked vector.
  if (form_->checkedId() >= kIdTranslatePolar) it[kTransformVectorForm].value.integer = form_->checkedId() - kIdTranslatePolar;
  bool ok = true;
  for (const TranslatePart& part : kTranslateParts) {
    auto* edit = FindControl<SmartEdit>(this, part.edit);
    auto* marked = FindControl<QRadioButton>(this, part.marked);
    const bool isMarked = marked && marked->isChecked();
    // Visibility still reflects the last refresh. On a click from polar to rectangular the
    // distance and angle edits are therefore read once more, which keeps a typed angle, and the
    // vertical edit is passed over until the refresh shows it.
    if (ok && edit && !edit->isHidden() && !isMarked) ok = edit->GetValue(&it[part.real].value.real, exchange);
    // Stored even after a refused entry, so the radios' choices are not lost. The number's own
    // record stays untouched while its marked radio is checked.
    it[part.choice].value.integer = isMarked ? 1 : 0;
  }
  return ok;
}

// --- Rotate ---------------------------------------------------------------------------------------

CRotateDlg::CRotateDlg(TransformDialogRecord* record, FieldChangeCallback onChange, bool pick)
    : CTransformDlg(kRotateTemplate, record, onChange, pick) {
  setWindowTitle(Utf8("旋转"));
  choice_ = new QButtonGroup(this);
  angle_ = MakeNumberField(this, kIdRotateAngle, kEditWidth);
  unit_ = MakeLabel(this, kIdRotateUnit, {});
  markedAngle_ = MakeDisplay(this, kIdRotateMarkedAngle, kWideDisplayWidth, kDisplayHeight);
  centre_ = MakeDisplay(this, kIdMarkedCentre, kWideDisplayWidth, kDisplayHeight);
  auto* grid = new QGridLayout;
  grid->addWidget(MakeRadio(this, kIdRotateFixed, Utf8("固定角度(&F)"), choice_), 0, 0, 1, 2);
  grid->addWidget(MakeRadio(this, kIdRotateMarked, Utf8("标记角度(&M)"), choice_), 0, 2);
  grid->addWidget(angle_, 1, 0);
  grid->addWidget(unit_, 1, 1);
  // Lies over the angle edit and its unit in row 1; RefreshControls shows either this display or
  // those two.
  grid->addWidget(markedAngle_, 1, 0, 1, 3);
  grid->addWidget(centre_, 2, 0, 1, 3);
  grid->setColumnStretch(2, 1);
  auto* layout = new QVBoxLayout(this);
  SetDialogMargins(this, layout);
  layout->addLayout(grid);
  AddButtonRow(this, layout, "旋转(&R)", "取消(&C)");
  connect(choice_, &QButtonGroup::idClicked, this, [this] { RadioClicked(); });
  static constexpr int32_t kSkipIds[] = {kIdRotateMarked, 0};
  SetValidationSkipIds(kSkipIds);
}

void CRotateDlg::RefreshControls() {
  FieldRecord* it = Items();
  const bool marked = it[kTransformRotationChoice].value.integer != 0;
  CheckRadio(choice_, marked ? kIdRotateMarked : kIdRotateFixed);
  // The edit and its unit always switch together, opposite to the marked display that shares their
  // row.
  angle_->setVisible(!marked);
  unit_->setVisible(!marked);
  markedAngle_->setVisible(marked);
  unit_->setText(UnitWord(kRotateAngleItem, CurrentPageUnits().angleUnit));
  angle_->SetValue(it[kTransformRotationAngle].value.real);
  ShowMark(centre_, kTextCentre);
  // The fixed choice stays available even when the marked angle is missing, so the dialog can
  // always be brought back to a typed angle.
  EnableDlgItem(kIdRotateFixed, true);
  EnableDlgItem(kIdRotateMarked, ShowMark(markedAngle_, kTextAngle));
}

bool CRotateDlg::SaveFields(DataExchange* exchange) {
  // Returns before anything is written. Without a centre the record keeps its old choice and
  // angle, and the next refresh shows those again.
  if (!CentreMarked(exchange)) return false;
  FieldRecord* it = Items();
  const bool marked = choice_->checkedId() == kIdRotateMarked;
  it[kTransformRotationChoice].value.integer = marked ? 1 : 0;
  // With the marked choice the edit is not read, so its content cannot be refused and the stored
  // angle survives for a later return to the fixed choice.
  return marked || angle_->GetValue(&it[kTransformRotationAngle].value.real, exchange);
}

// --- Dilate ---------------------------------------------------------------------------------------

CDilateDlg::CDilateDlg(TransformDialogRecord* record, FieldChangeCallback onChange, bool pick)
    : CTransformDlg(kDilateTemplate, record, onChange, pick) {
  setWindowTitle(Utf8("缩放"));
  choice_ = new QButtonGroup(this);
  numerator_ = MakeNumberField(this, kIdDilateNumerator, kEditWidth);
  denominator_ = MakeNumberField(this, kIdDilateDenominator, kEditWidth);
  bar_ = new FractionBar(this);
  // Takes the numerator's width once, at construction; the bar does not follow a later change of
  // the edit's width.
  bar_->setFixedWidth(numerator_->width());
  // Twice the usual display height, as it takes the place of the whole fraction of two stacked
  // edits.
  markedRatio_ = MakeDisplay(this, kIdDilateMarkedRatio, kWideDisplayWidth, 2 * kDisplayHeight);
  centre_ = MakeDisplay(this, kIdMarkedCentre, kWideDisplayWidth, kDisplayHeight);
  auto* fraction = new QVBoxLayout;
  fraction->setSpacing(2);
  fraction->addWidget(numerator_);
  fraction->addWidget(bar_);
  fraction->addWidget(denominator_);
  auto* grid = new QGridLayout;
  grid->addWidget(MakeRadio(this, kIdDilateFixed, Utf8("固定比例(&F)"), choice_), 0, 0);
  grid->addWidget(MakeRadio(this, kIdDilateMarked, Utf8("标记比例(&M)"), choice_), 0, 1);
  grid->addLayout(fraction, 1, 0, Qt::AlignLeft);
  grid->addWidget(markedRatio_, 1, 0, 1, 2);
  grid->addWidget(centre_, 2, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  SetDialogMargins(this, layout);
  layout->addLayout(grid);
  AddButtonRow(this, layout, "缩放(&D)", "取消(&C)");
  connect(choice_, &QButtonGroup::idClicked, this, [this] { RadioClicked(); });
  static constexpr int32_t kSkipIds[] = {kIdDilateMarked, 0};
  SetValidationSkipIds(kSkipIds);
}

void CDilateDlg::RefreshControls() {
  FieldRecord* it = Items();
  const bool marked = it[kTransformRatioChoice].value.integer != 0;
  CheckRadio(choice_, marked ? kIdDilateMarked : kIdDilateFixed);
  // The casts give the list a single element type; bar_ is already declared as a QWidget pointer.
  for (QWidget* fixed : {static_cast<QWidget*>(numerator_), static_cast<QWidget*>(denominator_), bar_}) {
    fixed->setVisible(!marked);
  }
  markedRatio_->setVisible(marked);
  // Both numbers are loaded even while the marked ratio hides them, so the fraction reappears as
  // last stored.
  numerator_->SetValue(it[kTransformRatioNumerator].value.real);
  denominator_->SetValue(it[kTransformRatioDenominator].value.real);
  ShowMark(centre_, kTextCentre);
  EnableDlgItem(kIdDilateFixed, true);
  // ShowMark both fills the display and tells whether a ratio is marked, so the radio can be
  // chosen only while there is something to use.
  EnableDlgItem(kIdDilateMarked, ShowMark(markedRatio_, kTextRatio));
}

/*
** The numerator, then (when it was valid) the denominator. On OK a
** denominator of 0 is refused here with the engine's message, so the
** dilation by an infinite ratio is mended before the dialog closes.
*/
bool CDilateDlg::SaveFields(DataExchange* exchange) {
  if (!CentreMarked(exchange)) return false;
  FieldRecord* it = Items();
  const bool marked = choice_->checkedId() == kIdDilateMarked;
  it[kTransformRatioChoice].value.integer = marked ? 1 : 0;
  // A marked ratio ignores the typed fraction, so neither edit is read and a stored denominator of
  // 0 does not stop OK.
  if (marked) return true;
  if (!numerator_->GetValue(&it[kTransformRatioNumerator].value.real, exchange)) return false;
  if (!denominator_->GetValue(&it[kTransformRatioDenominator].value.real, exchange)) return false;
  // Checked only while accept runs: a save after a radio click lets 0 through without the message.
  // The value is already in the record at this point, and the failure is what reports it. A
  // fraction of 3 over 0 is refused here, 0 over 3 is not.
  if (closing_ && it[kTransformRatioDenominator].value.real == 0) {
    // The denominator is handed to the exchange before Fail, so the failure is raised with that
    // edit as the current control.
    exchange->PrepareControl(denominator_);
    ShowEngineAlert(kAlertInfiniteRatio);
    exchange->Fail();
    return false;
  }
  return true;
}

void CDilateDlg::accept() {
  // The flag covers just the save made by the base class's accept. It is cleared afterwards
  // because a refused OK leaves the dialog open, and later radio clicks must save without the zero
  // check again.
  closing_ = true;
  CTransformDlg::accept();
  closing_ = false;
}
