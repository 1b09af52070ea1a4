/*
 * Runs the engine's dialogs and message boxes modally and turns their results into the engine's
 * answers. Dialogs come from factories registered at run time, apart from the New Tool dialog,
 * which is built here; each one is run and deleted by RunOnce. Without a usable factory,
 * RunModalDialog and RunCalculator answer as if cancelled, while RunMessageDialog falls back to
 * the platform's plain box. The factory slots are plain globals without a lock.
 */
#include "winport/ui_dialogs_qt.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cstring>
#include <iterator>
#include <string>

#include "core/base/utf8_text.h"
#include "core/services/field_record.h"
#include "platform/message_box.h"
#include "platform/modal_qt.h"
#include "winport/idle_update.h"

namespace winport {

namespace {

// What each dialog kind is.
//   kind  shown  its help topic given
constexpr struct {
  // The table is indexed by kind and this field is not read, so the rows must stay in kind order;
  // the assertion below checks only their number.
  int32_t kind;
  bool shown;
  bool takesTopic;
} kDialogKinds[] = {
    {0, true, true},    // translate
    {1, true, true},    // rotate
    {2, true, true},    // dilate
    {3, false, false},  // none
    {4, true, false},   // object properties sheet: its pages have their own topics
    {5, true, false},   // preferences sheet: likewise
    {6, true, true},    // text style
    {7, true, true},    // plot points
    {8, false, false},  // none
    {9, true, true},    // parameter
    {10, true, true},   // colour by one parameter
    {11, true, true},   // colour by three parameters
    {12, true, true},   // document options
    {13, true, true},   // iterate
    {14, true, true},   // add table data
    {15, true, true},   // remove table data
    {16, true, true},   // plot table data
};
static_assert(std::size(kDialogKinds) == kDialogKindCount, "a row for every dialog kind");

// Decoded with fromUtf8, so the literal has to be compiled as UTF-8.
constexpr char kNewToolCaption[] = "新建工具";
// Counted in QString's UTF-16 units, not bytes: 255 Chinese characters of three bytes each take
// 765 bytes in the caller's buffer.
constexpr int kToolNameCharacters = 255;

DialogFactory g_factories[kDialogKindCount] = {};
CalculatorFactory g_calculator = nullptr;
MessageDialogFactory g_messageDialog = nullptr;

/*
** Runs a dialog made for one run and deletes it. A dialog opened while
** another dialog runs its loop keeps that one disabled for its length and
** gives it the activation back afterwards.
*/
int RunOnce(QDialog* dialog) {
  // Read before the run, while the active modal widget is still the outer dialog.
  QWidget* outer = QApplication::activeModalWidget();
  bool nested = outer && outer != dialog && qobject_cast<QDialog*>(outer);
  if (nested) outer->setEnabled(false);
  int result = RunModal(dialog);
  delete dialog;
  if (nested) {
    outer->setEnabled(true);
    outer->activateWindow();
  }
  return result;
}

}  // namespace

DialogFactory RegisterDialogFactory(int32_t kind, DialogFactory factory) {
  // An unknown kind stores nothing, and its null answer looks the same as an empty slot's.
  if (kind < 0 || kind >= kDialogKindCount) return nullptr;
  DialogFactory previous = g_factories[kind];
  g_factories[kind] = factory;
  return previous;
}

CalculatorFactory RegisterCalculatorFactory(CalculatorFactory factory) {
  CalculatorFactory previous = g_calculator;
  g_calculator = factory;
  return previous;
}

int32_t RunModalDialog(int32_t kind, void* data, FieldChangeCallback onChange, int32_t helpTopic, int32_t flag) {
  // The range test has to come first, as kind indexes both arrays after it.
  if (kind < 0 || kind >= kDialogKindCount || !kDialogKinds[kind].shown || !g_factories[kind]) return 0;
  QDialog* dialog = g_factories[kind](data, onChange, flag, DialogOwner());
  if (!dialog) return 0;
  if (kDialogKinds[kind].takesTopic) dialog->setProperty(kHelpTopicProperty, helpTopic);
  return RunOnce(dialog) == QDialog::Accepted ? 1 : 0;
}

bool RunCalculator(int32_t helpTopic, int32_t titleItem) {
  QDialog* dialog = g_calculator ? g_calculator(titleItem, DialogOwner()) : nullptr;
  if (!dialog) return false;
  dialog->setProperty(kHelpTopicProperty, helpTopic);
  return RunOnce(dialog) == QDialog::Accepted;
}

bool RunNewToolDialog(char* name, int32_t size) {
  if (!name || size <= 0) return false;
  auto* dialog = new QDialog(DialogOwner());
  dialog->setWindowTitle(QString::fromUtf8(kNewToolCaption));
  auto* field = new QLineEdit(QString::fromUtf8(name), dialog);
  field->setObjectName(QStringLiteral("toolName"));
  field->setMaxLength(kToolNameCharacters);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(field);
  layout->addWidget(buttons);
  field->selectAll();
  // The name is read back when the dialog has closed, before it goes.
  std::string text;
  // The handler writes to a local by reference; this holds because RunOnce deletes the dialog
  // before the function returns. It runs on OK and on Cancel, so the caller's name is replaced
  // either way.
  QObject::connect(dialog, &QDialog::finished, dialog, [&text, field] { text = field->text().left(kToolNameCharacters).toStdString(); });
  bool accepted = RunOnce(dialog) == QDialog::Accepted;
  CopyUtf8(name, static_cast<size_t>(size), text);
  return accepted;
}

int DecodeMessageButtons(int32_t word) {
  // Bit 0 wins over the Yes and No bits: 0x3 gives OK and Cancel, 0xD OK alone, 0xE Yes, No and
  // Cancel, and 0x4 falls through to OK.
  if (word & 0x1) return (word & 0x2) ? kButtonsOkCancel : kButtonsOk;
  if ((word & 0xC) == 0xC) return (word & 0x2) ? kButtonsYesNoCancel : kButtonsYesNo;
  return kButtonsOk;
}

MessageDialogFactory RegisterMessageDialogFactory(MessageDialogFactory factory) {
  MessageDialogFactory previous = g_messageDialog;
  g_messageDialog = factory;
  return previous;
}

int32_t MessageDialogButtons(int32_t buttonStyle) {
  if (buttonStyle == kButtonsOkCancel) return kMessageOk | kMessageCancel;
  if (buttonStyle == kButtonsYesNoCancel) return kMessageYes | kMessageNo | kMessageCancel;
  return kMessageOk;
}

int32_t RunMessageDialog(const char* caption, const char* text, int32_t buttons, int32_t helpTopic, bool keepIdle) {
  // Held for the whole function, so it covers the plain box as well as the shell's dialog.
  ScopedIdleSuspension held(keepIdle);
  QWidget* owner = DialogOwner();
  QDialog* dialog = g_messageDialog && owner && owner->isVisible()
                        ? g_messageDialog(caption, text, buttons, helpTopic, owner)
                        : nullptr;
  // The dialog's result code is passed on unchanged, so a registered message dialog must finish
  // with one of the MessageDialogButton flags.
  if (dialog) return RunOnce(dialog);
  // The plain box: its answers are the message dialog's end codes.
  int box = kButtonsOk;
  if ((buttons & (kMessageYes | kMessageNo)) == (kMessageYes | kMessageNo)) {
    box = (buttons & kMessageCancel) ? kButtonsYesNoCancel : kButtonsYesNo;
  } else if ((buttons & kMessageOk) && (buttons & kMessageCancel)) {
    box = kButtonsOkCancel;
  }
  switch (PlatformMessageBoxAnswer(caption, text, box)) {
    case kAnswerOk:
      return kMessageOk;
    case kAnswerYes:
      return kMessageYes;
    case kAnswerNo:
      return kMessageNo;
    // Cancel and every answer not listed above end up as Cancel, even where the box had no such
    // button.
    default:
      return kMessageCancel;
  }
}

int ShowMessageDialog(const char* caption, const char* text, int32_t /*code*/, int32_t buttonStyle, int32_t keepIdle,
                      int32_t /*noticeFlag*/) {
  int32_t end = RunMessageDialog(caption, text, MessageDialogButtons(buttonStyle), 0, keepIdle != 0);
  // No and Cancel both give 0, so a caller that must tell them apart needs RunMessageDialog.
  return end == kMessageOk || end == kMessageYes ? 1 : 0;
}

bool ShowMessageBox(const char* caption, const char* text, int32_t buttons, int32_t keepIdle) {
  ScopedIdleSuspension held(keepIdle != 0);
  return PlatformMessageBox(caption, text, DecodeMessageButtons(buttons));
}

void AlertBeep() { PlatformBeep(); }

}  // namespace winport
