#include "shell/bars/motion_control_bar.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <string>

#include "core/model/draw_sketch.h"
#include "core/model/page_extent.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "core/services/command_refresh.h"
#include "core/services/ui_views.h"
#include "interact/commands/selection_state.h"
#include "interact/motion/motion.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/popup_menu_button.h"
#include "shell/controls/smart_edit.h"
#include "text/labels/auto_labels.h"
#include "winport/shell_services.h"

namespace {

constexpr int32_t kCaptionRoom = 28;      // the target button's drop arrow and edges
constexpr int32_t kTargetWidth = 169;
constexpr int32_t kTargetHeight = 22;
constexpr int32_t kMenuLeftLimit = 90;    // the target menu opens at most this far left of the pointer
constexpr int32_t kTargetTextLimit = 40;  // a menu entry's characters
const char kSpeedCharacters[] = ".01234567890.p";  // the decimal separator, then the digits, point and pi

const QString kAllMotion = QStringLiteral("目标: 所有运动");
const QString kNoTarget = QStringLiteral("目标: 无");
const QString kTargetPrefix = QStringLiteral("目标: ");

// The bar's buttons and the engine item each one shows.
struct MotionButton {
  int32_t command;
  int32_t item;  // the engine's control index
  const char* glyph;
  const char* tip;
};
constexpr MotionButton kButtons[] = {
    {kMotionAnimate, 0, "▶", "播放目标对象的动画"},
    {kMotionStop, 1, "■", "停止目标对象动画"},
    {kMotionReverse, 7, "⇄", "反转目标运动方向"},
    {kMotionPause, 2, "❚❚", "暂停所用运动"},
};

// Engine control indexes of the controls.
enum MotionControlItem : int32_t {
  kItemFaster = 3,
  kItemSlower = 4,
  kItemSpeed = 5,
  kItemTarget = 6,
};

QString Utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

int32_t MotionCodeOfCommand(int32_t id) {
  switch (id) {
    case kMotionAnimate: return kMotionCodePlay;
    case kMotionStop: return kMotionCodeStop;
    case kMotionPause: return kMotionCodePause;
    case kMotionReverse: return kMotionCodeReverse;
    case kMotionSpin: return kMotionCodeFaster;
    case kMotionSpeed: return kMotionCodeSpeed;
    default: return kMotionCodePlay;
  }
}

QString MotionTargetCaption(int32_t state, const QString& typeName, const QString& typeAndLabel, bool single,
                            const std::function<bool(const QString&)>& fits) {
  if (state == kControlPressed) return kAllMotion;
  if (state == kControlDisabled) return kNoTarget;
  QString text = single && fits(kTargetPrefix + typeAndLabel) ? typeAndLabel : typeName;
  return fits(kTargetPrefix + text) ? kTargetPrefix + text : text;
}

// --- Creation --------------------------------------------------------------------------------------------

/*
** The target button (a pop-up button without items: a press sends 3196),
** Animate, Stop, Reverse and Pause, the label "速度: ", the speed field
** and the spin's two halves. Nothing is enabled until the engine says so.
*/
CMotionControlBar::CMotionControlBar(const QString& title, QWidget* parent) : QToolBar(title, parent) {
  setObjectName(QStringLiteral("motionControllerBar"));
  target_ = new CPopupMenuButton(this);
  SetControlId(target_, kMotionTarget);
  target_->setFixedSize(kTargetWidth, kTargetHeight);
  target_->setFocusPolicy(Qt::NoFocus);
  addWidget(target_);
  addSeparator();
  for (const MotionButton& b : kButtons) {
    if (b.command == kMotionReverse) addSeparator();
    QAction* a = addAction(Utf8(b.glyph));
    a->setData(b.command);
    a->setToolTip(Utf8(b.tip));
    a->setEnabled(false);
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, id = b.command] { OnCommand(id); });
  }
  addSeparator();
  label_ = new QLabel(QStringLiteral("速度: "), this);
  SetControlId(label_, kMotionSpeedLabel);
  addWidget(label_);
  speed_ = new SmartEdit(this, kSpeedCharacters, true);
  SetControlId(speed_, kMotionSpeed);
  speed_->setAlignment(Qt::AlignCenter);
  speed_->setFixedWidth(kTargetWidth - QFontMetrics(label_->font()).horizontalAdvance(label_->text()) - 2 - 13 - 3);
  speed_->installEventFilter(this);
  addWidget(speed_);
  faster_ = new QToolButton(this);
  faster_->setArrowType(Qt::UpArrow);
  faster_->setToolTip(QStringLiteral("增加或减少目标对象的速度"));
  slower_ = new QToolButton(this);
  slower_->setArrowType(Qt::DownArrow);
  slower_->setToolTip(faster_->toolTip());
  for (QToolButton* b : {faster_, slower_}) {
    SetControlId(b, kMotionSpin);
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    addWidget(b);
  }
  connect(faster_, &QToolButton::clicked, this, [this] {
    MotionBarCommand(kMotionCodeFaster);
    FocusMainWindow();
  });
  connect(slower_, &QToolButton::clicked, this, [this] {
    MotionBarCommand(kMotionCodeSlower);
    FocusMainWindow();
  });
  connect(target_, &CPopupMenuButton::commandIssued, this, [this](int32_t id) {
    if (id == kMotionTargetMenu) OnTargetMenu();
  });
  connect(speed_, &SmartEdit::fieldChanged, this, &CMotionControlBar::OnSpeedChanged);
  connect(speed_, &QLineEdit::returnPressed, this, &CMotionControlBar::OnSpeedDone);
  for (int32_t i = 0; i < kMotionBarControlCount; ++i) UpdateItem(i);
}

CMotionControlBar::~CMotionControlBar() {
  speed_->removeEventFilter(this);
  if (targets_) ListFree(&targets_);
}

QAction* CMotionControlBar::ActionOf(int32_t id) const {
  for (QAction* a : actions()) {
    if (a->data().toInt() == id) return a;
  }
  return nullptr;
}

/* The first showing pulls every item's state. */
void CMotionControlBar::showEvent(QShowEvent* event) {
  QToolBar::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  for (int32_t i = 0; i < kMotionBarControlCount; ++i) UpdateItem(i);
}

void CMotionControlBar::FocusMainWindow() {
  if (auto* main = static_cast<QWidget*>(winport::ShellMainWindow())) main->setFocus(Qt::OtherFocusReason);
  typing_ = false;
}

// --- The engine's items ----------------------------------------------------------------------------------

/*
** Buttons are enabled unless the state is 2 and checked at 1; controls
** enabled unless 2; the target button's caption and arrow drawn anew. Typing ends when the selection changed since it began;
** unless typing, the speed field shows the engine's speed text (empty when
** disabled). The focus in the speed field means typing.
*/
void CMotionControlBar::UpdateItem(int32_t index) {
  if (index < 0 || index >= kMotionBarControlCount) return;
  const int32_t s = MotionBarControl(index);
  for (const MotionButton& b : kButtons) {
    if (b.item != index) continue;
    if (QAction* a = ActionOf(b.command)) {
      a->setEnabled(s != kControlDisabled);
      a->setChecked(s == kControlPressed);
    }
  }
  Sketch* front = FrontPage();
  if (typing_ && front && front->selectionCounter != selectionCounter_) typing_ = false;
  switch (index) {
    case kItemFaster:
      faster_->setEnabled(s != kControlDisabled);
      break;
    case kItemSlower:
      slower_->setEnabled(s != kControlDisabled);
      break;
    case kItemSpeed:
      disabling_ = s == kControlDisabled;
      speed_->setEnabled(s != kControlDisabled);
      disabling_ = false;
      if (!typing_) {
        writing_ = true;
        speed_->setText(s == kControlDisabled ? QString() : Utf8(MotionBarSpeedText()));
        writing_ = false;
      }
      break;
    case kItemTarget:
      target_->setEnabled(s != kControlDisabled);
      break;
    default:
      break;
  }
  UpdateTargetCaption();  // the caption and the arrow follow the selection and what moves, as any item changes
  if (speed_->hasFocus()) typing_ = true;
}

/* The caption by the target item's state; the arrow grey while nothing moves. */
void CMotionControlBar::UpdateTargetCaption() {
  Sketch* front = FrontPage();
  ScopedCurrentPage current(front);
  const int32_t state = MotionBarControl(kItemTarget);
  QString typeName, typeAndLabel;
  bool single = false;
  if (state == kControlEnabled && front) {
    uint32_t count = 0;
    HandleList list = 0;
    if (SnapshotSelection(&count, &list, 0) && count > 0) {
      SketchObject* first = ObjectAt(list, 0);
      int32_t type = EffectiveObjectType(first);
      for (uint32_t i = 1; i < count; ++i) type = CommonAncestorType(type, EffectiveObjectType(ObjectAt(list, i)));
      char name[256] = {};
      TypeName(type, count > 1, 0, name, sizeof name);
      typeName = Utf8(name);
      single = count == 1;
      if (single) {
        char text[256] = {};
        GetTypeAndLabelText(first, 0, 0, text, sizeof text, true);
        typeAndLabel = Utf8(text);
      }
    }
    if (list) ListFree(&list);
  }
  const QFontMetrics metrics(target_->font());
  const int32_t room = target_->width() - kCaptionRoom;
  const QString caption = MotionTargetCaption(
      state, typeName, typeAndLabel, single, [&](const QString& t) { return metrics.horizontalAdvance(t) <= room; });
  if (target_->text() != caption) target_->setText(caption);
  bool any = false;
  if (state != kControlDisabled && front) {
    HandleList moving = 0;
    any = ListMotionTargets(&moving) && ListCount(moving) > 0;
    if (moving) ListFree(&moving);
  }
  target_->SetArrowActive(any);
}

// --- Commands --------------------------------------------------------------------------------------------

/*
** The pending refresh first; a command whose control is enabled (the
** button, or for the speed field and the spin the control itself) goes to
** the engine; the focus returns to the main window.
*/
void CMotionControlBar::OnCommand(int32_t id) {
  FlushCommandState();
  bool enabled = false;
  if (QAction* a = ActionOf(id)) {
    enabled = a->isEnabled();
  } else if (id == kMotionSpeed) {
    enabled = speed_->isEnabled();
  } else if (id == kMotionSpin) {
    enabled = faster_->isEnabled() || slower_->isEnabled();
  }
  if (enabled && id != kMotionTarget) {
    ScopedCurrentPage front(FrontPage());
    MotionBarCommand(MotionCodeOfCommand(id));
  }
  FocusMainWindow();
}

/* Hovering an entry shows its object highlighted (shown for the moment when hidden). */
void CMotionControlBar::Highlight(SketchObject* object) {
  if (hovered_) {
    hovered_->drawFlags &= static_cast<uint8_t>(~kDrawPicked);
    hovered_->hidden = hoveredHidden_;
    ShownObjectsChanged(nullptr);  // the drawing's lists of shown objects follow the write
    InvalidateObject(hovered_);
    hovered_ = nullptr;
  }
  if (object) {
    hoveredHidden_ = object->hidden;
    object->hidden = 0;
    ShownObjectsChanged(nullptr);
    object->drawFlags |= kDrawPicked;
    InvalidateObject(object);
    hovered_ = object;
  }
  RefreshView(1);
}

/*
** "设定目标:" greyed, a separator, then each moving object's type and
** label; the chosen one becomes the selection.
*/
void CMotionControlBar::OnTargetMenu() {
  FlushCommandState();
  if (!target_->isEnabled()) return;
  ScopedCurrentPage front(FrontPage());
  if (targets_) ListFree(&targets_);
  if (!ListMotionTargets(&targets_) || ListCount(targets_) == 0) {
    if (targets_) ListFree(&targets_);
    return;
  }
  QMenu menu(this);
  menu.addAction(QStringLiteral("设定目标:"))->setEnabled(false);
  menu.addSeparator();
  const uint32_t n = ListCount(targets_);
  for (uint32_t i = 0; i < n; ++i) {
    char text[256] = {};
    GetTypeAndLabelText(ObjectAt(targets_, static_cast<uint16_t>(i)), 0, 0, text, sizeof text, true);
    QAction* a = menu.addAction(Utf8(text).left(kTargetTextLimit));
    a->setData(static_cast<int>(kMotionFirstTarget + i));
  }
  connect(&menu, &QMenu::hovered, this, [this](QAction* a) {
    const int32_t i = a->data().toInt() - kMotionFirstTarget;
    Highlight(i >= 0 && i < static_cast<int32_t>(ListCount(targets_)) ? ObjectAt(targets_, static_cast<uint16_t>(i))
                                                                     : nullptr);
  });
  const QPoint buttonTopLeft = target_->mapToGlobal(QPoint(0, 0));
  const int x = std::max(buttonTopLeft.x(), QCursor::pos().x() - kMenuLeftLimit);
  QAction* chosen = RunPopupMenu(&menu, QPoint(x, buttonTopLeft.y()));
  Highlight(nullptr);
  const int32_t i = chosen ? chosen->data().toInt() - kMotionFirstTarget : -1;
  if (i >= 0 && i < static_cast<int32_t>(n)) {
    DeselectAll();
    SelectObject(ObjectAt(targets_, static_cast<uint16_t>(i)));
  }
  ListFree(&targets_);
}

// --- The speed field -------------------------------------------------------------------------------------

/* Each change that reads as a positive number is applied at once (for the selection when there is one). */
void CMotionControlBar::OnSpeedChanged() {
  if (writing_) return;
  ScopedCurrentPage front(FrontPage());
  double value = 0;
  speed_->blockSignals(true);
  const bool valid = speed_->GetValue(&value, nullptr);
  speed_->blockSignals(false);
  if (!valid || value <= 0) return;
  speed_->SetSelectAllOnClick(false);
  typing_ = true;
  if (FrontPage()) selectionCounter_ = FrontPage()->selectionCounter;
  SetMotionSpeed(value, SelectionCount() > 0, false);
}

/* Enter or leaving: a positive number is applied, anything else beeps and the engine's speed returns. */
void CMotionControlBar::OnSpeedDone() {
  ScopedCurrentPage front(FrontPage());
  typing_ = false;
  if (!writing_) {
    double value = 0;
    speed_->blockSignals(true);
    const bool valid = speed_->GetValue(&value, nullptr) && value > 0;
    speed_->blockSignals(false);
    if (valid) {
      SetMotionSpeed(value, SelectionCount() > 0, false);
      if (!disabling_) MarkCommandStateStale(kMotionBarStateGroup);
    } else {
      QApplication::beep();
      UpdateItem(kItemSpeed);
    }
  }
  if (!(QApplication::mouseButtons() & Qt::LeftButton)) FocusMainWindow();
}

/* The focus coming into the field: a range of speeds is selected whole by the next click; typing begins. */
bool CMotionControlBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == speed_) {
    if (event->type() == QEvent::FocusIn) {
      if (speed_->text().contains(QStringLiteral("..."))) speed_->SetSelectAllOnClick(true);
      typing_ = true;
      if (FrontPage()) selectionCounter_ = FrontPage()->selectionCounter;
    } else if (event->type() == QEvent::FocusOut && !disabling_ && speed_->isEnabled()) {
      OnSpeedDone();
    }
  }
  return QToolBar::eventFilter(watched, event);
}
