#include "shell/dialogs/transforms/iterate_dlg.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>
#include <memory>

#include "core/base/string_lists.h"
#include "core/model/sketch.h"
#include "kinds/iteration/iterate_command.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/controls/markup_painting.h"
#include "shell/controls/popup_menu_button.h"
#include "shell/dialogs/dialog_parts.h"
#include "shell/dialogs/dialog_units.h"
#include "shell/dialogs/field_exchange.h"
#include "shell/views/view_cursors.h"

namespace {

RememberedPosition g_iteratePosition;

constexpr int kMenuList = 3;
constexpr int kStatusField = kIterateFieldStatus;
constexpr int32_t kLastMenuCommand = kIterateMenuCommandBase + 17;

// Sizes of the template, in dialog units.
constexpr int kTableWidth = 220;
constexpr int kTableHeight = 90;
constexpr int kPopupWidth = 60;
constexpr int kPopupHeight = 14;

// How a menu item shows its record.
enum class MenuItemKind {
  kHeading,    // a greyed title
  kSeparator,
  kPlain,      // grey unless its record is enabled
  kIfOne,      // checked when its record is 1
  kUnlessOne,  // checked when it is not 1
  kIfZero,     // checked when it is 0
  kUnlessZero, // checked when it is not 0
  kMore,       // grey at or above the record's maximum
  kFewer,      // grey at or below its minimum
};

struct MenuRow {
  int item;  // of string list 3
  MenuItemKind kind;
  int32_t command;  // the model's command
  int32_t record;
};

// clang-format off
//   item  kind                       command                    record
constexpr MenuRow kStructureMenu[] = {
    {32, MenuItemKind::kHeading,    0,                           0},
    {33, MenuItemKind::kPlain,      kIterateAddMap,              kIterateFieldAddMap},
    {34, MenuItemKind::kPlain,      kIterateRemoveMap,           kIterateFieldRemoveMap},
    {0,  MenuItemKind::kSeparator,  0,                           0},
    {35, MenuItemKind::kHeading,    0,                           0},
    {36, MenuItemKind::kUnlessOne,  kIterateAllImages,           kIterateFieldLeavePoints},
    {37, MenuItemKind::kIfOne,      kIterateNoPointImages,       kIterateFieldLeavePoints},
    {0,  MenuItemKind::kSeparator,  0,                           0},
    {38, MenuItemKind::kIfOne,      kIterateToggleTable,         kIterateFieldTable},
    {0,  MenuItemKind::kSeparator,  0,                           0},
    {39, MenuItemKind::kHeading,    0,                           0},
    {40, MenuItemKind::kIfZero,     kIterateSamePositions,       kIterateFieldRandom},
    {41, MenuItemKind::kUnlessZero, kIterateRandomPositions,     kIterateFieldRandom},
};
constexpr MenuRow kDisplayMenu[] = {
    {42, MenuItemKind::kHeading,    0,                           0},
    {43, MenuItemKind::kMore,       kIterateMoreIterations,      kIterateFieldDepth},
    {44, MenuItemKind::kFewer,      kIterateFewerIterations,     kIterateFieldDepth},
    {0,  MenuItemKind::kSeparator,  0,                           0},
    {45, MenuItemKind::kHeading,    0,                           0},
    {46, MenuItemKind::kUnlessOne,  kIterateFullOrbit,           kIterateFieldFinalOnly},
    {47, MenuItemKind::kIfOne,      kIterateFinalOnly,           kIterateFieldFinalOnly},
};
// clang-format on

/* A menu of the rows over the fields: each choice's data is its command id (1000 + the model's command). */
QMenu* BuildMenu(const MenuRow* rows, size_t count, const FieldRecord* f, QWidget* parent) {
  auto* menu = new QMenu(parent);
  for (size_t i = 0; i < count; ++i) {
    const MenuRow& row = rows[i];
    if (row.kind == MenuItemKind::kSeparator) {
      menu->addSeparator();
      continue;
    }
    const std::string_view text = ListString(kMenuList, row.item);
    QAction* action = menu->addAction(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (row.kind == MenuItemKind::kHeading) {
      action->setEnabled(false);
      continue;
    }
    const FieldRecord& r = f[row.record];
    const int32_t value = r.value.integer;
    bool enabled = (r.flags & kFieldEnabled) != 0;
    bool checkable = true, checked = false;
    switch (row.kind) {
      case MenuItemKind::kIfOne: checked = value == 1; break;
      case MenuItemKind::kUnlessOne: checked = value != 1; break;
      case MenuItemKind::kIfZero: checked = value == 0; break;
      case MenuItemKind::kUnlessZero: checked = value != 0; break;
      case MenuItemKind::kMore: enabled = enabled && value < r.max; checkable = false; break;
      case MenuItemKind::kFewer: enabled = enabled && value > r.min; checkable = false; break;
      default: checkable = false; break;
    }
    action->setCheckable(checkable);
    action->setChecked(checked);
    action->setEnabled(enabled);
    action->setData(kIterateMenuCommandBase + row.command);
  }
  return menu;
}

}  // namespace

// The owner-drawn mapping table: the model lays it out and paints it at the
// control's top-left corner; over a cell that takes a click the pointer
// shows it, and a click lets the model act on the cell.
class MappingTable : public QWidget {
 public:
  explicit MappingTable(CIterateDlg* dialog) : QWidget(dialog), dialog_(dialog) {
    SetControlId(this, kIdMappingTable);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  /* The laid-out size of the table, on a port of the dialog's surface. */
  QSize LaidOutSize() {
    MarkupCanvas canvas(QSize(1, 1), Qt::white);
    return Layout(canvas.Port());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    MarkupCanvas canvas(size(), palette().color(QPalette::Window));
    const QSize needed = Layout(canvas.Port());
    if (dialog_->FitToTable(needed.width(), needed.height())) return;  // the resize paints again
    {
      ScopedCurrentPage current(dialog_->Page());
      DrawIterationMapping(dialog_->Fields(), canvas.Port(), 0, 0);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, canvas.Image());
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (Hit(event, false)) {
      setCursor(CursorOf(ViewCursor::kOverObject));
    } else {
      unsetCursor();
    }
    event->accept();
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    if (Hit(event, true)) {
      dialog_->UpdateFields(true);
      update();
    }
  }

 private:
  QSize Layout(TextPort* port) {
    ScopedCurrentPage current(dialog_->Page());
    int32_t width = 0, height = 0;
    LayoutIterationMapping(dialog_->Fields(), port, kMappingFont, kMappingSize, kMappingSmallerSize, &width, &height);
    return {width, height};
  }

  bool Hit(const QMouseEvent* event, bool act) {
    const QPoint at = event->position().toPoint();
    ScopedCurrentPage current(dialog_->Page());
    return HitIterationMappingCell(dialog_->Fields(), TextPoint{at.x(), at.y()}, act, 0, 0) != 0;
  }

  CIterateDlg* dialog_;
};

CIterateDlg::CIterateDlg(FieldRecord* fields, FieldChangeCallback onChange, bool pick)
    : CDVLDialog(kIterateTemplate, fields, onChange, pick), page_(CurrentPage()) {
  setWindowTitle(Utf8("迭代"));
  const QFontMetrics metrics(font());
  table_ = new MappingTable(this);
  table_->setMinimumSize(DialogUnitsX(metrics, kTableWidth), DialogUnitsY(metrics, kTableHeight));
  status_ = MakeLabel(this, kIdIterateStatus, {});
  status_->setWordWrap(true);
  auto* frame = new QFrame(this);
  SetControlId(frame, kIdIterateFrame);
  frame->setFrameShape(QFrame::HLine);
  frame->setFrameShadow(QFrame::Sunken);
  const QSize popup(DialogUnitsX(metrics, kPopupWidth), DialogUnitsY(metrics, kPopupHeight));
  structure_ = new CPopupMenuButton(this);
  structure_->setText(Utf8("结构(&S)"));
  SetControlId(structure_, kIdStructureMenu);
  display_ = new CPopupMenuButton(this);
  display_->setText(Utf8("显示(&D)"));
  SetControlId(display_, kIdDisplayMenu);
  for (CPopupMenuButton* b : {structure_, display_}) {
    b->setMinimumSize(popup);
    b->setAutoDefault(false);
  }
  auto* menus = new QHBoxLayout;
  menus->addStretch(1);
  menus->addWidget(structure_);
  menus->addWidget(display_);
  menus->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  SetDialogMargins(this, layout);
  layout->addWidget(table_, 1);
  layout->addWidget(status_);
  layout->addWidget(frame);
  layout->addLayout(menus);
  AddButtonRow(this, layout, "迭代", "取消");
  ok_ = FindControl<QPushButton>(this, kIdOk);
  cancel_ = FindControl<QPushButton>(this, kIdCancel);
  ok_->setDefault(false);

  // A pop-up button without items sends its own id + 2000.
  connect(structure_, &CPopupMenuButton::commandIssued, this, [this](int32_t id) {
    if (id == kIdStructureMenu + kPopupButtonCommandOffset) RunMenu(BuildStructureMenu(), structure_);
  });
  connect(display_, &CPopupMenuButton::commandIssued, this, [this](int32_t id) {
    if (id == kIdDisplayMenu + kPopupButtonCommandOffset) RunMenu(BuildDisplayMenu(), display_);
  });
  // The dialog's keys come before the controls': every control hands them here first.
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  SetResizable(true);
  setSizeGripEnabled(false);
}

RememberedPosition& CIterateDlg::PositionPair() { return g_iteratePosition; }

/*
** The base's first showing, then the dialog grows to the laid-out table
** when the table control is smaller in either direction.
*/
bool CIterateDlg::OnInitDialog() {
  const bool result = CDVLDialog::OnInitDialog();
  const QSize needed = table_->LaidOutSize();
  FitToTable(needed.width(), needed.height());
  return result;
}

bool CIterateDlg::FitToTable(int32_t tableWidth, int32_t tableHeight) {
  const int32_t dx = std::max(tableWidth - table_->width(), 0);
  const int32_t dy = std::max(tableHeight - table_->height(), 0);
  if (dx == 0 && dy == 0) return false;
  resize(width() + dx, height() + dy);
  // The layout gives a top-level resize to the table at once only while the dialog is shown.
  if (layout()) layout()->activate();
  return true;
}

/*
** OK (type 3: shown or greyed) and the status text (always as enabled) go
** to their controls; while OK is usable it is the default button. Then the
** table is drawn again.
*/
void CIterateDlg::DoDataExchange(DataExchange* exchange) {
  FieldRecord* f = Fields();
  const bool into = !exchange->Saving();
  ExchangeFieldRecord(this, kIdOk, &f[kIterateFieldOk], into, false, exchange);
  FieldRecord status = f[kStatusField];
  status.flags |= kFieldEnabled;
  ExchangeFieldRecord(this, kIdIterateStatus, &status, into, false, exchange);
  if (into) {
    const bool usable = (f[kIterateFieldOk].flags & kFieldEnabled) != 0;
    ok_->setDefault(usable);
    cancel_->setDefault(!usable);
    table_->update();
  }
}

void CIterateDlg::SendCommand(int32_t command) {
  {
    ScopedCurrentPage current(page_);
    IterateDialogCommand(Fields(), command);
  }
  UpdateFields(true);
  table_->update();
}

QMenu* CIterateDlg::BuildStructureMenu() { return BuildMenu(kStructureMenu, std::size(kStructureMenu), Fields(), this); }

QMenu* CIterateDlg::BuildDisplayMenu() { return BuildMenu(kDisplayMenu, std::size(kDisplayMenu), Fields(), this); }

void CIterateDlg::RunMenu(QMenu* menu, QWidget* button) {
  std::unique_ptr<QMenu> owned(menu);
  QAction* chosen = RunPopupMenu(menu, button->mapToGlobal(QPoint(0, 0)));
  const int32_t id = chosen ? chosen->data().toInt() : 0;
  if (id >= kIterateMenuCommandBase && id <= kLastMenuCommand) SendCommand(id - kIterateMenuCommandBase);
}

/*
** Backspace and Delete clear the current cell, the arrows move it, the
** keypad's plus and minus (and the characters "+" and "-") change the
** number of iterations and Ctrl+A adds a map. One key event carries both
** the key and its character, so each press is one command.
*/
int32_t CIterateDlg::CommandOfKey(const QKeyEvent* event) const {
  switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete: return kIterateClearCell;
    case Qt::Key_Up: return kIteratePreviousRow;
    case Qt::Key_Down: return kIterateNextRow;
    case Qt::Key_Left: return kIterateNextMap;
    case Qt::Key_Right: return kIteratePreviousMap;
    default: break;
  }
  const QString text = event->text();
  if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) return kIterateAddMap;
  if (text == QLatin1String("\x01")) return kIterateAddMap;
  if (event->key() == Qt::Key_Plus || text == QLatin1String("+")) return kIterateMoreIterations;
  if (event->key() == Qt::Key_Minus || text == QLatin1String("-")) return kIterateFewerIterations;
  return -1;
}

/*
** The dialog's keys are its own: the main window's shortcuts (Ctrl+A
** selects all there) are overridden while the dialog has them.
*/
bool CIterateDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && CommandOfKey(static_cast<QKeyEvent*>(event)) >= 0) {
    event->accept();
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    const int32_t command = CommandOfKey(static_cast<QKeyEvent*>(event));
    if (command >= 0) {
      SendCommand(command);
      return true;
    }
  }
  return CDVLDialog::eventFilter(watched, event);
}
