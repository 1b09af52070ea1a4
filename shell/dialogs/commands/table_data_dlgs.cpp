/*
 * Builds the controls of three dialogs, each editing an array of field records reached through
 * FieldBlock(). The constructors lay out the controls, and DoDataExchange moves values between
 * them and the records in the direction the exchange gives. The plot dialog writes its records at
 * once as the user picks a column or a coordinate form, so a save has just the form left to read.
 * The add and remove dialogs save through UpdateFields(true) at each radio click.
 */
#include "shell/dialogs/commands/table_data_dlgs.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "core/base/string_lists.h"
#include "core/model/sketch.h"
#include "kinds/tables/table_commands.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/controls/expression_display.h"
#include "shell/controls/markup_menu.h"
#include "shell/controls/popup_menu_button.h"
#include "shell/controls/smart_edit.h"
#include "shell/dialogs/dialog_parts.h"
#include "shell/dialogs/dialog_units.h"
#include "shell/dialogs/field_exchange.h"
#include "text/markup/markup_node.h"

namespace {

// Kept outside the dialog objects, so a position outlives the dialog that stored it. Each class
// answers its own through PositionPair().
RememberedPosition g_plotTablePosition;
RememberedPosition g_addTablePosition;
RememberedPosition g_removeTablePosition;

// The buttons' captions: string list 14.
constexpr int kCaptionList = 14;
constexpr int kCaptionX = 34, kCaptionY = 35, kCaptionTheta = 36, kCaptionR = 37;
constexpr int kCaptionCharacters = 255;

// Sizes in dialog units, turned into pixels with the font's metrics where the controls are made.
constexpr int kColumnButtonWidth = 60;
constexpr int kColumnButtonHeight = 14;
constexpr int kSampleWidth = 120;
constexpr int kSampleHeight = 18;
constexpr int kNumberWidth = 30;

FieldRecord* FieldsOf(void* block) { return static_cast<FieldRecord*>(block); }

QString Caption(int item) {
  const std::string_view text = ListString(kCaptionList, item);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Any id but kIdColumnX falls to the y record, so pass one of the two column buttons' ids.
int32_t RecordOfButton(int32_t buttonId) { return buttonId == kIdColumnX ? kPlotTableX : kPlotTableY; }

}  // namespace

// --- Plot Table Data ------------------------------------------------------------------------------

CPlotTableDataDlg::CPlotTableDataDlg(FieldRecord* fields, FieldChangeCallback onChange, bool pick)
    : CDVLDialog(kPlotTableTemplate, fields, onChange, pick) {
  setWindowTitle(Utf8("绘制表格数据图像"));
  const QFontMetrics metrics(font());
  form_ = new QButtonGroup(this);
  x_ = new CPopupMenuButton(this);
  y_ = new CPopupMenuButton(this);
  SetControlId(x_, kIdColumnX);
  SetControlId(y_, kIdColumnY);
  for (CPopupMenuButton* b : {x_, y_}) {
    b->setMinimumSize(DialogUnitsX(metrics, kColumnButtonWidth), DialogUnitsY(metrics, kColumnButtonHeight));
    // Without this, a push button in a QDialog is auto-default, and Enter could open a column menu
    // instead of pressing the default button.
    b->setAutoDefault(false);
    connect(b, &CPopupMenuButton::commandIssued, this, [this, b](int32_t id) {
      const int32_t buttonId = ControlId(b);
      // The button's command is its own id plus the offset: 1369 issues 3369. Other commands are
      // ignored.
      if (id != buttonId + kPopupButtonCommandOffset) return;
      // The menu lives to the end of this handler. The chosen action belongs to it, so the
      // action's data has to be read before then.
      std::unique_ptr<CMarkupMenu> menu(BuildColumnMenu(buttonId));
      QAction* chosen = RunPopupMenu(menu.get(), b->mapToGlobal(QPoint(0, 0)));
      if (chosen) ChooseColumn(buttonId, chosen->data().toInt());
    });
  }
  sample_ = MakeDisplay(this, kIdPairSample, kSampleWidth, kSampleHeight);
  auto* columns = new QHBoxLayout;
  columns->addWidget(x_);
  columns->addWidget(y_);
  columns->addStretch(1);
  auto* forms = new QHBoxLayout;
  forms->addWidget(MakeRadio(this, kIdTableChoiceFirst, Utf8("直角坐标(&T)"), form_));
  forms->addWidget(MakeRadio(this, kIdTableChoiceSecond, Utf8("极坐标(&P)"), form_));
  forms->addStretch(1);
  // idClicked comes from a user's click and not from setChecked, so CheckRadio during a load does
  // not come back here. The sample stays as it is, because its markup does not depend on the form.
  connect(form_, &QButtonGroup::idClicked, this, [this](int id) {
    FieldsOf(FieldBlock())[kPlotTableForm].value.integer = id == kIdTableChoiceFirst ? 0 : 1;
    ShowCaptions(id != kIdTableChoiceFirst);
  });
  auto* layout = new QVBoxLayout(this);
  SetDialogMargins(this, layout);
  layout->addLayout(columns);
  layout->addWidget(sample_);
  layout->addLayout(forms);
  AddButtonRow(this, layout, "绘制", "取消");
  // Has to follow AddButtonRow, which creates the Help button that is looked up here.
  FindControl<QPushButton>(this, kIdHelp)->hide();  // no help topic
}

RememberedPosition& CPlotTableDataDlg::PositionPair() { return g_plotTablePosition; }

// The column records keep their places when the form changes: the x record's button is captioned r
// and the y record's theta. BuildColumnMenu takes its heading from these captions.
void CPlotTableDataDlg::ShowCaptions(bool polar) {
  x_->setText(Caption(polar ? kCaptionR : kCaptionX));
  y_->setText(Caption(polar ? kCaptionTheta : kCaptionY));
}

// Rebuilds the pair from the records, so a new column must be stored before the call. Runs on each
// load and after a changed choice, and both count in sampleBuilds_.
void CPlotTableDataDlg::ShowSample() {
  FieldRecord* it = FieldsOf(FieldBlock());
  auto* table = static_cast<SketchObject*>(it[kPlotTableTable].value.pointer);
  sample_->SetExpression(CoordinatePairMarkup(table, it[kPlotTableX].value.integer, it[kPlotTableY].value.integer));
  ++sampleBuilds_;
}

void CPlotTableDataDlg::DoDataExchange(DataExchange* exchange) {
  FieldRecord* it = FieldsOf(FieldBlock());
  if (exchange->Saving()) {
    // The columns need no saving here, since ChooseColumn has already stored them.
    it[kPlotTableForm].value.integer = form_->checkedId() == kIdTableChoiceFirst ? 0 : 1;
    return;
  }
  // Exactly 1 means polar; any other stored value shows as rectangular.
  const bool polar = it[kPlotTableForm].value.integer == 1;
  CheckRadio(form_, polar ? kIdTableChoiceSecond : kIdTableChoiceFirst);
  ShowCaptions(polar);
  ShowSample();
}

CMarkupMenu* CPlotTableDataDlg::BuildColumnMenu(int32_t buttonId) {
  const FieldRecord& record = FieldsOf(FieldBlock())[RecordOfButton(buttonId)];
  auto* table = static_cast<SketchObject*>(FieldsOf(FieldBlock())[kPlotTableTable].value.pointer);
  auto* menu = new CMarkupMenu(this);
  auto* button = FindControl<QPushButton>(this, buttonId);
  // Disabled, so the heading cannot be picked as a column.
  menu->addAction(button ? button->text().left(kCaptionCharacters) : QString())->setEnabled(false);
  menu->addSeparator();
  // Shared with the handler below, whose copy keeps the list alive after this method returns.
  auto trees = std::make_shared<std::vector<MarkupNode*>>();
  // Choices start at 2 and include the record's max: with max 5 the engine is asked for 2, 3, 4
  // and 5. If 3 has no tree it is left out, but the others keep their numbers, because an item
  // carries its choice and not its place in the menu.
  for (int32_t choice = 2; choice <= record.max; ++choice) {
    bool plottable = false;
    MarkupNode* tree = PlotTableColumnChoice(table, choice, &plottable);
    if (!tree) continue;
    trees->push_back(tree);
    menu->AddMarkupItem(tree, choice, choice == record.value.integer, plottable);
  }
  // Tied to the menu's destruction because its items display these trees; freeing them sooner
  // would leave the items pointing at freed nodes.
  connect(menu, &QObject::destroyed, [trees] {
    for (MarkupNode* tree : *trees) FreeMarkupNode(tree);
  });
  return menu;
}

void CPlotTableDataDlg::ChooseColumn(int32_t buttonId, int32_t choice) {
  FieldRecord& record = FieldsOf(FieldBlock())[RecordOfButton(buttonId)];
  // An action without data reads as 0 and is refused by the lower bound. With 3 stored, choosing 3
  // again returns here and the sample is not rebuilt. The upper bound is not tested, so the choice
  // must come from the menu.
  if (choice < 2 || choice == record.value.integer) return;
  record.value.integer = choice;
  ShowSample();
}

// --- Add Table Data -------------------------------------------------------------------------------

CAddTableDataDlg::CAddTableDataDlg(FieldRecord* fields, FieldChangeCallback onChange, bool pick)
    : CDVLDialog(kAddTableTemplate, fields, onChange, pick) {
  setWindowTitle(Utf8("添加表中数据"));
  choice_ = new QButtonGroup(this);
  count_ = MakeNumberField(this, kIdTableCount, kNumberWidth, "0123456789");
  seconds_ = MakeNumberField(this, kIdTableSeconds, kNumberWidth);
  auto* grid = new QGridLayout;
  // Both radios span the four columns, so their long captions do not push the number fields below
  // out of line.
  grid->addWidget(MakeRadio(this, kIdTableChoiceFirst, Utf8("添加一个新的条目"), choice_), 0, 0, 1, 4);
  grid->addWidget(MakeRadio(this, kIdTableChoiceSecond, Utf8("当数据发生变化时，添加"), choice_), 1, 0, 1, 4);
  grid->addWidget(count_, 2, 1);
  grid->addWidget(new QLabel(Utf8("个条目"), this), 2, 2, 1, 2);
  grid->addWidget(new QLabel(Utf8("每"), this), 3, 0, Qt::AlignRight);
  grid->addWidget(seconds_, 3, 1);
  grid->addWidget(new QLabel(Utf8("秒添加一个新条目"), this), 3, 2, 1, 2);
  // The last column takes the spare width, which keeps the fields next to their labels.
  grid->setColumnStretch(3, 1);
  auto* layout = new QVBoxLayout(this);
  SetDialogMargins(this, layout);
  layout->addLayout(grid);
  layout->addWidget(new QLabel(Utf8("捷径: 可以通过双击表格添加新的条目"), this));
  AddButtonRow(this, layout, "确定", "取消");
  connect(choice_, &QButtonGroup::idClicked, this, [this](int id) { RadioChoice(id); });
}

RememberedPosition& CAddTableDataDlg::PositionPair() { return g_addTablePosition; }

void CAddTableDataDlg::RadioChoice(int32_t id) {
  // Checked before the save, because the exchange reads the choice from the buttons. After a click
  // the button is checked already; the line matters when the method is called directly with an id.
  CheckRadio(choice_, id);
  UpdateFields(true);
}

/*
** The choice, the count (an integer of its range through the digits-only
** field) and the interval; when all three pass, the count and interval are
** usable only for entries added as the data changes.
*/
void CAddTableDataDlg::DoDataExchange(DataExchange* exchange) {
  FieldRecord* it = FieldsOf(FieldBlock());
  const bool into = !exchange->Saving();
  bool ok = ExchangeFieldRecord(this, kIdTableChoiceFirst, &it[kAddTableChoice], into, false, exchange);
  // The call stands before "&& ok" so that it runs even when an earlier field failed; the other
  // order would skip the remaining fields.
  ok = ExchangeFieldRecord(this, kIdTableCount, &it[kAddTableCount], into, false, exchange) && ok;
  ok = ExchangeFieldRecord(this, kIdTableSeconds, &it[kAddTableSeconds], into, false, exchange) && ok;
  if (!ok) {
    // Marks the exchange failed unless a field has done so already. The early return leaves the
    // count and interval enabled or greyed as they were.
    if (!exchange->Failed()) exchange->Fail();
    return;
  }
  // Read from the record and not from the buttons, so a load and a save reach the same state by
  // the same lines.
  const bool repeated = it[kAddTableChoice].value.integer == 1;
  count_->setEnabled(repeated);
  seconds_->setEnabled(repeated);
}

// --- Remove Table Data ----------------------------------------------------------------------------

CRemoveTableDataDlg::CRemoveTableDataDlg(FieldRecord* fields, FieldChangeCallback onChange, bool pick)
    : CDVLDialog(kRemoveTableTemplate, fields, onChange, pick) {
  setWindowTitle(Utf8("删除表中数据"));
  choice_ = new QButtonGroup(this);
  auto* layout = new QVBoxLayout(this);
  SetDialogMargins(this, layout);
  layout->addWidget(MakeRadio(this, kIdRemoveLast, Utf8("删除最后条目"), choice_));
  layout->addWidget(MakeRadio(this, kIdRemoveAll, Utf8("删除所有条目"), choice_));
  layout->addWidget(new QLabel(Utf8("捷径: 可以通过按住Shift的同时双击表格删除最后条目"), this));
  AddButtonRow(this, layout, "确定", "取消");
  connect(choice_, &QButtonGroup::idClicked, this, [this](int id) { RadioChoice(id); });
}

RememberedPosition& CRemoveTableDataDlg::PositionPair() { return g_removeTablePosition; }

void CRemoveTableDataDlg::RadioChoice(int32_t id) {
  CheckRadio(choice_, id);
  UpdateFields(true);
}

void CRemoveTableDataDlg::DoDataExchange(DataExchange* exchange) {
  // One call with the first radio's id serves the pair. The answer is not used, as no other
  // control here depends on the choice.
  ExchangeFieldRecord(this, kIdRemoveLast, &FieldsOf(FieldBlock())[kRemoveTableChoice], !exchange->Saving(), false,
                      exchange);
}
