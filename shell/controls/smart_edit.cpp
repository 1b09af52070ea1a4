#include "shell/controls/smart_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <string>

#include "core/model/sketch.h"
#include "core/services/number_format.h"
#include "kinds/calc/calc_evaluate.h"
#include "platform/modal_qt.h"
#include "shell/controls/control_host.h"
#include "shell/controls/data_exchange.h"
#include "text/format/value_format.h"
#include "winport/resource_strings.h"
#include "winport/ui_dialogs_qt.h"

namespace {

// The characters of a number field after the decimal separator; the first
// place of the literal is the separator's.
constexpr char kNumberCharacters[] = " 01234567890.+-*/^()p";
constexpr int32_t kHelpHome = 1;  // help topic of a field outside a dialog with a topic

QPointer<SmartEdit> g_messageOwner;

QChar Separator() { return QChar::fromLatin1(NumberDecimalSeparator()); }

/* Whether the text is a plain number: digits, the separator, "p" and a leading "-". */
bool PlainNumberText(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    if (c.isDigit() || c == Separator() || c == QLatin1Char('p') || (i == 0 && c == QLatin1Char('-'))) continue;
    return false;
  }
  return true;
}

}  // namespace

SmartEdit::SmartEdit(QWidget* parent, const char* allowed, bool escapeLeaves)
    : QLineEdit(parent), escapeLeaves_(escapeLeaves) {
  if (allowed) {
    allowed_ = QString::fromUtf8(allowed);
  } else {
    allowed_ = QString::fromLatin1(kNumberCharacters);
    allowed_[0] = Separator();
  }
  connect(this, &QLineEdit::textEdited, this, &SmartEdit::OnTextEdited);
}

bool SmartEdit::AttachEdit(QLineEdit* control, const QFont* font) {
  if (!control) return false;
  QWidget* parent = control->parentWidget();
  setParent(parent);
  setObjectName(control->objectName());
  setGeometry(control->geometry());
  setText(control->text());
  setFont(font ? *font : control->font());
  if (parent && parent->layout()) delete parent->layout()->replaceWidget(control, this, Qt::FindChildrenRecursively);
  setVisible(control->isVisibleTo(parent));
  delete control;
  return true;
}

SmartEdit* SmartEdit::MessageOwner() { return g_messageOwner.data(); }

bool SmartEdit::IntegerOnly() const { return !allowed_.contains(Separator()); }

/*
** The whole text is read (a long paste is never cut); what is not allowed
** goes, with one beep, and the caret to the end. The dialog hears of every
** change once, never from inside its own notification.
*/
void SmartEdit::OnTextEdited(const QString& text) {
  edited_ = true;
  QString kept;
  kept.reserve(text.size());
  for (QChar c : text) {
    if (allowed_.contains(c)) kept.append(c);
  }
  if (kept.size() != text.size()) {
    winport::AlertBeep();
    setText(kept);
    setCursorPosition(static_cast<int>(kept.size()));
  }
  if (notifying_) return;
  notifying_ = true;
  if (ControlHost* host = HostOf(this)) host->OnFieldsChanged();
  emit fieldChanged();
  notifying_ = false;
}

void SmartEdit::SetValue(double value) {
  value_ = value;
  edited_ = false;
  char buffer[64];
  FormatNumberPiFraction(buffer, sizeof buffer, value, true);
  QString text = QString::fromUtf8(buffer);
  if (IntegerOnly()) {
    qsizetype at = text.indexOf(Separator());
    if (at >= 0) text.truncate(at);
    if (text.isEmpty()) text = QStringLiteral("0");
  }
  setText(text);
}

bool SmartEdit::GetFloat(float* out, DataExchange* exchange) {
  double value = 0;
  bool valid = GetValue(&value, exchange);
  *out = static_cast<float>(value);
  return valid;
}

bool SmartEdit::GetValue(double* out, DataExchange* exchange) {
  *out = value_;
  if (!edited_) return true;
  const std::string typed = text().toStdString();
  double value = 0;
  bool valid;
  {
    // The evaluation reads the current page's settings: the front page's when none is current.
    ScopedCurrentPage page(CurrentPage() ? CurrentPage() : FrontPage());
    valid = EvaluateTypedNumber(typed, &value);
  }
  if (valid) {
    *out = value;
    return true;
  }
  ControlHost* host = HostOf(this);
  if (!exchange || notifying_ || (host && host->LeavingDialog())) return false;
  exchange->PrepareControl(this);
  g_messageOwner = this;
  int32_t topic = host && host->HostHelpTopic() ? host->HostHelpTopic() : kHelpHome;
  winport::RunMessageDialog(winport::ResourceString(winport::kStringValueNeeded),
                            winport::ResourceString(winport::kStringValidExpression), winport::kMessageOk, topic,
                            false);
  if (typed.empty()) {
    SetValue(value_);
    selectAll();
  }
  exchange->Fail();
  return false;
}

/*
** Enter after an expression shows the computed value and stays here; a
** second Enter (or one after a plain number) goes on to the dialog. "." is
** typed as the decimal separator.
*/
void SmartEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Escape && escapeLeaves_) {
    if (QWidget* main = DialogOwner()) {
      main->activateWindow();
      main->setFocus(Qt::OtherFocusReason);
    }
    event->accept();
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    const QString before = text();
    double value = 0;
    if (GetValue(&value, nullptr)) {
      SetValue(value);
      if (text() != before && !PlainNumberText(before)) {
        event->accept();
        return;
      }
    }
  } else if (event->text() == QLatin1String(".") && Separator() != QLatin1Char('.')) {
    QKeyEvent separator(event->type(), event->key(), event->modifiers(), QString(Separator()));
    QLineEdit::keyPressEvent(&separator);
    return;
  }
  QLineEdit::keyPressEvent(event);
  if (selectAllOnClick_ && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
    PostSelectAll();
  }
}

void SmartEdit::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  if (selectAllOnClick_ && event->button() == Qt::LeftButton) PostSelectAll();
}

void SmartEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (selectAllOnClick_ && event->button() == Qt::LeftButton) PostSelectAll();
}

void SmartEdit::PostSelectAll() {
  QTimer::singleShot(0, this, &QLineEdit::selectAll);  // the caret at the end, in view
}

void SmartEdit::focusInEvent(QFocusEvent* event) {
  if (g_messageOwner == this) g_messageOwner = nullptr;
  QLineEdit::focusInEvent(event);
}

/*
** The focus leaving checks the entry, once the event that moved the focus
** has been seen: a press on Cancel or Help has set the dialog's leaving flag
** by then. The focus leaving for the entry's own message, for a pop-up or
** for another program checks nothing.
*/
void SmartEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (g_messageOwner) {
    g_messageOwner = nullptr;
    return;
  }
  Qt::FocusReason reason = event->reason();
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
  QTimer::singleShot(0, this, &SmartEdit::ValidateOnLeaving);
}

void SmartEdit::ValidateOnLeaving() {
  if (!isVisible() || hasFocus() || g_messageOwner) return;
  ControlHost* host = HostOf(this);
  if (host && host->LeavingDialog()) return;
  DataExchange exchange(window(), true);
  float value = 0;
  GetFloat(&value, &exchange);
}
