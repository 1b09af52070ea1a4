// The pages of action buttons: Animation (the entries of an animate button,
// one target at a time, the page growing the sheet while it is in front),
// Hide/show, Move, Scroll, Link (a page and a button to press there, or a
// URL) and Presentation.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

#include "core/base/list_pool.h"
#include "core/base/string_lists.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "interact/properties/property_pages.h"
#include "interact/tools/dialog_pick.h"
#include "platform/modal_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/controls/popup_menu_button.h"
#include "shell/controls/smart_edit.h"
#include "shell/dialogs/properties/prop_dlg.h"
#include "shell/dialogs/properties/prop_pages.h"
#include "text/labels/auto_labels.h"
#include "winport/resource_strings.h"

namespace {

constexpr int kOptionList = 17;          // speeds 0-3, move speeds 4-7, direction words 8-19
constexpr int32_t kSpeedCommand = 1000;  // 1000-1003: slow, medium, fast, other...
constexpr int32_t kDirectionCommand = 1010;
constexpr int kTargetCharacters = 100;
constexpr int kGrowMargin = 14;  // pixels kept below and right of the Animation page's last group

QString Utf8(const char* text) { return QString::fromUtf8(text); }
QString FromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
QString Resource(int32_t id) { return Utf8(winport::ResourceString(id)); }

// Which controls of the Animation page the visibility word shows.
struct ShownBy {
  int32_t id;
  uint32_t mask;
};
//   control  mask
constexpr ShownBy kAnimationShown[] = {
    {1330, 0x0C020000}, {1329, 0x0C020000}, {1133, 0x00040000}, {1324, 0x10000000},
    {1312, 0x00C00000}, {1314, 0x01C00000}, {1327, 0x01C00000}, {1326, 0x01000000},
    {1325, 0x01C00000}, {1316, 0x10000000}, {1318, 0x10000000}, {1320, 0x00010000},
    {1321, 0x00010000}, {1309, 0x21000000}, {1328, 0x02000000}, {1331, 0x40000000},
    {1332, 0x80000000}, {1322, 0x00010000}, {1323, 0x00100000}, {1310, 0x00200000},
    {1311, 0x00200000}, {1313, 0x00C00000}, {1315, 0x01C00000}, {1317, 0x10000000},
    {1319, 0x10000000},
};

/* The first of the four direction words the visibility word asks for. */
int DirectionWords(uint32_t visibility) {
  if (visibility & 0x00020000) return 8;   // forward, backward ...
  if (visibility & 0x04000000) return 12;  // counter-clockwise, clockwise ...
  return 16;                               // increasing, decreasing ...
}

/* The caption of a page of the document: its name, or "%d 页" with its number; every "&" doubled. */
QString PageMenuText(const SketchDocument* document, int32_t index) {
  const Sketch* page = GetDocumentPage(document, index);
  QString text;
  if (page && page->name && *page->name) {
    text = Utf8(page->name);
  } else {
    text = Resource(winport::kStringPageNumber).replace(QStringLiteral("%d"), QString::number(index + 1));
  }
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

/* The label of a button as a menu or button caption ("&" doubled). */
QString ButtonText(SketchObject* button) {
  return FromView(LabelText(button)).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

SketchDocument* CurrentDocument() {
  Sketch* page = CurrentPage();
  return page ? page->document : nullptr;
}

// While a Link page menu is open other pages are shown in the window; the
// guard brings back the page that was current however the menu closes.
class ShownPageGuard {
 public:
  ShownPageGuard() : document_(CurrentDocument()), index_(GetCurrentPageIndex(document_)) {}
  ~ShownPageGuard() {
    SetPickHighlight(nullptr);
    if (document_ && index_ >= 0 && GetCurrentPageIndex(document_) != index_) GoToPage(document_, index_);
  }
  ShownPageGuard(const ShownPageGuard&) = delete;
  ShownPageGuard& operator=(const ShownPageGuard&) = delete;
  SketchDocument* Document() const { return document_; }
  int32_t Index() const { return index_; }

 private:
  SketchDocument* document_;
  int32_t index_;
};

}  // namespace

// --- Animation --------------------------------------------------------------------------------------

PropAnimationPage::PropAnimationPage(FieldRecord* fields, SketchObject* object)
    : PropPage(183, "动画", fields, object, kPageAnimation) {
  Static(0, "目标(&T):", 7, 7, 60, 8);
  QListWidget* targets = List(1293, 7, 17, 226, 43);
  Static(1329, "方向(&D):", 7, 67, 36, 8);
  CPopupMenuButton* direction = Popup(1330, "", 45, 64, 68, 14);
  Group(1320, "", 117, 60, 116, 22);
  Static(1321, "速度(&S):", 121, 67, 34, 8);
  CPopupMenuButton* speed = Popup(1322, "", 156, 64, 48, 14);
  Number(1323, 206, 65, 24, 12);
  Check(1133, "只播放一次", 7, 85, 100, 10);
  Choices(1310, {{"连续", 110, 85, 50, 10}, {"不连续", 165, 85, 60, 10}});
  Group(1324, "改变数值", 7, 97, 226, 60);
  Static(1309, "随机改变", 14, 111, 40, 8);
  Static(1312, "改变", 14, 111, 40, 8);
  Number(1313, 56, 109, 40, 12);
  Static(1314, "单位每", 100, 111, 30, 8);
  Static(1327, "每单位", 100, 111, 30, 8);
  Static(1326, "每", 100, 111, 30, 8);
  Number(1315, 132, 109, 40, 12);
  Static(1325, "秒", 176, 111, 20, 8);
  Static(1316, "区域", 14, 129, 40, 8);
  Number(1317, 56, 127, 40, 12);
  Static(1318, "到", 100, 129, 30, 8);
  Number(1319, 132, 127, 40, 12);
  Static(1328, "在平面上随机移动", 14, 143, 210, 8);
  Static(1331, "单位点沿坐标轴移动", 14, 143, 210, 8);
  Static(1332, "这个点随父对象的动画而移动", 14, 143, 210, 8);
  for (int i = 0; i < 4; ++i) speed->Items() << FromView(ListString(kOptionList, i));
  speed->SetFirstCommand(kSpeedCommand);
  direction->SetFirstCommand(kDirectionCommand);
  for (CPopupMenuButton* button : {speed, direction}) {
    connect(button, &CPopupMenuButton::commandIssued, this, &PropAnimationPage::OnCommand);
  }
  connect(targets, &QListWidget::currentRowChanged, this, [this](int row) {
    if (refreshing_ || row < 0) return;
    Field(kAnimationItemShown).value.integer = row + 1;
    Changed();
  });
  for (int32_t id : {1133, 1310, 1311}) {
    connect(Control<QAbstractButton>(id), &QAbstractButton::clicked, this, [this] { Changed(); });
  }
  for (int32_t id : {1313, 1315, 1317, 1319, 1323}) {
    connect(Control<SmartEdit>(id), &SmartEdit::fieldChanged, this, [this] {
      if (!refreshing_) Changed();
    });
  }
}

void PropAnimationPage::DoDataExchange(DataExchange* exchange) {
  refreshing_ = true;
  PropPage::DoDataExchange(exchange);
  refreshing_ = false;
  if (!exchange->Saving()) Refresh();
}

void PropAnimationPage::OnCommand(int32_t id) {
  if (id >= kSpeedCommand && id < kSpeedCommand + 4) {
    Field(kAnimationItemSpeedChoice).value.integer = id - kSpeedCommand;
    Changed();
    if (id == kSpeedCommand + 3) {
      QLineEdit* custom = Control<QLineEdit>(1323);
      custom->setFocus(Qt::OtherFocusReason);
      custom->selectAll();
    }
  } else if (id >= kDirectionCommand && id < kDirectionCommand + 4) {
    Field(kAnimationItemDirection).value.integer = id - kDirectionCommand;
    Changed();
  }
}

/* The page saved (the engine takes its fields), its entry exchanged once more, then loaded again or only refreshed. */
void PropAnimationPage::Changed() {
  if (refreshing_) return;
  SaveAndUpdate();
  CPropDlg* sheet = PropSheet();
  if (sheet && ExchangeAnimationPage(sheet->Set())) {
    UpdateData(false);
  } else {
    Refresh();
  }
}

/*
** The target list (the line of the target shown selected and its object
** highlighted), the speed and direction buttons' captions and the controls
** the visibility word shows.
*/
void PropAnimationPage::Refresh() {
  CPropDlg* sheet = PropSheet();
  refreshing_ = true;
  QListWidget* list = Control<QListWidget>(1293);
  list->clear();
  const int32_t count = Field(kAnimationItemShown).max;
  for (int32_t i = 1; sheet && i <= count; ++i) {
    char text[4 * kTargetCharacters + 1];
    AnimationTargetText(sheet->Set(), i, text, sizeof text);
    list->addItem(Utf8(text).left(kTargetCharacters));
  }
  const int32_t shown = Field(kAnimationItemShown).value.integer;
  list->setCurrentRow(shown >= 1 && shown <= count ? shown - 1 : -1);
  const HandleList targets = static_cast<HandleList>(Field(kAnimationItemTargets).value.integer);
  if (isVisible()) {
    SetPickHighlight(shown >= 1 && shown <= static_cast<int32_t>(ListCount(targets))
                         ? ObjectAt(targets, static_cast<uint16_t>(shown - 1))
                         : nullptr);
  }
  const uint32_t visibility = static_cast<uint32_t>(Field(kAnimationItemEntries).flags);
  auto* speed = Control<CPopupMenuButton>(1322);
  speed->setText(FromView(ListString(kOptionList, std::clamp(Field(kAnimationItemSpeedChoice).value.integer, 0, 3))));
  auto* direction = Control<CPopupMenuButton>(1330);
  const int words = DirectionWords(visibility);
  direction->Items().clear();
  for (int i = 0; i < 4; ++i) direction->Items() << FromView(ListString(kOptionList, words + i));
  direction->setText(FromView(ListString(kOptionList, words + std::clamp(Field(kAnimationItemDirection).value.integer, 0, 3))));
  const FieldRecord& discretely = Field(kAnimationItemDiscretely);
  const bool stepsShown = discretely.flags & kFieldVisible;
  for (const ShownBy& row : kAnimationShown) {
    bool show = (visibility & row.mask) != 0;
    if (row.id == 1314) show = show && stepsShown && discretely.value.integer == 0;
    if (row.id == 1327) show = show && stepsShown && discretely.value.integer == 1;
    if (QWidget* control = Control<QWidget>(row.id)) control->setVisible(show);
  }
  refreshing_ = false;
}

/* In front: the sheet grows until the page's lowest group fits with a margin. */
bool PropAnimationPage::OnSetActive() {
  const bool ok = PropPage::OnSetActive();
  const QRect group = Control<QGroupBox>(1324)->geometry();
  const QSize area = size().isEmpty() || !isVisible() ? sizeHint() : size();
  const QSize grow(std::max(0, group.right() + kGrowMargin - area.width()),
                   std::max(0, group.bottom() + kGrowMargin - area.height()));
  if (CPropDlg* sheet = PropSheet(); sheet && !grow.isNull()) {
    sheet->Grow(grow);
    grown_ = grow;
  }
  Refresh();
  return ok;
}

/* Left: the highlight is cleared and the sheet shrinks back by what it grew. */
bool PropAnimationPage::OnKillActive() {
  if (!PropPage::OnKillActive()) return false;
  SetPickHighlight(nullptr);
  if (CPropDlg* sheet = PropSheet(); sheet && !grown_.isNull()) sheet->Grow(QSize(-grown_.width(), -grown_.height()));
  grown_ = QSize();
  return true;
}

// --- Hide/show --------------------------------------------------------------------------------------

PropHideShowButtonPage::PropHideShowButtonPage(FieldRecord* fields, SketchObject* object)
    : PropPage(182, "显示/隐藏", fields, object, kPageHideShow) {
  Group(0, "动作", 7, 5, 198, 50);
  for (QAbstractButton* button : Choices(1266, {{"总是显示对象(&S)", 14, 16, 180, 10},
                                                {"总是隐藏对象(&H)", 14, 28, 180, 10},
                                                {"切换显示/隐藏(&T)", 14, 40, 180, 10}})) {
    connect(button, &QAbstractButton::clicked, this, &PropHideShowButtonPage::EnableSelect);
  }
  Check(1129, "显示后选中对象(&O)", 7, 62, 198, 10);
  Check(1159, "使用淡入淡出效果(&F)", 7, 76, 198, 10);
}

bool PropHideShowButtonPage::OnSetActive() {
  const bool ok = PropPage::OnSetActive();
  EnableSelect();
  return ok;
}

/* Selecting the objects after showing them only means something for a button that shows them. */
void PropHideShowButtonPage::EnableSelect() {
  const bool shows = Control<QAbstractButton>(1266)->isChecked() || Control<QAbstractButton>(1268)->isChecked();
  Control<QWidget>(1129)->setEnabled(shows);
}

// --- Move -------------------------------------------------------------------------------------------

PropMoveButtonPage::PropMoveButtonPage(FieldRecord* fields, SketchObject* object)
    : PropPage(184, "移动", fields, object, kPageMove) {
  Static(0, "速度(&S):", 7, 9, 40, 8);
  QComboBox* speed = Combo(1130, 50, 7, 80, 12);
  for (int i = 4; i <= 7; ++i) speed->addItem(FromView(ListString(kOptionList, i)));
  Group(0, "目的地", 7, 28, 198, 40);
  Choices(1266, {{"跟随移动到新的目的地(&F)", 14, 40, 185, 10}, {"移动到原来的目的地(&M)", 14, 53, 185, 10}});
  connect(speed, &QComboBox::currentIndexChanged, this, &PropMoveButtonPage::EnableDestinations);
}

bool PropMoveButtonPage::OnSetActive() {
  const bool ok = PropPage::OnSetActive();
  EnableDestinations();
  return ok;
}

/* An instant move has no moving destinations to follow. */
void PropMoveButtonPage::EnableDestinations() {
  const bool instant = Control<QComboBox>(1130)->currentIndex() == 3;
  for (int32_t id : {1266, 1267}) Control<QWidget>(id)->setEnabled(!instant);
}

// --- Scroll -----------------------------------------------------------------------------------------

PropButtonPage::PropButtonPage(FieldRecord* fields, SketchObject* object)
    : PropPage(186, "滚动", fields, object, kPageScroll) {
  Group(0, "将原点滚动到", 7, 5, 198, 40);
  Choices(1145, {{"窗口左上方(&T)", 14, 17, 180, 10}, {"窗口中央(&C)", 14, 30, 180, 10}});
}

// --- Link -------------------------------------------------------------------------------------------

PropLinkButtonPage::PropLinkButtonPage(FieldRecord* fields, SketchObject* object)
    : PropPage(187, "链接", fields, object, kPageLink) {
  std::vector<ChoiceButton*> kinds =
      Choices(1203, {{"页面(&P)", 7, 9, 60, 10}, {"超级链接(&U)", 7, 60, 70, 10}});
  CPopupMenuButton* page = Popup(1213, "", 70, 6, 135, 14);
  Static(1212, "这篇文档只有一页", 70, 9, 135, 8);
  Static(1364, "页面上的按钮(&B)", 20, 27, 70, 8);
  CPopupMenuButton* button = Popup(1214, "", 92, 24, 113, 14);
  QLineEdit* url = Edit(1153, 20, 74, 185, 12);
  for (CPopupMenuButton* b : {page, button}) connect(b, &CPopupMenuButton::commandIssued, this, &PropLinkButtonPage::OnCommand);
  for (ChoiceButton* b : kinds) connect(b, &QAbstractButton::clicked, this, &PropLinkButtonPage::ApplyRadio);
  connect(url, &QLineEdit::textEdited, this, [this] {
    auto* toUrl = Control<QAbstractButton>(1204);
    if (toUrl->isChecked()) return;
    toUrl->setChecked(true);
    Control<QAbstractButton>(1203)->setChecked(false);
    ApplyRadio();
    SaveAndUpdate();
  });
}

/* The page's own choice of page and button rides in items 1 and 2; loading shows it and the one-page case. */
void PropLinkButtonPage::DoDataExchange(DataExchange* exchange) {
  if (exchange->Saving()) {
    Field(kLinkItemPage).value.integer = page_;
    Field(kLinkItemButton).value.integer = button_;
  }
  PropPage::DoDataExchange(exchange);
  if (exchange->Saving()) return;
  page_ = Field(kLinkItemPage).value.integer;
  button_ = Field(kLinkItemButton).value.integer;
  const SketchDocument* document = CurrentDocument();
  const bool pages = document && document->pageCount >= 2;
  Control<QWidget>(1212)->setVisible(!pages);
  for (int32_t id : {1213, 1214, 1364}) Control<QWidget>(id)->setVisible(pages);
  Control<QWidget>(1203)->setEnabled(pages);
  Control<QPushButton>(1213)->setText(PageCaption());
  Control<QPushButton>(1214)->setText(ButtonCaption());
  ApplyRadio();
}

void PropLinkButtonPage::OnCommand(int32_t id) {
  if (id == 1213 + kPopupButtonCommandOffset) PageMenu();
  if (id == 1214 + kPopupButtonCommandOffset) ButtonMenu();
}

/* The page linked to: "(丢失)" without one, else its caption. */
QString PropLinkButtonPage::PageCaption() const {
  const SketchDocument* document = CurrentDocument();
  if (page_ <= 0 || !GetDocumentPage(document, page_ - 1)) return Resource(winport::kStringMissingPage);
  return PageMenuText(document, page_ - 1);
}

/* The button to press there: its label, or "(无)". */
QString PropLinkButtonPage::ButtonCaption() const {
  SketchObject* button = page_ > 0 ? LinkPageButton(page_ - 1, button_) : nullptr;
  return button ? ButtonText(button) : Resource(winport::kStringNoButton);
}

/*
** The document's other pages below the pointer, the current choice over the
** button; the entry under the pointer shows its page in the window, and the
** page that was current comes back however the menu closes.
*/
void PropLinkButtonPage::PageMenu() {
  ShownPageGuard shown;
  SketchDocument* document = shown.Document();
  if (!document) return;
  QMenu menu(this);
  QAction* current = nullptr;
  if (page_ <= 0) {
    current = menu.addAction(Resource(winport::kStringMissingPage));
    current->setEnabled(false);
  }
  for (int32_t i = 0; i < document->pageCount; ++i) {
    if (i == shown.Index()) continue;
    QAction* entry = menu.addAction(PageMenuText(document, i));
    entry->setData(i + 1);
    if (i + 1 == page_) current = entry;
  }
  connect(&menu, &QMenu::hovered, this, [document](QAction* action) {
    const int index = action->data().toInt() - 1;
    if (index >= 0) GoToPage(document, index);
  });
  QPushButton* button = Control<QPushButton>(1213);
  menu.ensurePolished();
  const int lift = current ? menu.actionGeometry(current).top() : 0;
  const QPoint at(QCursor::pos().x() - 10, button->mapToGlobal(QPoint(0, 0)).y() - lift);
  QAction* chosen = RunPopupMenu(&menu, at);
  const int choice = chosen ? chosen->data().toInt() : 0;
  if (choice <= 0 || choice == page_) return;
  page_ = choice;
  button_ = 0;
  button->setText(PageCaption());
  Control<QPushButton>(1214)->setText(ButtonCaption());
}

/*
** "(无)" and the pressable buttons of the target page, which is shown while
** the menu is open; the entry under the pointer highlights its button.
*/
void PropLinkButtonPage::ButtonMenu() {
  ShownPageGuard shown;
  SketchDocument* document = shown.Document();
  if (!document || page_ <= 0 || !GetDocumentPage(document, page_ - 1)) return;
  const int32_t target = page_ - 1;
  GoToPage(document, target);
  QMenu menu(this);
  menu.addAction(Resource(winport::kStringNoButton))->setData(0);
  for (int32_t n = 1; SketchObject* b = LinkPageButton(target, n); ++n) menu.addAction(ButtonText(b))->setData(n);
  connect(&menu, &QMenu::hovered, this, [target](QAction* action) {
    SetPickHighlight(LinkPageButton(target, action->data().toInt()));
  });
  QPushButton* button = Control<QPushButton>(1214);
  QAction* chosen = RunPopupMenu(&menu, button->mapToGlobal(button->rect().bottomLeft()));
  if (!chosen || chosen->data().toInt() == button_) return;
  button_ = chosen->data().toInt();
  button->setText(ButtonCaption());
}

/* A page link uses the page and button choices, a URL link the address. */
void PropLinkButtonPage::ApplyRadio() {
  const bool toUrl = Control<QAbstractButton>(1204)->isChecked();
  for (int32_t id : {1213, 1214}) Control<QWidget>(id)->setEnabled(!toUrl);
  Control<QWidget>(1153)->setEnabled(toUrl);
}

// --- Presentation -----------------------------------------------------------------------------------

PropPresentButtonPage::PropPresentButtonPage(FieldRecord* fields, SketchObject* object)
    : PropPage(252, "展示按钮", fields, object, kPagePresentation) {
  std::vector<ChoiceButton*> order = Choices(1305, {{"同时展示", 7, 6, 70, 10}, {"依序展示", 80, 6, 70, 10}});
  Check(1160, "取消选择所有对象", 7, 19, 100, 10);
  Check(1159, "停止所有动画", 110, 19, 95, 10);
  Check(1161, "清除所有轨迹", 7, 31, 100, 10);
  Group(1335, "停止条件", 7, 43, 198, 48);
  std::vector<ChoiceButton*> stop = Choices(1266, {{"完成最后动作", 14, 54, 100, 10},
                                                   {"完成第一个动作", 14, 66, 100, 10},
                                                   {"经过时间", 14, 78, 50, 10}});
  Number(1252, 66, 77, 40, 12);
  Static(1336, "秒", 110, 79, 20, 8);
  Group(1333, "动作间暂停", 7, 43, 198, 26);
  Number(1253, 14, 53, 40, 12);
  Static(1334, "秒", 58, 55, 20, 8);
  Static(1337, "这个按钮只展示一个动作(无参数可选)", 7, 7, 198, 8);  // in the place of the order choice it stands for
  for (std::vector<ChoiceButton*>* group : {&order, &stop}) {
    for (ChoiceButton* b : *group) {
      connect(b, &QAbstractButton::clicked, this, [this] {
        SaveAndUpdate();
        UpdateData(false);
      });
    }
  }
}

void PropPresentButtonPage::DoDataExchange(DataExchange* exchange) {
  PropPage::DoDataExchange(exchange);
  if (!exchange->Saving()) ShowGroups();
}

/* Sequential: the pause between actions; simultaneous: when to stop, with the time for "经过时间". */
void PropPresentButtonPage::ShowGroups() {
  const bool offered = Field(kPresentItemSequential).flags & kFieldVisible;
  const bool sequential = offered && Field(kPresentItemSequential).value.integer == 1;
  const bool timed = Field(kPresentItemStopWhen).value.integer == 2;
  for (int32_t id : {1333, 1253, 1334}) Control<QWidget>(id)->setVisible(sequential);
  for (int32_t id : {1335, 1266, 1267, 1268}) Control<QWidget>(id)->setVisible(!sequential);
  for (int32_t id : {1252, 1336}) Control<QWidget>(id)->setVisible(!sequential && timed);
  Control<QWidget>(1266)->setEnabled(offered);
  Control<QWidget>(1337)->setVisible(!offered);
}
