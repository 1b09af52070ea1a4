/*
 * Turns the cursor's screen position into a 16-bit point in the coordinates of the control or
 * sketch view it refers to. The calculator's expression control in the active window wins
 * outright, wherever the cursor is; otherwise a visible view under the cursor is preferred to the
 * document's active one.
 */
#include "winport/value_drop_point.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

#include "core/model/sketch.h"
#include "platform/control_ids_qt.h"
#include "platform/input_state.h"
#include "winport/view_registry.h"

namespace winport {

namespace {

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

/* Whether the screen point lies on the view's window. */
bool UnderCursor(SketchViewHost* view, QPoint global) {
  auto* widget = static_cast<QWidget*>(view->Window());
  return widget && widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(global));
}

}  // namespace

void GetValueDropPoint(int16_t* x, int16_t* y) {
  *x = *y = 0;
  const PointerScreenPos cursor = CursorPosition();
  const QPoint global(cursor.x, cursor.y);
  if (QWidget* active = QApplication::activeWindow()) {
    if (QWidget* expression = FindControl<QWidget>(active, kCalculatorExpressionControl)) {
      QPoint client = expression->mapFromGlobal(global);
      *x = Clamp16(client.x());
      *y = Clamp16(client.y());
      return;
    }
  }
  Sketch* page = CurrentPage();
  if (!page || !page->document) return;
  SketchViewHost* chosen = nullptr;
  ForEachSketchView(page->document, [&](SketchViewHost* view) {
    // The first view reported under the cursor is kept, so overlapping views resolve by the order
    // of the walk.
    if (!chosen && UnderCursor(view, global)) chosen = view;
  });
  if (!chosen) chosen = ActiveSketchView(page->document);
  Point16 point{};
  if (chosen && chosen->SketchPointAtScreen(cursor.x, cursor.y, &point)) {
    *x = point.x;
    *y = point.y;
  }
}

}  // namespace winport
