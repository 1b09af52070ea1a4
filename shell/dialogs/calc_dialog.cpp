#include "shell/dialogs/calc_dialog.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <iterator>

#include "core/base/string_lists.h"
#include "core/base/text_style.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/model/sketch.h"
#include "core/services/number_format.h"
#include "core/services/ui_menus.h"
#include "core/services/ui_views.h"
#include "interact/tools/dialog_pick.h"
#include "platform/control_ids_qt.h"
#include "platform/dc_text_port.h"
#include "platform/message_box.h"
#include "platform/modal_qt.h"
#include "platform/raster_dc_qt.h"
#include "shell/controls/control_host.h"
#include "shell/controls/expression_display.h"
#include "shell/controls/markup_menu.h"
#include "shell/controls/popup_menu_button.h"
#include "shell/dialogs/dialog_position.h"
#include "winport/font_table_qt.h"
#include "winport/menu_builder_qt.h"
#include "winport/resource_strings.h"
#include "winport/value_drop_point.h"

namespace {

constexpr int kTitleList = 17;
constexpr int kCalcList = 14;
constexpr int kKeyCharsItem = 26;  // "0123456789.()pe": index 10 the model's point
constexpr int kPointIndex = 10;
constexpr int32_t kSelectAllPosition = 46;
constexpr int kIdleMilliseconds = 50;
constexpr int kIdleCallsSkipped = 3;  // the first idle calls of a pause do nothing
constexpr int kDisplayFontSize = 16;
constexpr int kKeyWidth = 30;
constexpr int kKeyHeight = 24;
constexpr int kPopupWidth = 72;
constexpr int32_t kFirstPopupItemId = 1;  // 0 is the menu's greyed heading
constexpr int kPopupHeadingCharacters = 79;

static_assert(kCalcValuesButton + kPopupButtonCommandOffset == kCalcFirstPopupCommand, "the pop-ups' commands");
static_assert(kCalcExpressionArea == winport::kCalculatorExpressionControl, "the expression area is the drop target");

RememberedPosition g_calcPosition;
CCalcDialog* g_open = nullptr;

// The keypad: where each key sits and what it shows (the variable key's
// text follows the form, the point key's the number locale).
struct KeyPlace {
  int32_t id;
  int row;
  int column;
  const char* text;
};
// id                      row col  text
constexpr KeyPlace kKeypad[] = {
    {kCalcFirstKey + 7,       0, 0, "7"},
    {kCalcFirstKey + 8,       0, 1, "8"},
    {kCalcFirstKey + 9,       0, 2, "9"},
    {kCalcFirstOperatorKey,   0, 3, "+"},
    {kCalcOpenKey,            0, 4, "("},
    {kCalcFirstKey + 4,       1, 0, "4"},
    {kCalcFirstKey + 5,       1, 1, "5"},
    {kCalcFirstKey + 6,       1, 2, "6"},
    {kCalcMinusKey,           1, 3, "\u2212"},
    {kCalcCloseKey,           1, 4, ")"},
    {kCalcFirstKey + 1,       2, 0, "1"},
    {kCalcFirstKey + 2,       2, 1, "2"},
    {kCalcFirstKey + 3,       2, 2, "3"},
    {kCalcFirstOperatorKey + 2, 2, 3, "\u00d7"},
    {kCalcFirstOperatorKey + 4, 2, 4, "^"},
    {kCalcFirstKey,           3, 0, "0"},
    {kCalcPointKey,           3, 1, "."},
    {kCalcVariableKey,        3, 2, "x"},
    {kCalcFirstOperatorKey + 3, 3, 3, "\u00f7"},
    {kCalcBackspaceKey,       3, 4, "\u2190"},
};
static_assert(std::size(kKeypad) == kCalcLastKey - kCalcFirstKey + 1, "a place for every key");

// The variable key of each function form: x, y, theta, r.
constexpr const char* kVariableText[] = {"x", "y", "\u03b8", "r"};

// Which controls each of the model's nine keypad flags enables.
struct FlagKeys {
  int32_t flag;
  int32_t first;
  int32_t last;
};
// flag                 first id                 last id
constexpr FlagKeys kFlagKeys[] = {
    {kKeypadDigits,     kCalcFirstKey,           kCalcFirstKey + 9},
    {kKeypadPoint,      kCalcPointKey,           kCalcPointKey},
    {kKeypadOperators,  kCalcFirstOperatorKey,   kCalcFirstOperatorKey + 4},
    {kKeypadMinus,      kCalcMinusKey,           kCalcMinusKey},  // after the operators: a unary minus
    {kKeypadClose,      kCalcCloseKey,           kCalcCloseKey},
    {kKeypadOperand,    kCalcOpenKey,            kCalcOpenKey},
    {kKeypadOperand,    kCalcValuesButton,       kCalcFunctionsButton},
    {kKeypadOperand,    kCalcVariableKey,        kCalcVariableKey},
    {kKeypadUnits,      kCalcUnitsButton,        kCalcUnitsButton},
    {kKeypadSelection,  kCalcBackspaceKey,       kCalcBackspaceKey},
    {kKeypadOk,         kIdOk,                   kIdOk},
};

// The keys the calculator takes as editing keys before the dialog does.
struct EditingKey {
  int qtKey;
  int32_t code;
};
constexpr EditingKey kEditingKeys[] = {
    {Qt::Key_End, kCalcKeyEnd},     {Qt::Key_Home, kCalcKeyHome},    {Qt::Key_Left, kCalcKeyLeft},
    {Qt::Key_Up, kCalcKeyUp},       {Qt::Key_Right, kCalcKeyRight},  {Qt::Key_Down, kCalcKeyDown},
    {Qt::Key_Delete, kCalcKeyDelete},
};

// The pop-up buttons' captions and the model's pop-up kinds, in command order.
struct PopupButton {
  int32_t id;
  const char* caption;
  int32_t kind;
};
constexpr PopupButton kPopups[] = {
    {kCalcValuesButton, "值(&V)", kCalcPopupValues},
    {kCalcFunctionsButton, "函数(&F)", kCalcPopupFunctions},
    {kCalcUnitsButton, "单位(&U)", kCalcPopupUnits},
    {kCalcEquationButton, "方程(&Q)", kCalcPopupForms},
};

QString Res(int32_t id) { return QString::fromUtf8(winport::ResourceString(id)); }

/* The token or key of a keypad command: -1 for a key that does nothing in the mode. */
int32_t KeypadToken(int32_t id, int32_t mode) {
  if (id == kCalcVariableKey) return mode == kFormPlain ? -1 : kTokenVariable;
  if (id >= kCalcFirstKey && id <= kCalcCloseKey) return id - kCalcFirstKey;
  if (id >= kCalcFirstOperatorKey && id < kCalcBackspaceKey) return kClassOperator + (id - kCalcFirstOperatorKey);
  return -1;
}

/* Whether the key is the menu model's shortcut of Select All (the row at command position 46). */
bool IsSelectAllShortcut(int qtKey) {
  int32_t id = 0, row = 0, entry = 0;
  if (qtKey < Qt::Key_A || qtKey > Qt::Key_Z || !winport::FindCtrlShortcut(qtKey, &id)) return false;
  return CommandRowAtPosition(kSelectAllPosition, &row) && FindMenuEntry(row, &entry) &&
         kFirstMenuCommandId + entry == id;
}

}  // namespace

// --- The expression area ---------------------------------------------------------------------------

CCalcExpressionArea::CCalcExpressionArea(QWidget* parent)
    : QWidget(parent), surface_(std::make_unique<WindowSurface>()) {
  SetControlId(this, kCalcExpressionArea);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::IBeamCursor);
  setMinimumHeight(kCalcPaneMinimum);
  setAttribute(Qt::WA_OpaquePaintEvent);
  surface_->onDamage = [this](const QRect& r) { update(r); };
  surface_->Resize(1, 1);
  dc_ = CreateWindowDc(surface_.get());
  port_ = std::make_unique<DcTextPort>(dc_.get());
}

CCalcExpressionArea::~CCalcExpressionArea() {
  port_.reset();
  dc_.reset();
}

TextPort* CCalcExpressionArea::Port() { return port_.get(); }

void CCalcExpressionArea::Redraw() {
  const TextRect r{0, 0, width(), height()};
  DrawCalcExpression(Port(), &r);
  laidOut_ = true;
  update();
}

void CCalcExpressionArea::paintEvent(QPaintEvent*) {
  if (!laidOut_) Redraw();
  QPainter painter(this);
  painter.drawImage(0, 0, surface_->Image());
}

void CCalcExpressionArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  port_.reset();
  dc_.reset();
  surface_->Resize(std::max(width(), 1), std::max(height(), 1));
  dc_ = CreateWindowDc(surface_.get());
  port_ = std::make_unique<DcTextPort>(dc_.get());
  Redraw();
}

void CCalcExpressionArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  emit pressed(event->position().toPoint(), event->modifiers() & Qt::ShiftModifier);
}

void CCalcExpressionArea::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CCalcExpressionArea::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint p = event->position().toPoint();
  CalcEditorMouseMove({p.x(), p.y()}, Port());
}

void CCalcExpressionArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  CalcEditorMouseUp({p.x(), p.y()}, Port());
}

// --- The dialog ----------------------------------------------------------------------------------

CCalcDialog::CCalcDialog(int32_t titleItem, QWidget* parent)
    : CDVLDialog(kCalcDialogTemplate, nullptr, nullptr, true), titleItem_(titleItem) {
  if (parent) setParent(parent, windowFlags());
  setWindowTitle(QStringLiteral("计算器"));
  BuildControls();
  SetResizable(true);
}

CCalcDialog::~CCalcDialog() {
  FreeCalcPopupItems();
  winport::DeletePlatformFont(displayFont_);
  if (g_open == this) g_open = nullptr;
}

CCalcDialog* CCalcDialog::Open() { return g_open; }

RememberedPosition& CCalcDialog::PositionPair() { return g_calcPosition; }

/*
** The display (with the message line in its place) above the expression,
** the divider between them; below, centred, the keypad, the four pop-up
** buttons, and OK, Cancel and Help.
*/
void CCalcDialog::BuildControls() {
  auto* upper = new QFrame(this);
  SetControlId(upper, kCalcDisplayFrame);
  upper->setFrameShape(QFrame::StyledPanel);
  upper->setMinimumHeight(kCalcPaneMinimum);
  display_ = new CExpressionDisplay(nullptr, upper);
  SetControlId(display_, kCalcDisplay);
  display_->setFocusPolicy(Qt::NoFocus);
  display_->setMinimumHeight(kCalcPaneMinimum);
  message_ = new QLabel(upper);
  SetControlId(message_, kCalcMessage);
  message_->setAlignment(Qt::AlignCenter);
  // One of the two shows at a time; the pane is tall enough for either (the prompt's five lines).
  auto* upperLayout = new QVBoxLayout(upper);
  upperLayout->setContentsMargins(2, 2, 2, 2);
  upperStack_ = new QStackedLayout;
  upperStack_->addWidget(display_);
  upperStack_->addWidget(message_);
  upperLayout->addLayout(upperStack_);
  message_->setText(Res(winport::kStringCalcPrompt));

  auto* lower = new QFrame(this);
  SetControlId(lower, kCalcExpressionFrame);
  lower->setFrameShape(QFrame::StyledPanel);
  lower->setMinimumHeight(kCalcPaneMinimum);
  area_ = new CCalcExpressionArea(lower);
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(2, 2, 2, 2);
  lowerLayout->addWidget(area_);
  connect(area_, &CCalcExpressionArea::pressed, this, &CCalcDialog::OnExpressionPressed);

  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setChildrenCollapsible(false);
  splitter_->addWidget(upper);
  splitter_->addWidget(lower);
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 1);
  splitter_->handle(1)->setCursor(Qt::SizeVerCursor);

  auto* keys = new QGridLayout;
  keys->setSpacing(2);
  for (const KeyPlace& k : kKeypad) {
    QPushButton* key = MakeButton(this, k.id, QString::fromUtf8(k.text));
    key->setFocusPolicy(Qt::NoFocus);
    key->setMinimumSize(kKeyWidth, kKeyHeight);
    key->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    keys->addWidget(key, k.row, k.column);
    connect(key, &QPushButton::clicked, this, [this, id = k.id] { OnKeypad(id); });
  }
  auto* popups = new QGridLayout;
  popups->setSpacing(4);
  for (size_t i = 0; i < std::size(kPopups); ++i) {
    auto* button = new CPopupMenuButton(this);
    SetControlId(button, kPopups[i].id);
    button->setText(QString::fromUtf8(kPopups[i].caption));
    button->setMinimumSize(kPopupWidth, kKeyHeight);
    popups->addWidget(button, static_cast<int>(i) / 2, static_cast<int>(i) % 2);
    connect(button, &CPopupMenuButton::commandIssued, this, &CCalcDialog::OnPopup);
    popups_[i] = button;
  }
  auto* ends = new QVBoxLayout;
  QPushButton* ok = MakeButton(this, kIdOk, Res(winport::kStringButtonOk));
  QPushButton* cancel = MakeButton(this, kIdCancel, Res(winport::kStringButtonCancel));
  QPushButton* help = MakeButton(this, kIdHelp, Res(winport::kStringButtonHelp));
  for (QPushButton* b : {ok, cancel, help}) {
    b->setFocusPolicy(Qt::NoFocus);
    ends->addWidget(b);
  }
  ends->addStretch(1);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addLayout(keys);
  bottom->addSpacing(12);
  bottom->addLayout(popups);
  bottom->addSpacing(12);
  bottom->addLayout(ends);
  bottom->addStretch(1);
  popups->setAlignment(Qt::AlignTop);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter_, 1);
  layout->addLayout(bottom);

  installEventFilter(this);
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

  idle_ = new QTimer(this);
  idle_->setInterval(kIdleMilliseconds);
  connect(idle_, &QTimer::timeout, this, &CCalcDialog::OnIdle);
}

/*
** The title from string list 17, the open calculator; the point key shows
** the number locale's decimal character; the plain calculation's keypad;
** the display's 16-point font; the keys and the display from the model.
*/
bool CCalcDialog::OnInitDialog() {
  SetCaption(QString::fromUtf8(ListString(kTitleList, titleItem_).data()));
  g_open = this;
  if (auto* point = FindControl<QPushButton>(this, kCalcPointKey)) {
    point->setText(NumberDecimalSeparator() == ',' ? QStringLiteral(",") : QStringLiteral("."));
  }
  ApplyMode();
  TextStyle spec{};
  spec.font = 1;
  spec.size = kDisplayFontSize;
  displayFont_ = winport::CreateFontFromSpec(&spec, nullptr);
  if (displayFont_) display_->setFont(displayFont_->font);
  ShowVariableKey();
  const bool result = CDVLDialog::OnInitDialog();
  RefreshDisplay(true);
  RefreshKeypad(true);
  idle_->start();
  return result;
}

/*
** A plain calculation has no variable: the Equation button and the
** variable key go, the point key takes the variable key's place and the
** "0" key reaches as far as the point key did.
*/
void CCalcDialog::ApplyMode() {
  if (GetCalcEditorMode() != kFormPlain) return;
  if (QWidget* equation = FindControl<QWidget>(this, kCalcEquationButton)) {
    equation->setEnabled(false);
    equation->hide();
  }
  auto* variable = FindControl<QPushButton>(this, kCalcVariableKey);
  auto* point = FindControl<QPushButton>(this, kCalcPointKey);
  auto* zero = FindControl<QPushButton>(this, kCalcFirstKey);
  QGridLayout* keys = nullptr;
  for (QGridLayout* g : findChildren<QGridLayout*>()) {
    if (g->indexOf(zero) >= 0) keys = g;
  }
  if (!variable || !point || !zero || !keys) return;
  int zeroRow, zeroColumn, span, spanColumns, varRow, varColumn;
  keys->getItemPosition(keys->indexOf(zero), &zeroRow, &zeroColumn, &span, &spanColumns);
  keys->getItemPosition(keys->indexOf(variable), &varRow, &varColumn, &span, &spanColumns);
  variable->hide();
  keys->removeWidget(variable);
  keys->removeWidget(point);
  keys->removeWidget(zero);
  keys->addWidget(point, varRow, varColumn);
  keys->addWidget(zero, zeroRow, zeroColumn, 1, varColumn - zeroColumn);
}

void CCalcDialog::ShowVariableKey() {
  const int32_t form = GetCalcEditorMode();
  auto* variable = FindControl<QPushButton>(this, kCalcVariableKey);
  if (variable && form >= kFormYOfX && form <= kFormThetaOfR) variable->setText(QString::fromUtf8(kVariableText[form]));
}

/*
** The nine flags, when they changed: the digits, the point, the operators
** (then the minus alone), ")", "(" with Values, Functions and the
** variable, Units, Backspace, and OK, which is the default button while it
** may be used. The picking flag switches picking in the sketch.
*/
void CCalcDialog::RefreshKeypad(bool force) {
  int32_t flags[kKeypadFlagCount] = {};
  int32_t picking = 0;
  if (!GetCalcKeypadState(flags, &picking) && !force) return;
  for (const FlagKeys& row : kFlagKeys) {
    for (int32_t id = row.first; id <= row.last; ++id) EnableDlgItem(id, flags[row.flag] != 0);
  }
  if (GetCalcEditorMode() == kFormPlain) EnableDlgItem(kCalcEquationButton, false);
  auto* ok = FindControl<QPushButton>(this, kIdOk);
  auto* cancel = FindControl<QPushButton>(this, kIdCancel);
  if (ok && cancel) {
    ok->setDefault(flags[kKeypadOk] != 0);
    cancel->setDefault(flags[kKeypadOk] == 0);
  }
  SetPickMode(picking != 0);
}

/*
** Status 6 (nothing entered) shows the prompt and status 7 the "too
** complex" message in place of the display; any other shows the tree the
** model builds. The keyboard focus goes back to the expression.
*/
void CCalcDialog::RefreshDisplay(bool force) {
  int32_t status = 0;
  if (!GetCalcCompileStatus(&status) && !force) return;
  if (status == 6 || status == 7) {
    message_->setText(Res(status == 6 ? winport::kStringCalcPrompt : winport::kStringCalcTooComplex));
    upperStack_->setCurrentWidget(message_);
  } else {
    upperStack_->setCurrentWidget(display_);
    display_->SetExpression(BuildCalcDisplayMarkup());
  }
  area_->setFocus(Qt::OtherFocusReason);
}

void CCalcDialog::RefreshAfterEdit() {
  idleCalls_ = 0;  // a pause starts again
  RefreshKeypad(false);
  RefreshDisplay(false);
}

void CCalcDialog::OnKeypad(int32_t id) {
  const int32_t mode = GetCalcEditorMode();
  if (id == kCalcBackspaceKey) {
    CalcEditorKey(kCalcKeyBackspace, (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0, area_->Port());
  } else if (const int32_t token = KeypadToken(id, mode); token >= 0) {
    InsertCalcToken(static_cast<CalcToken>(token), area_->Port());
  } else {
    return;
  }
  RefreshAfterEdit();
}

/*
** A pop-up: the button's caption greyed, a separator, then the model's
** items for the button; while it is open, the object behind the item under
** the pointer is highlighted in the sketch. A choice goes to the model.
*/
void CCalcDialog::OnPopup(int32_t command) {
  const int32_t index = command - kCalcFirstPopupCommand;
  if (index < 0 || index >= static_cast<int32_t>(std::size(kPopups))) return;
  CPopupMenuButton* button = popups_[static_cast<size_t>(index)];
  QMenu items;  // the model's entries, taken over as formatted-text items
  int32_t counter = kFirstPopupItemId;
  if (!BuildCalcPopupItems(&items, kPopups[index].kind, &counter)) return;
  CMarkupMenu menu(this);
  QAction* heading = menu.addAction(button->text().left(kPopupHeadingCharacters));
  heading->setEnabled(false);
  heading->setData(0);
  menu.addSeparator();
  for (QAction* a : items.actions()) {
    if (a->isSeparator()) {
      menu.addSeparator();
      continue;
    }
    const int32_t id = a->data().toInt();
    menu.AddMarkupItem(CalcPopupItemMarkup(id), id, a->isChecked(), a->isEnabled());
  }
  connect(&menu, &QMenu::hovered, this, [](QAction* a) {
    SetPickHighlight(CalcPopupItemObject(a->data().toInt()));
    RefreshView(1);
  });
  menuOpen_ = true;
  QAction* chosen = RunPopupMenu(&menu, button->mapToGlobal(QPoint(0, 0)));
  menuOpen_ = false;
  SetPickHighlight(nullptr);
  RefreshView(1);
  update();
  const int32_t id = chosen ? chosen->data().toInt() : 0;
  if (id != 0 && PickCalcPopupItem(id, area_->Port())) {
    if (kPopups[index].kind == kCalcPopupForms) ShowVariableKey();
    RefreshAfterEdit();
    area_->update();
  }
  area_->setFocus(Qt::PopupFocusReason);  // typing goes on in the expression
  FreeCalcPopupItems();
}

uint32_t CCalcDialog::SubstitutedCharacter(uint32_t character) {
  static const char point = ListString(kCalcList, kKeyCharsItem).size() > kPointIndex
                                ? ListString(kCalcList, kKeyCharsItem)[kPointIndex]
                                : '.';
  return character == static_cast<unsigned char>(NumberDecimalSeparator()) ? static_cast<unsigned char>(point)
                                                                             : character;
}

/*
** Space is swallowed; End, Home, the arrows and Delete are editing keys;
** Ctrl with the Select All shortcut selects the whole expression.
** Backspace edits, Enter is OK, Escape Cancel; any other character goes to
** the model (the locale's decimal character as the model's point), and is
** taken when the model used it.
*/
bool CCalcDialog::TranslateKey(const QKeyEvent* event) {
  const int key = event->key();
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  if (key == Qt::Key_Space) return true;
  for (const EditingKey& k : kEditingKeys) {
    if (k.qtKey == key) {
      CalcEditorKey(k.code, shift, area_->Port());
      RefreshAfterEdit();
      return true;
    }
  }
  if (event->modifiers() & Qt::ControlModifier) {
    if (key == Qt::Key_Control || !IsSelectAllShortcut(key)) return false;
    CalcEditorKey(kCalcKeySelectAll, false, area_->Port());
    RefreshAfterEdit();
    return true;
  }
  switch (key) {
    case Qt::Key_Backspace:
      CalcEditorKey(kCalcKeyBackspace, shift, area_->Port());
      RefreshAfterEdit();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      accept();
      return true;
    case Qt::Key_Escape:
      reject();
      return true;
    default:
      break;
  }
  const QString text = event->text();
  if (text.isEmpty() || text[0].unicode() < 0x20) return false;
  bool used = false;
  for (char32_t c : text.toUcs4()) used = CalcEditorTypeChar(SubstitutedCharacter(c), area_->Port()) || used;
  RefreshAfterEdit();
  return used;
}

/*
** A key is seen where it arrives (the widget with the focus, else the
** dialog), not again as it travels up to the parents of a control that
** left it alone.
*/
bool CCalcDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && isVisible()) {
    const QWidget* focus = QApplication::focusWidget();
    const bool arriving = focus && isAncestorOf(focus) ? watched == focus : watched == this;
    if (arriving && TranslateKey(static_cast<QKeyEvent*>(event))) return true;
  }
  return CDVLDialog::eventFilter(watched, event);
}

/* A press in the expression: the model places the caret (or selects); the keys and display follow once it is handled. */
void CCalcDialog::OnExpressionPressed(QPoint at, bool shift) {
  CalcEditorMouseDown({at.x(), at.y()}, shift, area_->Port());
  QMetaObject::invokeMethod(this, [this] { RefreshAfterEdit(); }, Qt::QueuedConnection);
}

/*
** Every 50 ms after the first few calls of a pause: the caret blinks and,
** when a value the expression shows changed, the display is built again.
** The engine's own idle step runs from the idle pump meanwhile.
*/
void CCalcDialog::OnIdle() {
  if (++idleCalls_ <= kIdleCallsSkipped || menuOpen_) return;
  if (CalcEditorIdle(area_->Port())) RefreshDisplay(true);
}

void CCalcDialog::ApplyPick(FieldChangeCallback function) {
  if (function) function(FieldBlock());
  area_->Redraw();
  RefreshAfterEdit();
}

void CCalcDialog::accept() {
  int32_t flags[kKeypadFlagCount] = {};
  int32_t picking = 0;
  GetCalcKeypadState(flags, &picking);
  if (!flags[kKeypadOk]) {
    PlatformBeep();  // the model does not accept the expression: the display says why
    RefreshKeypad(true);
    return;
  }
  CDVLDialog::accept();
}

QDialog* MakeCalculatorDialog(int32_t titleItem, QWidget* parent) { return new CCalcDialog(titleItem, parent); }
