/*
 * Turns mouse input into requests to move a row, without reordering the rows itself. A left press
 * records the row and the point, a move past the drag distance calls BeginDrag, later moves go to
 * Dragging, and the release goes to Dropped, which emits rowMoved for the receiver to act on.
 * RowAt is the hit test shared by the mark, the cursor and the drop, and insertRow_ is the state
 * paintEvent draws from.
 */
#include "shell/options/doc_opt_list_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kMarkHeight = 4;

}  // namespace

CDocOptListBox::CDocOptListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  // Without tracking, moves arrive only while a button is down and the hover cursor would not
  // change.
  setMouseTracking(true);
}

int CDocOptListBox::RowAt(const QPoint& point) const {
  const QModelIndex index = indexAt(point);
  if (index.isValid()) return index.row();
  if (count() == 0) return -1;
  const QRect last = visualItemRect(item(count() - 1));
  // With a last row 20 pixels high whose bottom() is 59, a y of 60 to 79 gives count() and 80
  // gives -1.
  if (point.y() >= last.bottom() && point.y() <= last.bottom() + last.height()) return count();
  return -1;
}

void CDocOptListBox::BeginDrag(int row) {
  pressedRow_ = row;
  dragging_ = true;
  viewport()->setCursor(Qt::SizeVerCursor);
}

void CDocOptListBox::CancelDrag() {
  dragging_ = false;
  DrawInsert(-1);
  viewport()->unsetCursor();
}

void CDocOptListBox::Dragging(const QPoint& point) {
  const int row = RowAt(point);
  DrawInsert(row);
  UpdateCursor(point);
  if (row >= 0 && row < count()) scrollToItem(item(row));
}

void CDocOptListBox::Dropped(const QPoint& point) {
  const int source = pressedRow_;
  dragging_ = false;
  DrawInsert(-1);
  UpdateCursor(point);
  const int target = RowAt(point);
  if (source < 0 || target < 0 || source == target || target == source + 1) return;
  // The target counts rows with the dragged one still in place. Dragging row 1 to the top edge of
  // row 3 emits (1, 2), since taking row 1 out shifts the later rows up by one.
  emit rowMoved(source, target > source ? target - 1 : target);
}

void CDocOptListBox::DrawInsert(int row) {
  if (row == insertRow_) return;
  insertRow_ = row;
  viewport()->update();
}

/*
** While dragging: the no-drop cursor over no row, the north-south sizing
** cursor over one; otherwise the arrow over no row and the hand over a row
** that can be dragged.
*/
void CDocOptListBox::UpdateCursor(const QPoint& point) {
  const bool overRow = RowAt(point) >= 0;
  if (dragging_) {
    viewport()->setCursor(overRow ? Qt::SizeVerCursor : Qt::ForbiddenCursor);
  } else {
    viewport()->setCursor(overRow ? Qt::OpenHandCursor : Qt::ArrowCursor);
  }
}

void CDocOptListBox::mousePressEvent(QMouseEvent* event) {
  QListWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  pressedRow_ = index.isValid() ? index.row() : -1;
  pressedAt_ = event->position().toPoint();
}

void CDocOptListBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (dragging_) {
    Dragging(at);
    return;
  }
  if ((event->buttons() & Qt::LeftButton) && pressedRow_ >= 0 &&
      (at - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
    BeginDrag(pressedRow_);
    Dragging(at);
    return;
  }
  UpdateCursor(at);
  // With the left button held short of the drag distance the base class is not told, as it would
  // move the selection along with the pointer.
  if (!(event->buttons() & Qt::LeftButton)) QListWidget::mouseMoveEvent(event);
}

void CDocOptListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_ && event->button() == Qt::LeftButton) {
    Dropped(event->position().toPoint());
    // Cleared only now, because Dropped reads it as the source row.
    pressedRow_ = -1;
    return;
  }
  pressedRow_ = -1;
  QListWidget::mouseReleaseEvent(event);
}

void CDocOptListBox::keyPressEvent(QKeyEvent* event) {
  if (dragging_ && event->key() == Qt::Key_Escape) {
    CancelDrag();
    // Accepted so that Escape ends the drag and does not travel on to close the dialog.
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

bool CDocOptListBox::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave && !dragging_) viewport()->unsetCursor();
  return QListWidget::viewportEvent(event);
}

/* The rows, then the mark: a band across the list centred on the top edge of its row (the bottom edge of the last row after it). */
void CDocOptListBox::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  if (insertRow_ < 0 || count() == 0) return;
  const bool after = insertRow_ >= count();
  const QRect row = visualItemRect(item(after ? count() - 1 : insertRow_));
  // QRect::bottom() is the last pixel inside the row, hence the 1 added to reach the edge below
  // it.
  const int edge = after ? row.bottom() + 1 : row.top();
  QPainter painter(viewport());
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(QRect(0, edge - kMarkHeight / 2, viewport()->width(), kMarkHeight),
                   QBrush(Qt::white, Qt::Dense4Pattern));
}
