// The sketch view's text input: input methods are enabled while a text
// editor is open on the view's page. Committed text goes to the engine's
// typed-text entry as one string (one edit, one undo run); a commit's
// replacement range first selects the characters around the caret it
// names. The pre-edit string is the window's alone: drawn underlined at the
// caret over the shown image and never put in the text. The candidate
// window is placed by the caret's line (ImCursorRectangle), brought up to
// date after every event that can move the caret.
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPainter>
#include <algorithm>

#include "core/model/sketch.h"
#include "platform/dc_text_port.h"
#include "platform/surface_widget.h"
#include "shell/views/dvl_view.h"
#include "shell/views/idle_step.h"
#include "text/editor/markup_editor.h"
#include "winport/engine_entries.h"

MarkupEditor* CDVLView::OpenEditor() const {
  Sketch* page = GetViewPage();
  return page ? page->activeEditor : nullptr;
}

bool CDVLView::CaretRect(QRect* rect) const {
  MarkupEditor* editor = OpenEditor();
  if (!editor) return false;
  const int32_t top = std::min(editor->caretTop.y, editor->caretBottom.y);
  const int32_t bottom = std::max(editor->caretTop.y, editor->caretBottom.y);
  const int32_t x = std::min(editor->caretTop.x, editor->caretBottom.x);
  const Rect16 line{static_cast<int16_t>(x), static_cast<int16_t>(top), static_cast<int16_t>(x + 1),
                    static_cast<int16_t>(bottom)};
  const DcRect client = SketchRectToClient(line);
  const QPoint origin = viewport()->geometry().topLeft();
  *rect = QRect(client.left + origin.x(), client.top + origin.y(), std::max(1, client.right - client.left),
                std::max(1, client.bottom - client.top));
  return true;
}

void CDVLView::SyncInputMethod() {
  const bool editing = OpenEditor() != nullptr;
  if (testAttribute(Qt::WA_InputMethodEnabled) != editing) {
    setAttribute(Qt::WA_InputMethodEnabled, editing);
    if (!editing) preedit_.clear();
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
  }
  if (editing && hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

QVariant CDVLView::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled: return OpenEditor() != nullptr;
    case Qt::ImCursorRectangle: {
      QRect r;
      return CaretRect(&r) ? QVariant(r) : QVariant(QRect());
    }
    case Qt::ImHints: return static_cast<int>(Qt::ImhNone);
    default: return QAbstractScrollArea::inputMethodQuery(query);
  }
}

void CDVLView::inputMethodEvent(QInputMethodEvent* event) {
  MarkupEditor* editor = OpenEditor();
  if (!editor) {
    preedit_.clear();
    event->ignore();
    return;
  }
  const QString commit = event->commitString();
  if (event->replacementLength() > 0 && editor->selectionStart == editor->selectionEnd) {
    const int32_t at = editor->selectionStart + event->replacementStart();
    ScopedCurrentPage current(GetViewPage());
    SetEditorSelection(editor, at, at + event->replacementLength());
  }
  if (!commit.isEmpty()) {
    const QByteArray utf8 = commit.toUtf8();
    ScopedCurrentPage current(GetViewPage());
    entries::SketchTypedText(utf8.constData(), static_cast<int32_t>(utf8.size()));
  }
  const QString before = preedit_;
  preedit_ = event->preeditString();
  if (!commit.isEmpty() || before != preedit_) {
    EngineIdleStep(0);
    viewport()->update();
  }
  SyncInputMethod();
  event->accept();
}

/* The pre-edit string at the caret, on a white ground and underlined, over the image already shown. */
void CDVLView::DrawPreedit() {
  QRect caret;
  if (!CaretRect(&caret)) return;
  const QPoint origin = viewport()->geometry().topLeft();
  caret.translate(-origin);
  QPainter p(&static_cast<SurfaceWidget*>(viewport())->Surface().Image());
  QFont font(QString::fromLatin1(kDefaultTextFace));
  font.setPixelSize(std::max(8, caret.height() * 3 / 4));
  font.setUnderline(true);
  p.setFont(font);
  const QRect box(caret.left() + 1, caret.top(), p.fontMetrics().horizontalAdvance(preedit_) + 2, caret.height());
  p.fillRect(box, Qt::white);
  p.setPen(Qt::black);
  p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, preedit_);
  sync_.Mark({box.left(), box.top(), box.right() + 1, box.bottom() + 1});  // drawn over the surface only
}
