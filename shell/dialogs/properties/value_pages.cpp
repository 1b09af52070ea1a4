// The pages of values and sampled objects: Locus (its two templates, for a
// locus and for a function plot), Value, Iteration, Parameter and Table.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "interact/properties/property_pages.h"
#include "kinds/transforms/transform_commands.h"
#include "shell/controls/data_exchange.h"
#include "shell/controls/expression_display.h"
#include "shell/controls/smart_edit.h"
#include "shell/dialogs/properties/prop_dlg.h"
#include "shell/dialogs/properties/prop_pages.h"
#include "winport/resource_strings.h"

namespace {

constexpr char kNotApplicable[] = "n/a";
// Limits what can be typed for the number of samples; the page's other number fields are made with
// no such list.
constexpr char kSampleCharacters[] = "01234567890+-*";
constexpr int kUnitList = 7;  // unit words: 3 pixels, 4 厘米, 5 英寸, 6 弧度, 7 度
constexpr int kDomainItem = 8;  // TransformMarksText: the variable between the two "≤"

QString FromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// --- Locus ----------------------------------------------------------------------------------------

/*
** Template 168 (a locus): the samples and, for a traced locus, dots or a
** curve. Template 181 (a function plot): the samples, dots or a curve and the
** domain, its two ends around the plot's variable.
*/
PropLocusPage::PropLocusPage(FieldRecord* fields, SketchObject* object, bool plot)
    : PropPage(plot ? 181 : 168, "图像", fields, object, kPageLocus), plot_(plot) {
  Static(0, "样本数量(&N):", 7, 9, 60, 8);
  Number(1075, 70, 7, 40, 12, kSampleCharacters);
  // The two forms reuse 1075 and 1073, so one row of control ids serves both. Box 1144 exists only
  // in this form, and 1126 and 1127 only in the plot's.
  if (!plot) {
    Group(1144, "显示参数", 7, 26, 198, 42);
    Choices(1073, {{"连续的(&C)", 15, 40, 90, 10}, {"离散的(&D)", 15, 53, 90, 10}});
    return;
  }
  Group(1125, "显示参数", 7, 24, 198, 24);
  Choices(1073, {{"连续的(&C)", 15, 34, 85, 10}, {"离散的(&D)", 110, 34, 85, 10}});
  char caption[64];
  DomainCaptionText(object, caption, sizeof caption);
  Group(1284, caption, 7, 52, 198, 36);
  Number(1126, 15, 68, 48, 12);
  // The item's pointer is read while the page is being built, so the plot form may only be made
  // when the records already hold that object. The display is created after box 1284 and lies
  // between the two ends of the domain, from 67 to 145 units across.
  auto* variable = new CExpressionDisplay(
      TransformMarksText(kDomainItem, nullptr, static_cast<SketchObject*>(Field(kLocusItemFunction).value.pointer)),
      this);
  SetControlId(variable, 1285);
  variable->setGeometry(Units(67, 64, 78, 20));
  Number(1127, 150, 68, 48, 12);
}

/* In a tool sketch the samples (and a plot's domain) read "n/a", greyed. */
void PropLocusPage::DoDataExchange(DataExchange* exchange) {
  // The base loads the controls first, so that the "n/a" below replaces the loaded numbers and is
  // not overwritten by them.
  PropPage::DoDataExchange(exchange);
  if (exchange->Saving()) return;
  // The two choices are children of the page, not of the box, so this shows or hides the frame
  // alone. The plot form has no 1144, hence the test.
  if (QGroupBox* group = Control<QGroupBox>(1144)) group->setVisible(Field(kLocusItemDiscrete).flags & kFieldVisible);
  if (!InToolSketch()) return;
  for (int32_t id : {1075, 1126, 1127}) {
    if (id != 1075 && !plot_) continue;
    if (QLineEdit* edit = Control<QLineEdit>(id)) {
      edit->setText(QString::fromUtf8(kNotApplicable));
      edit->setEnabled(false);
    }
  }
}

// --- Value ----------------------------------------------------------------------------------------

PropMeasurePage::PropMeasurePage(FieldRecord* fields, SketchObject* object)
    : PropPage(170, "值", fields, object, kPageValue) {
  Static(0, "精确度(&P):", 7, 9, 50, 8);
  Combo(1078, 60, 7, 80, 12);
  Group(0, "名称", 7, 26, 120, 54);
  // clicked comes from the user, not from setChecked, so loading the page does not start a save.
  for (QAbstractButton* button : Choices(1266, {{"原名称(&O)", 15, 38, 105, 10},
                                                {"无名称(&N)", 15, 51, 105, 10},
                                                {"当前标签(&C)", 15, 64, 105, 10}})) {
    connect(button, &QAbstractButton::clicked, this, [this] { SaveAndUpdate(); });
  }
  Group(1290, "参数", 132, 26, 73, 54);
  Static(1291, "值", 138, 39, 40, 8);
  Number(1252, 138, 51, 40, 12);
  Static(1289, "", 181, 53, 22, 8);
}

/*
** The name buttons are the engine's styles 0, 1 and 3: style 3 shows as the
** third button, style 2 as none, and a save with none checked keeps the
** style as it was.
*/
bool PropMeasurePage::ExchangeFields(DataExchange* exchange) {
  FieldRecord& name = Field(kValueItemName);
  const int32_t style = name.value.integer;
  constexpr int32_t kNone = -1;
  // While the exchange runs the record holds a button index from 0 to 2, not a style, so its upper
  // bound is narrowed to match. Both are put back below, whether or not the exchange succeeds.
  name.max = 2;
  if (!exchange->Saving()) {
    name.value.integer = style == 3 ? 2 : style == 2 ? kNone : style;
  } else {
    // Starting from -1 lets the code below tell "no button checked" from a real choice.
    name.value.integer = kNone;
  }
  const bool ok = PropPage::ExchangeFields(exchange);
  const int32_t chosen = name.value.integer;
  // Saving with the third button checked turns 2 into style 3; saving with none checked leaves -1,
  // and the old style, say 2, comes back. Loading restores the style too, since the index was only
  // for display.
  name.value.integer = !exchange->Saving() || chosen == kNone ? style : chosen == 2 ? 3 : chosen;
  name.max = 3;
  return ok;
}

void PropMeasurePage::DoDataExchange(DataExchange* exchange) {
  const bool loading = !exchange->Saving();
  // The six precision entries must exist before the base exchange, which has to select one of
  // them. The count test fills the list on the first load only.
  if (QComboBox* precision = Control<QComboBox>(1078); loading && precision->count() == 0) {
    for (int32_t i = 0; i <= 5; ++i) {
      precision->addItem(QString::fromUtf8(winport::ResourceString(winport::kStringPrecisionFirst + i)));
    }
  }
  PropPage::DoDataExchange(exchange);
  if (!loading) return;
  char text[64];
  bool enabled = true;
  // The first button's caption and state depend on the object, so they replace the text given in
  // the constructor at each load.
  ValueNameRadioText(Object(), text, sizeof text, &enabled);
  QAbstractButton* original = Control<QAbstractButton>(1266);
  original->setText(QString::fromUtf8(text));
  original->setEnabled(enabled);
  const PageUnits units = CurrentPageUnits();
  QString unit;
  // Angles take item 6 or 7. Distances take 3 plus the unit, so unit 1 gives item 4, the
  // centimetres. For other kinds the text stays empty, which also clears a unit left from an
  // earlier load.
  if (Field(kValueItemUnitKind).value.integer == 1) unit = FromView(ListString(kUnitList, units.angleUnit == kAngleRadians ? 6 : 7));
  if (Field(kValueItemUnitKind).value.integer == 2) unit = FromView(ListString(kUnitList, 3 + units.distanceUnit));
  Control<QLabel>(1289)->setText(unit);
  const bool parameter = Field(kValueItemParameter).flags & kFieldVisible;
  // The box is not the parent of what lies in it, so its four parts are switched one by one. The
  // constructor makes them all, so no lookup needs a test.
  for (int32_t id : {1290, 1291, 1252, 1289}) Control<QWidget>(id)->setVisible(parameter);
}

// --- Iteration ------------------------------------------------------------------------------------

PropIterationPage::PropIterationPage(FieldRecord* fields, SketchObject* object)
    : PropPage(240, "迭代", fields, object, kPageIteration) {
  Static(0, "迭代次数(&N):", 7, 9, 60, 8);
  // The textEdited signal used for this field comes with typing but not with setText, so loading
  // the depth does not save it straight back.
  QLineEdit* depth = Edit(1281, 70, 7, 40, 12);
  Group(1296, "路径上的迭代点", 7, 52, 198, 38);
  std::vector<ChoiceButton*> orbit = Choices(1266, {{"完整轨道(&O) (所有迭代)", 7, 26, 170, 10},
                                                    {"仅最终迭代结果(&F)", 7, 38, 170, 10}});
  // These take 1294 and 1295. The box is 1296 and the seed button 1297, so a third choice here
  // would clash with the box.
  std::vector<ChoiceButton*> placing = Choices(1294, {{"与原像的相对位置相同", 15, 64, 105, 10},
                                                      {"在路径上随机放置", 15, 76, 105, 10}});
  QPushButton* seed = Button(1297, "初始化随机种子", 125, 70, 75, 14);
  // Every change goes to the iteration at once.
  connect(depth, &QLineEdit::textEdited, this, [this] { SaveAndUpdate(); });
  for (ChoiceButton* button : orbit) connect(button, &QAbstractButton::clicked, this, [this] { SaveAndUpdate(); });
  for (int32_t i = 0; i < 2; ++i) {
    connect(placing[i], &QAbstractButton::clicked, this, [this, i] {
      // The seed only matters for random placement, the second choice, so its button follows the
      // click at once instead of waiting for the next load.
      Control<QWidget>(1297)->setEnabled(i == 1);
      SaveAndUpdate();
    });
  }
  connect(seed, &QPushButton::clicked, this, [this] {
    // The seed button is not in the table of control ids, so the exchange cannot pick up its
    // click; the request is written into the record by hand before the save.
    Field(kIterationItemNewSeed).value.integer = 1;
    SaveAndUpdate();
  });
}

void PropIterationPage::DoDataExchange(DataExchange* exchange) {
  PropPage::DoDataExchange(exchange);
  // Runs after the base has loaded the controls, so the states set there are the ones that last.
  if (!exchange->Saving()) AfterLoad();
}

/* The depth usable for a fixed depth only; the random placement's controls only for a rule with points on paths. */
void PropIterationPage::AfterLoad() {
  Control<QWidget>(1281)->setEnabled(Field(kIterationItemDepth).flags & kFieldEnabled);
  // Both items must be visible: if either is missing, the whole placement part is hidden,
  // including its box.
  const bool random = (Field(kIterationItemRandom).flags & kFieldVisible) && (Field(kIterationItemNewSeed).flags & kFieldVisible);
  for (int32_t id : {1294, 1295, 1296, 1297}) Control<QWidget>(id)->setVisible(random);
  // Value 1 is the second choice, the same test the click handler makes with its index.
  Control<QWidget>(1297)->setEnabled(Field(kIterationItemRandom).value.integer == 1);
}

// --- Parameter ------------------------------------------------------------------------------------

PropParameterPage::PropParameterPage(FieldRecord* fields, SketchObject* object)
    : PropPage(245, "参数", fields, object, kPageParameter) {
  Static(0, "范围(&R):", 7, 9, 40, 8);
  Number(1253, 50, 7, 45, 12);
  Static(0, "到", 99, 9, 12, 8);
  Number(1254, 113, 7, 45, 12);
  Static(0, "速度(&S):", 7, 27, 40, 8);
  Number(1307, 50, 25, 45, 12);
  Static(1308, "", 99, 27, 30, 8);
  Number(1257, 131, 25, 45, 12);
  Static(0, "秒", 180, 27, 20, 8);
  Static(0, "键盘调整(&K):", 7, 45, 55, 8);
  Number(1258, 64, 43, 45, 12);
  std::vector<ChoiceButton*> change = Choices(1266, {{"连续", 7, 62, 60, 10}, {"不连续", 70, 62, 60, 10}});
  // A click here changes only the word between the fields; unlike on the Iteration page, it does
  // not start a save.
  for (int32_t i = 0; i < 2; ++i) connect(change[i], &QAbstractButton::clicked, this, [this, i] { ShowUnitsWord(i == 1); });
}

bool PropParameterPage::OnSetActive() {
  const bool ok = PropPage::OnSetActive();
  // Label 1308 is made empty and gets its first text here. Setting it at each activation brings it
  // in line with the record.
  ShowUnitsWord(Field(kParameterItemDiscrete).value.integer == 1);
  return ok;
}

/* "每单位" between the amount and the seconds of a discrete change, "单位每" of a continuous one. */
void PropParameterPage::ShowUnitsWord(bool discrete) {
  const int32_t id = discrete ? winport::kStringPerUnit : winport::kStringUnitsPer;
  Control<QLabel>(1308)->setText(QString::fromUtf8(winport::ResourceString(id)));
}

// --- Table ----------------------------------------------------------------------------------------

PropTablePage::PropTablePage(FieldRecord* fields, SketchObject* object)
    : PropPage(261, "表", fields, object, kPageTable) {
  // 1159 is the id the Table row gives for its item, so the shared exchange loads and saves the
  // box and the page needs no code of its own.
  Check(1159, "在最后一行中跟踪变化中的值", 7, 8, 198, 10);
}
