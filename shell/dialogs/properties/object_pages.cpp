// The Object page (hidden, selectable, the parents and children menus, the
// description) and the Label page (text, shown, style, use in custom tools),
// and the page of each kind.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <cstring>

#include "core/base/list_pool.h"
#include "core/base/string_lists.h"
#include "core/model/sketch_object.h"
#include "interact/properties/property_pages.h"
#include "interact/tools/dialog_pick.h"
#include "platform/modal_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/controls/popup_menu_button.h"
#include "shell/dialogs/properties/prop_dlg.h"
#include "shell/dialogs/properties/prop_pages.h"
#include "text/labels/auto_labels.h"
#include "winport/resource_strings.h"

namespace {

constexpr int32_t kIdParents = 1015;
constexpr int32_t kIdChildren = 1016;
constexpr int32_t kIdDescription = 1071;
constexpr int32_t kIdLabelText = 1064;
constexpr int32_t kIdLabelShown = 1065;
constexpr int32_t kIdStyle = 1067;
constexpr int32_t kIdUseInTools = 1100;
constexpr int32_t kFirstRelativeCommand = 4096;
constexpr int kRelativeCharacters = 40;
constexpr int kOptionList = 17;  // the captions of the Label page's item 3

QString Utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

// --- The Object page --------------------------------------------------------------------------------

PropObjectPage::PropObjectPage(FieldRecord* fields, SketchObject* object)
    : PropPage(167, "对象", fields, object, kPageObject) {
  Check(1066, "隐藏(&H)", 7, 8, 110, 10);
  Check(1159, "可以被鼠标选择(&A)", 7, 22, 120, 10);
  for (CPopupMenuButton* button : {Popup(kIdParents, "父对象", 140, 6, 65, 14), Popup(kIdChildren, "子对象", 140, 24, 65, 14)}) {
    connect(button, &CPopupMenuButton::commandIssued, this, &PropObjectPage::OnCommand);
  }
  QLabel* description = Static(kIdDescription, "", 7, 44, 198, 44);
  description->setWordWrap(true);
  description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

/* Loading: "无父对象" or "父对象", "无子对象" or "子对象", by whether the lists are empty (greyed). */
bool PropObjectPage::ExchangeFields(DataExchange* exchange) {
  if (!exchange->Saving()) {
    const bool parents = Field(kObjectItemParents).flags & kFieldEnabled;
    const bool children = Field(kObjectItemChildren).flags & kFieldEnabled;
    Control<QPushButton>(kIdParents)->setText(Utf8(parents ? "父对象" : "无父对象"));
    Control<QPushButton>(kIdChildren)->setText(Utf8(children ? "子对象" : "无子对象"));
  }
  return PropPage::ExchangeFields(exchange);
}

void PropObjectPage::OnCommand(int32_t id) {
  if (id == kIdParents + kPopupButtonCommandOffset) RelativesMenu(kIdParents, kObjectItemParents);
  if (id == kIdChildren + kPopupButtonCommandOffset) RelativesMenu(kIdChildren, kObjectItemChildren);
}

/*
** The menu of the parents or children: the caption greyed, a separator and
** one entry per object of the list copy; the entry under the pointer
** highlights its object in the sketch (not in a tool sketch). A choice
** takes the sheet to that object.
*/
void PropObjectPage::RelativesMenu(int32_t id, int32_t item) {
  QPushButton* button = Control<QPushButton>(id);
  const HandleList list = static_cast<HandleList>(Field(item).value.integer);
  QMenu menu(this);
  menu.addAction(button->text())->setEnabled(false);
  menu.addSeparator();
  const uint32_t count = ListCount(list);
  for (uint32_t i = 0; i < count; ++i) {
    char text[4 * kRelativeCharacters + 1];
    GetTypeAndLabelText(ObjectAt(list, static_cast<uint16_t>(i)), 0, 0, text, sizeof text, true);
    menu.addAction(QString::fromUtf8(text).left(kRelativeCharacters))->setData(kFirstRelativeCommand + static_cast<int>(i));
  }
  const bool highlight = !InToolSketch();
  SketchObject* before = nullptr;
  bool hovered = false;
  connect(&menu, &QMenu::hovered, this, [&](QAction* action) {
    const int n = action->data().toInt() - kFirstRelativeCommand;
    if (!highlight || n < 0 || n >= static_cast<int>(count)) return;
    SketchObject* previous = SetPickHighlight(ObjectAt(list, static_cast<uint16_t>(n)));
    if (!hovered) before = previous;
    hovered = true;
  });
  QAction* chosen = RunPopupMenu(&menu, button->mapToGlobal(button->rect().topLeft()));
  if (hovered) SetPickHighlight(before);
  const int n = chosen ? chosen->data().toInt() - kFirstRelativeCommand : -1;
  CPropDlg* sheet = PropSheet();
  if (n < 0 || n >= static_cast<int>(count) || !sheet) return;
  SketchObject* object = ObjectAt(list, static_cast<uint16_t>(n));
  sheet->RemovePages();
  Field(kObjectItemPicked).value.pointer = object;
  SwitchPropertiesObject(sheet->Set());
  sheet->BuildPages(kPageObject);
  for (int32_t b : {kIdParents, kIdChildren}) {
    if (QPushButton* relatives = Control<QPushButton>(b)) relatives->update();
  }
}

// --- The Label page ---------------------------------------------------------------------------------

PropLabelPage::PropLabelPage(FieldRecord* fields, SketchObject* object)
    : PropPage(169, "标签", fields, object, kPageLabel) {
  Static(0, "标签(&L):", 7, 9, 34, 8);
  QLineEdit* text = Edit(kIdLabelText, 44, 7, 161, 12);
  Check(kIdLabelShown, "显示标签(&S)", 7, 26, 100, 10);
  QPushButton* style = Button(kIdStyle, "样式(&T)...", 150, 24, 55, 14);
  Check(kIdUseInTools, "", 7, 44, 198, 10);
  // Each change of the text reaches the engine, so the Value page's name follows it.
  connect(text, &QLineEdit::textEdited, this, [this] { SaveAndUpdate(); });
  connect(style, &QPushButton::clicked, this, &PropLabelPage::ChooseStyle);
}

void PropLabelPage::DoDataExchange(DataExchange* exchange) {
  if (!exchange->Saving()) {
    const std::string_view caption = ListString(kOptionList, Field(kLabelItemCaption).value.integer);
    Control<QCheckBox>(kIdUseInTools)->setText(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
  }
  PropPage::DoDataExchange(exchange);
}

/* The text style dialog over a copy of the page's style; OK gives the copy back. */
void PropLabelPage::ChooseStyle() {
  auto* style = static_cast<TextStyle*>(Field(kLabelItemStyle).value.pointer);
  if (!style) return;
  TextStyle copy = *style;
  char title[64] = {};
  std::strncpy(title, winport::ResourceString(winport::kStringLabelStyleTitle), sizeof title - 1);
  FieldRecord block[2] = {Field(kLabelItemStyle), {}};
  block[0].value.pointer = &copy;
  block[1].type = kFieldText;
  block[1].value.text = title;
  block[1].max = sizeof title;
  if (RunTextStyleDialog(block)) *style = copy;
}

// --- The page of each kind ----------------------------------------------------------------------------

PropPage* MakePropertyPage(int32_t kind, FieldRecord* fields, SketchObject* object) {
  switch (kind) {
    case kPageObject: return new PropObjectPage(fields, object);
    case kPageLabel: return new PropLabelPage(fields, object);
    case kPageLocus: return new PropLocusPage(fields, object, fields[kLocusItemFunction].flags & kFieldEnabled);
    case kPageValue: return new PropMeasurePage(fields, object);
    case kPageAnimation: return new PropAnimationPage(fields, object);
    case kPageHideShow: return new PropHideShowButtonPage(fields, object);
    case kPageMove: return new PropMoveButtonPage(fields, object);
    case kPageScroll: return new PropButtonPage(fields, object);
    case kPageLink: return new PropLinkButtonPage(fields, object);
    case kPagePresentation: return new PropPresentButtonPage(fields, object);
    case kPageIteration: return new PropIterationPage(fields, object);
    case kPageParameter: return new PropParameterPage(fields, object);
    case kPageTable: return new PropTablePage(fields, object);
    default: return nullptr;
  }
}
