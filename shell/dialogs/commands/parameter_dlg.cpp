/*
 * Edits a parameter's value, name and, where the records allow it, unit. The constructor leaves
 * the angle and distance radios blank; OnInitDialog names them from a page's preferences before
 * the base initialises, and DoDataExchange carries three of the four records both ways, while the
 * title is only read. The text beside the value is copied from the chosen radio, so the radios
 * must have their names before a load.
 */
#include "shell/dialogs/commands/parameter_dlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "core/model/sketch.h"
#include "platform/control_ids_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/controls/smart_edit.h"
#include "shell/dialogs/dialog_parts.h"
#include "shell/dialogs/dialog_units.h"
#include "shell/dialogs/field_exchange.h"

namespace {

// Shared by all instances through PositionPair, so it outlasts a single dialog.
RememberedPosition g_parameterPosition;

constexpr int kUnitList = 7;
constexpr int kRadiansItem = 6, kDegreesItem = 7;  // "弧度", "度"
// The first of three items in a row; OnInitDialog adds the distance unit to it, so unit 2 gives
// item 3 + 2 = 5.
constexpr int kDistanceItem = 3;                   // "pixels", "厘米", "英寸"
constexpr int kTitleCharacters = 255;
constexpr int kValueWidth = 80;
constexpr int kNameWidth = 110;

QString ListText(int item) {
  const std::string_view text = ListString(kUnitList, item);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CNewParameterDlg::CNewParameterDlg(FieldRecord* fields, FieldChangeCallback onChange, bool pick)
    : CDVLDialog(kParameterTemplate, fields, onChange, pick) {
  setWindowTitle(Utf8("参数"));
  auto* name = new QLineEdit(this);
  SetControlId(name, kIdParameterName);
  name->setMinimumWidth(DialogUnitsX(QFontMetrics(font()), kNameWidth));
  value_ = MakeNumberField(this, kIdParameterValue, kValueWidth);
  unit_ = MakeLabel(this, kIdUnitDisplay, {});
  auto* rows = new QGridLayout;
  auto* nameLabel = new QLabel(Utf8("名称(&N):"), this);
  nameLabel->setBuddy(name);  // the label's mnemonic goes to its field
  auto* valueLabel = new QLabel(Utf8("值(&V):"), this);
  valueLabel->setBuddy(value_);
  rows->addWidget(nameLabel, 0, 0);
  rows->addWidget(name, 0, 1, 1, 2);
  rows->addWidget(valueLabel, 1, 0);
  rows->addWidget(value_, 1, 1);
  rows->addWidget(unit_, 1, 2);
  rows->setColumnStretch(2, 1);

  group_ = new QGroupBox(Utf8("单位"), this);
  SetControlId(group_, kIdUnitGroup);
  units_ = new QButtonGroup(this);
  auto* radios = new QVBoxLayout(group_);
  radios->addWidget(MakeRadio(group_, kIdUnitNone, Utf8("无"), units_));
  radios->addWidget(MakeRadio(group_, kIdUnitAngle, {}, units_));
  radios->addWidget(MakeRadio(group_, kIdUnitDistance, {}, units_));
  // Only a user's click arrives here; after a load DoDataExchange calls ShowUnit itself.
  connect(units_, &QButtonGroup::idClicked, this, [this](int id) { ShowUnit(id); });

  auto* layout = new QVBoxLayout(this);
  SetDialogMargins(this, layout);
  layout->addLayout(rows);
  layout->addWidget(group_);
  AddButtonRow(this, layout, "确定", "取消");
}

RememberedPosition& CNewParameterDlg::PositionPair() { return g_parameterPosition; }

void CNewParameterDlg::ShowUnit(int32_t radioId) {
  QAbstractButton* radio = units_->button(radioId);
  // button() gives null for an id outside the group, such as the -1 of checkedId() when nothing is
  // checked; the display is then empty, as for no unit.
  unit_->setText(radio && radioId != kIdUnitNone ? radio->text() : QString());
}

/*
** The title from record 3; the unit radios name the front page's units;
** without a choice of unit the group goes (the dialog closing up under the
** value) and the value field takes the focus with its text selected.
*/
bool CNewParameterDlg::OnInitDialog() {
  auto* f = static_cast<FieldRecord*>(FieldBlock());
  const std::string_view title = FieldText(&f[kParameterTitle]);
  SetCaption(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())).left(kTitleCharacters));
  unit_->clear();
  // With neither page at hand the radios fall back to degrees and pixels.
  const Sketch* front = FrontPage() ? FrontPage() : CurrentPage();
  const int32_t angle = front ? front->prefs.angleUnit : kAngleDegrees;
  const int32_t distance = front ? front->prefs.distanceUnit : kUnitPixels;
  units_->button(kIdUnitAngle)->setText(ListText(angle != kAngleRadians ? kDegreesItem : kRadiansItem));
  units_->button(kIdUnitDistance)->setText(ListText(kDistanceItem + std::clamp(distance, 0, 2)));
  const bool choosable = (f[kParameterUnit].flags & kFieldEnabled) != 0;
  const bool result = CDVLDialog::OnInitDialog();
  if (!choosable) {
    // Hidden before adjustSize, because a layout leaves hidden widgets out of its size; the other
    // way round the dialog would keep its height.
    group_->hide();
    adjustSize();
    value_->setFocus(Qt::OtherFocusReason);
    value_->selectAll();
  }
  return result;
}

void CNewParameterDlg::DoDataExchange(DataExchange* exchange) {
  auto* f = static_cast<FieldRecord*>(FieldBlock());
  const bool into = !exchange->Saving();
  // One list serves both directions: into is true when the records go to the controls and false
  // when they come back.
  ExchangeFieldRecord(this, kIdParameterValue, &f[kParameterValue], into, false, exchange);
  ExchangeFieldRecord(this, kIdParameterName, &f[kParameterName], into, false, exchange);
  // The first radio's id stands for the group. The ids run in the order of the record's values, so
  // distance, 2, is 1266 + 2 = 1268.
  ExchangeFieldRecord(this, kIdUnitNone, &f[kParameterUnit], into, false, exchange);
  if (into) ShowUnit(units_->checkedId());
}
