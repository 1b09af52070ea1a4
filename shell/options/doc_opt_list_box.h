// CDocOptListBox: the list of Document Options, whose rows the user drags
// to a new place. While a row is dragged an insertion mark (a band 4
// pixels high across the list) shows where it would go: on the top edge of
// the row under the pointer, or on the bottom edge of the last row for the
// position after it (a point below the last row but within one row height
// of it). Dropping a row on itself or on the row right after it changes
// nothing; any other drop asks the dialog to move it.
#pragma once

#include <QListWidget>
#include <cstdint>

class CDocOptListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit CDocOptListBox(QWidget* parent = nullptr);

  /* The row under a point of the viewport: count() for the position after the last row, -1 over none. */
  int RowAt(const QPoint& point) const;
  /* The mark's row (-1 none) and whether a row is being dragged. */
  int InsertRow() const { return insertRow_; }
  bool IsDragging() const { return dragging_; }

  void BeginDrag(int row);
  void CancelDrag();
  /* The pointer moved while dragging: the mark follows it and the cursor shows whether a drop is possible. */
  void Dragging(const QPoint& point);
  /* The drop: a move from the dragged row to the row under the point (less one moving down), unless it changes nothing. */
  void Dropped(const QPoint& point);
  /* The mark moves to a row (-1: no mark). */
  void DrawInsert(int row);

 signals:
  /* A row is to move from one index to another (those between shifting). */
  void rowMoved(int from, int to);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void UpdateCursor(const QPoint& point);

  int insertRow_ = -1;
  bool dragging_ = false;
  int pressedRow_ = -1;
  QPoint pressedAt_;
};
