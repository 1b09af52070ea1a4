/*
 * Turns a left click, the Alt shortcut and a key release into the same call, Press, which runs the
 * menu to its end and emits at most one command. AttachButton moves a ready-made button's identity
 * and layout place to this one before deleting it. Painting is handed to the shared face and arrow
 * functions, with the focus, enabled state and arrow flag as input.
 */
#include "shell/controls/popup_menu_button.h"

#include <QAction>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/control_host.h"
#include "shell/controls/popup_button_face.h"

namespace {

constexpr int kCaptionCharacters = 80;  // of the caption heading the menu

// Sets the pop-up-open flag for a scope.
struct PopupOpenScope {
  PopupOpenScope() { SetPopupOpen(true); }
  ~PopupOpenScope() { SetPopupOpen(false); }
};

}  // namespace

CPopupMenuButton::CPopupMenuButton(QWidget* parent) : QPushButton(parent) {}

bool CPopupMenuButton::AttachButton(QPushButton* control) {
  if (!control) return false;
  QWidget* parent = control->parentWidget();
  setParent(parent);
  setObjectName(control->objectName());
  setText(control->text());
  setGeometry(control->geometry());
  setEnabled(control->isEnabled());
  // replaceWidget hands back the old layout item, which the caller owns, hence the delete; the
  // item is null when the layout does not hold the control.
  if (parent && parent->layout()) delete parent->layout()->replaceWidget(control, this, Qt::FindChildrenRecursively);
  // setParent hides a widget, so visibility is set again; isVisibleTo answers for the control even
  // while the parent itself is not yet shown.
  setVisible(control->isVisibleTo(parent));
  delete control;
  return true;
}

void CPopupMenuButton::SetArrowActive(bool active) {
  arrowActive_ = active;
  update();
}

int CPopupMenuButton::Mnemonic() const {
  const QString caption = text();
  qsizetype at = caption.indexOf(QLatin1Char('&'));
  if (at < 0 || at + 1 >= caption.size()) return 0;
  return caption[at + 1].toUpper().unicode();
}

/*
** The menu is headed by the caption (greyed, id 0) and a separator; a "-"
** entry is a separator that uses up its number. The choice goes out as its
** command; no choice sends nothing.
*/
void CPopupMenuButton::Press() {
  // Declared ahead of the empty check so that both ways out clear the flag, after directly
  // connected slots have run.
  PopupOpenScope open;
  if (items_.isEmpty()) {
    emit commandIssued((ControlId(this) + kPopupButtonCommandOffset) & 0xFFFF);
    return;
  }
  QMenu menu(this);
  QAction* heading = menu.addAction(text().left(kCaptionCharacters));
  heading->setEnabled(false);
  heading->setData(0);
  menu.addSeparator();
  for (qsizetype k = 0; k < items_.size(); ++k) {
    if (items_[k] == QLatin1String("-")) {
      menu.addSeparator();
      continue;
    }
    QAction* entry = menu.addAction(items_[k]);
    // With first command 100, the entries A, -, B give A 100 and B 102.
    entry->setData(firstCommand_ + static_cast<int32_t>(k));
  }
  QAction* chosen = RunPopupMenu(&menu, mapToGlobal(rect().topLeft()));
  // Data 0 sends nothing, so with a first command of 0 the first entry has no effect.
  if (chosen && chosen->data().toInt() != 0) emit commandIssued(chosen->data().toInt());
}

bool CPopupMenuButton::event(QEvent* event) {
  if (event->type() == QEvent::Shortcut) {  // Alt and the mnemonic
    Press();
    return true;
  }
  return QPushButton::event(event);
}

void CPopupMenuButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QPushButton::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  Press();
  event->accept();
}

void CPopupMenuButton::keyReleaseEvent(QKeyEvent* event) {
  int mnemonic = Mnemonic();
  // Qt's key codes for Latin letters and digits equal their upper-case characters, so the two
  // compare directly; skipping auto-repeat keeps a held key from pressing repeatedly.
  if (mnemonic && !event->isAutoRepeat() && event->key() == mnemonic && hasFocus()) {
    Press();
    event->accept();
    return;
  }
  QPushButton::keyReleaseEvent(event);
}

void CPopupMenuButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawPopupButtonFace(&painter, palette(), rect(), hasFocus(), isEnabled(), text());
  DrawPopupArrow(&painter, palette(), rect(), isEnabled(), arrowActive_);
}
