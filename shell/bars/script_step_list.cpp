#include "shell/bars/script_step_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <vector>

#include "core/model/motion_state.h"
#include "core/model/sketch.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/tool_use/script_rows.h"
#include "shell/bars/script_view_bar.h"

namespace {

constexpr int32_t kDragX = 10;         // while a given is dragged only the vertical position counts
constexpr int32_t kInsertBand = 4;     // the insert mark's height, centred on the row edge
const QColor kInsertColour(128, 128, 128, 160);

// The rows are measured and drawn by the bar.
class ScriptRowDelegate : public QStyledItemDelegate {
 public:
  explicit ScriptRowDelegate(CScriptViewBar* bar, QObject* parent) : QStyledItemDelegate(parent), bar_(bar) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return bar_->MeasureRow(index.row());
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    bar_->DrawRow(painter, option.rect, index.row());
  }

 private:
  CScriptViewBar* bar_;
};

/* A 32-pixel cursor drawn from a few lines (the program's cursor resources). */
QCursor DrawnCursor(bool reorder) {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::white, 3));
  auto arrows = [&p] {
    p.drawLine(16, 4, 16, 28);
    p.drawLine(11, 9, 16, 4);
    p.drawLine(21, 9, 16, 4);
    p.drawLine(11, 23, 16, 28);
    p.drawLine(21, 23, 16, 28);
  };
  auto eye = [&p] {
    p.drawEllipse(QPoint(16, 16), 9, 5);
    p.drawEllipse(QPoint(16, 16), 2, 2);
  };
  if (reorder) arrows(); else eye();
  p.setPen(QPen(Qt::black, 1));
  if (reorder) arrows(); else eye();
  return QCursor(picture, 16, 16);
}

}  // namespace

QCursor ScriptListCursorOf(ScriptListCursor id) { return DrawnCursor(id == kCursorReorderGiven); }

CScriptStepListBox::CScriptStepListBox(CScriptViewBar* bar, QWidget* parent) : QListWidget(parent), bar_(bar) {
  setItemDelegate(new ScriptRowDelegate(bar, this));
  setSelectionMode(QAbstractItemView::NoSelection);
  setUniformItemSizes(false);
  setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setFocusPolicy(Qt::NoFocus);
}

// --- Rows and scrolling -------------------------------------------------------------------------------

/* The item under a point; a dragged given's point is moved to x = 10 first. */
int32_t CScriptStepListBox::ItemFromPoint(QPoint point, bool autoScroll) {
  if (draggingGiven_) point.setX(kDragX);
  if (autoScroll && count() > 0) {
    if (point.y() < 0 && TopRow() > 1) SetTopRow(TopRow() - 1);
    if (point.y() >= viewport()->height() && TopRow() < count()) SetTopRow(TopRow() + 1);
  }
  QListWidgetItem* item = itemAt(point);
  return item ? row(item) : -1;
}

int32_t CScriptStepListBox::TopRow() const {
  QListWidgetItem* item = itemAt(QPoint(kDragX, 0));
  return item ? row(item) + 1 : 1;
}

void CScriptStepListBox::SetTopRow(int32_t topRow) {
  if (topRow < 1 || topRow > count()) return;
  scrollToItem(item(topRow - 1), QAbstractItemView::PositionAtTop);
}

/* The rows' heights and the list's client height go to ScrollTopForStep. */
void CScriptStepListBox::ScrollToStep(int32_t n) {
  std::vector<int32_t> heights(static_cast<size_t>(count()));
  for (int32_t k = 0; k < count(); ++k) heights[static_cast<size_t>(k)] = sizeHintForRow(k);
  const bool constructing = (g_runningModes & kModeConstruction) != 0;
  const int32_t top = ScrollTopForStep(n, TopRow(), viewport()->height(), heights, constructing);
  if (top != TopRow()) SetTopRow(top);
}

ScriptRowRole CScriptStepListBox::RoleOf(int32_t r) const {
  ScopedCurrentPage front(FrontPage());
  bool reorderable = false;
  SketchObject* object = ScriptRowCanReorder(r + 1, &reorderable);
  return ScriptRowRole{object != nullptr, object != nullptr && reorderable};
}

int32_t CScriptStepListBox::TargetFor(QPoint point, bool* down) {
  const int32_t under = ItemFromPoint(point, false);
  return ScriptDropTarget(under, point.y() >= 0, count(), source_, [this](int32_t r) { return RoleOf(r); }, down);
}

// --- Dragging givens ----------------------------------------------------------------------------------

/*
** The row under the press: its matched object is highlighted in the
** sketch; a reorderable given starts the drag; another row whose object
** the engine highlighted is tracked until the release.
*/
bool CScriptStepListBox::BeginDrag(QPoint point) {
  source_ = ItemFromPoint(point, false);
  if (source_ < 0) return false;
  ScopedCurrentPage front(FrontPage());
  bool reorderable = false;
  SketchObject* object = ScriptRowCanReorder(source_ + 1, &reorderable);
  if (!object) return false;
  const bool highlighted = HighlightMatchedObject(object);
  if (reorderable) {
    draggingGiven_ = true;
    bar_->MarkRow(source_ + 1, true);
    viewport()->setCursor(Qt::SizeVerCursor);
  } else if (!highlighted) {
    return false;
  }
  tracking_ = true;
  return true;
}

void CScriptStepListBox::Dragging(QPoint point) {
  if (!draggingGiven_) return;
  int32_t target = -1;
  const bool allowed = DropAllowed(point, &target, nullptr);
  DrawInsert(allowed ? target : -1);
  viewport()->setCursor(allowed ? QCursor(Qt::SizeVerCursor) : QCursor(Qt::ForbiddenCursor));
}

/*
** Whether a given dragged to the point may be dropped there, with the
** target: there must be a target, the target row or the row above it must
** be a given that may be dragged, and the row under the pointer must not be
** a row whose object is no such given (a step): the stop cursor shows
** there, and a drop there moves nothing.
*/
bool CScriptStepListBox::DropAllowed(QPoint point, int32_t* target, bool* down) {
  const int32_t under = ItemFromPoint(point, false);
  *target = TargetFor(point, down);
  if (*target < 0) return false;
  if (under >= 0) {
    const ScriptRowRole role = RoleOf(under);
    if (role.hasObject && !role.reorderable) return false;
  }
  return RoleOf(*target).reorderable || (*target > 0 && RoleOf(*target - 1).reorderable);
}

/*
** The given moves once per counted move towards the object of the nearest
** row at or above the target that has one; the row count the engine
** reports is followed, once more after a crossing.
*/
void CScriptStepListBox::Dropped(QPoint point) {
  {
    ScopedCurrentPage front(FrontPage());
    HighlightMatchedObject(nullptr);
  }
  tracking_ = false;
  if (!draggingGiven_) return;
  DrawInsert(-1);
  bar_->MarkRow(source_ + 1, false);
  bool down = false;
  int32_t target = -1;
  const bool allowed = DropAllowed(point, &target, &down);
  draggingGiven_ = false;
  viewport()->unsetCursor();
  if (!allowed || target == source_) return;
  bool crossing = false;
  const int32_t moves = CountGivenMoves(source_, target, down, [this](int32_t r) { return RoleOf(r); }, &crossing);
  ScopedCurrentPage front(FrontPage());
  bool reorderable = false;
  SketchObject* dragged = ScriptRowCanReorder(source_ + 1, &reorderable);
  SketchObject* towards = nullptr;
  for (int32_t r = target; r >= 0 && !towards; --r) towards = ScriptRowCanReorder(r + 1, &reorderable);
  bool changed = false;
  for (int32_t i = 0; i < moves; ++i) {
    int32_t rows = bar_->StepCount();
    if (MoveGivenInScript(dragged, towards, &rows)) changed = true;
    if (rows != bar_->StepCount()) bar_->SetStepCount(rows);
  }
  if (crossing) bar_->SetStepCount(bar_->StepCount());
  viewport()->update();
  if (changed) MarkToolDocumentChanged();
}

void CScriptStepListBox::CancelDrag() {
  if (draggingGiven_) bar_->MarkRow(source_ + 1, false);
  draggingGiven_ = false;
  tracking_ = false;
  DrawInsert(-1);
  viewport()->unsetCursor();
  ScopedCurrentPage front(FrontPage());
  HighlightMatchedObject(nullptr);
}

void CScriptStepListBox::DrawInsert(int32_t index) {
  if (index == insertIndex_) return;
  insertIndex_ = index;
  viewport()->update();
}

QCursor CScriptStepListBox::CursorAt(QPoint point) {
  const int32_t under = ItemFromPoint(point, false);
  if (draggingGiven_) {
    int32_t target = -1;
    return DropAllowed(point, &target, nullptr) ? QCursor(Qt::SizeVerCursor) : QCursor(Qt::ForbiddenCursor);
  }
  if (under < 0) return QCursor(Qt::ArrowCursor);
  const ScriptRowRole role = RoleOf(under);
  if (role.reorderable) return ScriptListCursorOf(kCursorReorderGiven);
  if (role.hasObject) return ScriptListCursorOf(kCursorShowMatched);
  return QCursor(Qt::ArrowCursor);
}

// --- Events -------------------------------------------------------------------------------------------

void CScriptStepListBox::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    const int32_t under = ItemFromPoint(at, false);
    if (under >= 0) bar_->RowContextMenu(under, event->globalPosition().toPoint());
    return;
  }
  if (event->button() == Qt::LeftButton && BeginDrag(at)) return;
  QListWidget::mousePressEvent(event);
}

void CScriptStepListBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (draggingGiven_) {
    ItemFromPoint(at, true);
    Dragging(at);
    return;
  }
  if (!tracking_ && count() > 0) viewport()->setCursor(CursorAt(at));
  QListWidget::mouseMoveEvent(event);
}

void CScriptStepListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (tracking_ && event->button() == Qt::LeftButton) {
    Dropped(event->position().toPoint());
    return;
  }
  QListWidget::mouseReleaseEvent(event);
}

void CScriptStepListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  const int32_t under = ItemFromPoint(event->position().toPoint(), false);
  if (under < 0) return;
  ScopedCurrentPage front(FrontPage());
  bool reorderable = false;
  if (SketchObject* object = ScriptRowCanReorder(under + 1, &reorderable)) OpenScriptObjectProperties(object);
}

/* Escape while a given is dragged cancels the drag. */
void CScriptStepListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && tracking_) {
    CancelDrag();
    return;
  }
  QListWidget::keyPressEvent(event);
}

/* The rows, then the insert mark: a 4-pixel band on the top edge of the row at the index (past the end: the last row's bottom). */
void CScriptStepListBox::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  if (insertIndex_ < 0 || count() == 0) return;
  QRect edge = insertIndex_ < count() ? visualItemRect(item(insertIndex_)) : visualItemRect(item(count() - 1));
  const int32_t y = insertIndex_ < count() ? edge.top() : edge.bottom() + 1;
  QPainter p(viewport());
  p.fillRect(QRect(0, y - kInsertBand / 2, viewport()->width(), kInsertBand), kInsertColour);
}

/* The horizontal extent follows the widest row measured. */
void CScriptStepListBox::resizeEvent(QResizeEvent* event) {
  QListWidget::resizeEvent(event);
  doItemsLayout();
}
