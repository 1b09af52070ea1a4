// CScriptStepListBox: the Script View's list of script rows (control 1293).
// It holds one empty item per row; the bar measures and draws each row from
// the engine's description of it. The list scrolls a step into view, shows
// a row's matched object while the button is held on it, drags givens to
// another place (the target and the number of moves by the rules of
// script_list_rules.h, an insert mark between the rows, the stop cursor
// where a given cannot go), opens a row's properties on a double click and
// its context menu on a right press.
#pragma once

#include <QListWidget>
#include <cstdint>

#include "shell/bars/script_list_rules.h"

class CScriptViewBar;

// The list's pointer shapes, resources 187 and 162 of the program.
enum ScriptListCursor : int32_t {
  kCursorReorderGiven = 187,  // over a given that may be dragged
  kCursorShowMatched = 162,   // over another row with an object
};

class CScriptStepListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit CScriptStepListBox(CScriptViewBar* bar, QWidget* parent = nullptr);

  /* The item under a client point (while a given is dragged only its height counts); -1 for none. */
  int32_t ItemFromPoint(QPoint point, bool autoScroll);

  /* Scrolls row n (1-based) into view (ScrollTopForStep). */
  void ScrollToStep(int32_t n);
  /* The top row (1-based). */
  int32_t TopRow() const;
  void SetTopRow(int32_t row);

  /* What row (0-based) is for dragging, asked of the engine with the front page current. */
  ScriptRowRole RoleOf(int32_t row) const;

  // The drag operations.
  bool BeginDrag(QPoint point);
  void Dragging(QPoint point);
  void Dropped(QPoint point);
  void CancelDrag();
  /* The insert mark at a new index (-1 none). */
  void DrawInsert(int32_t index);

  bool DraggingGiven() const { return draggingGiven_; }
  int32_t DragSource() const { return source_; }
  int32_t InsertIndex() const { return insertIndex_; }
  /* The shape the list shows at a client point now. */
  QCursor CursorAt(QPoint point);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  /* The target index (before which the given goes) for a point; -1 for none. */
  int32_t TargetFor(QPoint point, bool* down);
  /* Whether a dragged given may be dropped at the point; *target (and *down) as TargetFor. */
  bool DropAllowed(QPoint point, int32_t* target, bool* down);

  CScriptViewBar* bar_;
  bool draggingGiven_ = false;
  bool tracking_ = false;  // the button is held on a row (a given dragged, or a step's object shown)
  int32_t source_ = -1;
  int32_t insertIndex_ = -1;
};

/* The pointer shape of a list cursor resource. */
QCursor ScriptListCursorOf(ScriptListCursor id);
