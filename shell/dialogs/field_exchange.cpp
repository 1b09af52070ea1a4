/*
 * Moves values between a dialog's controls and the records bound to them, one record per call and
 * in either direction. ExchangeFieldRecord finds the control, picks the helper for the record's
 * type and afterwards sets visibility and enabling from the flags. The helpers change the record
 * in place and keep no state between calls. Those that can refuse an entry return false, and for a
 * plain edit the number helpers also mark the exchange as failed when one is given. ControlText
 * and SetControlText are the shared way to a control's text, whatever its widget class.
 */
#include "shell/dialogs/field_exchange.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/base/engine_memory.h"
#include "kinds/calc/calc_evaluate.h"
#include "platform/control_ids_qt.h"
#include "platform/message_box.h"
#include "platform/message_box_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/controls/smart_edit.h"
#include "text/format/value_format.h"
#include "winport/resource_strings.h"
#include "winport/ui_dialogs_qt.h"

namespace {

constexpr int kNumberCharacters = 40;  // read from and written into a plain number edit

QWidget* Control(QWidget* dialog, int32_t id) { return id ? FindControl<QWidget>(dialog, id) : nullptr; }

/* Button i of a radio group, or null. */
QAbstractButton* RadioButton(QWidget* dialog, int32_t id, int32_t i) {
  return FindControl<QAbstractButton>(dialog, id + i);
}

// The record's max is the highest button index, so max 2 means three buttons with ids id to id +
// 2. A negative max is taken as 0, which leaves one button.
int32_t RadioCount(const FieldRecord* record) { return std::max(record->max, 0) + 1; }

void ShowAndEnable(QWidget* control, int32_t flags, bool keepEnabled = false) {
  control->setVisible((flags & kFieldVisible) != 0);
  control->setEnabled((flags & kFieldEnabled) != 0 || keepEnabled);
}

/* The plain text of a value as a number field shows it. */
QString NumberText(double value) {
  char buffer[kNumberCharacters + 1];
  FormatNumberPiFraction(buffer, sizeof buffer, value, true);
  return QString::fromUtf8(buffer);
}

/* The first characters of a control's text, as a number edit reads it. */
std::string NumberEntry(const QWidget* control) { return ControlText(control).left(kNumberCharacters).toStdString(); }

// --- The rules, one per type -----------------------------------------------------------------

void ExchangeChoice(QWidget* dialog, int32_t id, FieldRecord* record, bool into) {
  const int32_t count = RadioCount(record);
  if (into) {
    // A value outside 0 to count - 1 matches no button, so the loop leaves the whole group
    // unchecked. An id without a button is passed over but still uses up its index.
    for (int32_t i = 0; i < count; ++i) {
      QAbstractButton* button = RadioButton(dialog, id, i);
      if (!button) continue;
      if (i == record->value.integer) {
        button->setChecked(true);
      } else if (button->isChecked()) {
        // An exclusive button cannot be unchecked by itself: uncheck it on its own for the moment.
        bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(exclusive);
      }
    }
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    QAbstractButton* button = RadioButton(dialog, id, i);
    if (button && button->isChecked()) {
      record->value.integer = i;
      return;
    }
  }
}

void ExchangeCheck(QWidget* control, FieldRecord* record, bool into) {
  auto* button = qobject_cast<QAbstractButton*>(control);
  if (!button) return;
  if (into) {
    auto* box = qobject_cast<QCheckBox*>(button);
    // Value 2 shows the partial state on a tristate box only; on a plain box it counts as checked,
    // like any other nonzero value.
    if (box && box->isTristate() && record->value.integer == 2) {
      box->setCheckState(Qt::PartiallyChecked);
    } else {
      button->setChecked(record->value.integer != 0);
    }
    return;
  }
  if (qobject_cast<QPushButton*>(button)) return;  // push buttons hold no value
  auto* box = qobject_cast<QCheckBox*>(button);
  // isChecked is also true for a partially checked box, so the check state is compared instead and
  // the partial state is stored as 0.
  bool checked = box ? box->checkState() == Qt::Checked : button->isChecked();
  record->value.integer = checked ? 1 : 0;
}

void ExchangeList(QWidget* control, FieldRecord* record, bool into) {
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    if (into) {
      combo->setCurrentIndex(record->value.integer);
    } else {
      record->value.integer = combo->currentIndex();
    }
  } else if (auto* list = qobject_cast<QListWidget*>(control)) {
    if (into) {
      list->setCurrentRow(record->value.integer);
      if (record->value.integer < 0) list->clearSelection();
    } else {
      QListWidgetItem* item = list->currentItem();
      // A list can have a current item that is not selected, for example after clearSelection, so
      // both are tested before a row is stored.
      record->value.integer = item && item->isSelected() ? list->row(item) : -1;
    }
  }
}

void ExchangeText(QWidget* control, FieldRecord* record, bool into) {
  if (into) {
    std::string_view text = FieldText(record);
    SetControlText(control, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return;
  }
  if (qobject_cast<QLabel*>(control)) return;  // a label only shows its text
  StoreFieldText(record, ControlText(control).toStdString());
}

/*
** An integer typed into an edit: empty is no entry; a number outside
** min..max, or no number, is refused with the range message, the nearer
** bound written back (the old value for no number). A number is stored held
** within the range, also when refused.
*/
bool ReadIntegerEdit(QWidget* dialog, QWidget* control, FieldRecord* record) {
  const std::string text = ControlText(control).trimmed().toStdString();
  if (text.empty()) return true;
  // strtoll sets errno on overflow but does not reset it, so an error left from earlier would
  // refuse a good number.
  errno = 0;
  char* end = nullptr;
  long long number = std::strtoll(text.c_str(), &end, 10);
  const bool converted = end && *end == '\0' && end != text.c_str();
  if (converted && errno == 0 && number >= record->min && number <= record->max) {
    record->value.integer = static_cast<int32_t>(number);
    return true;
  }
  char message[256];
  std::snprintf(message, sizeof message, winport::ResourceString(winport::kStringIntegerRange), record->min,
                record->max);
  OwnedMessageBoxAnswer(dialog->window(), winport::ResourceString(winport::kStringApplicationTitle), message,
                        kButtonsOk);
  // With a range of 1 to 100, typing 250 stores and shows 100, typing -5 gives 1, and 12x, not
  // used up to its end, brings back the stored value. A number too big for long long comes out of
  // strtoll at its limit, so it lands on the nearer bound as well.
  if (converted) {
    int32_t bound = number < record->min ? record->min : record->max;
    SetControlText(control, QString::number(bound));
    record->value.integer = bound;
  } else {
    SetControlText(control, QString::number(record->value.integer));
  }
  control->setFocus(Qt::OtherFocusReason);
  return false;
}

bool ExchangeInteger(QWidget* dialog, QWidget* control, FieldRecord* record, bool into, DataExchange* exchange) {
  if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
    if (into) {
      // setRange can clamp the old value and emit valueChanged; blocking keeps listeners from
      // hearing that passing value. The real value is set with signals on again, so a change to it
      // is heard.
      slider->blockSignals(true);
      slider->setRange(record->min, record->max);
      slider->blockSignals(false);
      slider->setValue(record->value.integer);
    } else {
      record->value.integer = slider->value();
    }
    return true;
  }
  if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    if (into) {
      // The range goes in first because setValue clamps to the range in force: 150 set while the
      // box still ends at 99 would become 99.
      spin->setRange(record->min, record->max);
      spin->setValue(record->value.integer);
    } else {
      record->value.integer = spin->value();
    }
    return true;
  }
  if (into) {
    SetControlText(control, QString::number(record->value.integer));
    return true;
  }
  if (ReadIntegerEdit(dialog, control, record)) return true;
  if (exchange) exchange->Fail();
  return false;
}

/*
** A real typed into a plain edit: the value it evaluates to. An empty entry
** is no entry unless required; anything else that is no number is refused
** ("Value Needed"), the old value written back and selected.
*/
bool ExchangeReal(QWidget* control, FieldRecord* record, bool into, bool required, DataExchange* exchange) {
  if (auto* smart = qobject_cast<SmartEdit*>(control)) {
    if (into) {
      smart->SetValue(record->value.real);
      return true;
    }
    // A SmartEdit does its own reading and refusing, with the exchange passed on to it; required
    // is looked at for plain edits only.
    return smart->GetValue(&record->value.real, exchange);
  }
  if (into) {
    SetControlText(control, NumberText(record->value.real));
    return true;
  }
  const std::string entry = NumberEntry(control);
  double value = 0;
  if (EvaluateTypedNumber(entry, &value)) {
    record->value.real = value;
    return true;
  }
  // Reached only when the evaluation failed: an empty entry passes here with the record unchanged,
  // and the edit stays empty.
  if (entry.empty() && !required) return true;
  SetControlText(control, NumberText(record->value.real));
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
  winport::RunMessageDialog(winport::ResourceString(winport::kStringValueNeeded),
                            winport::ResourceString(winport::kStringTypeValidNumber), winport::kMessageOk, 0, false);
  control->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
  if (exchange) exchange->Fail();
  return false;
}

/*
** An owned string is replaced only when the control's text differs from it
** byte for byte (null counts as empty); a new block that cannot be had
** leaves the old string and refuses, quietly.
*/
bool ExchangeOwnedString(QWidget* control, FieldRecord* record, bool into) {
  if (into) {
    SetControlText(control, record->value.text ? QString::fromUtf8(record->value.text) : QString());
    return true;
  }
  const QByteArray text = ControlText(control).toUtf8();
  const char* old = record->value.text ? record->value.text : "";
  // No difference means no new block, so the record keeps its pointer. Null against an empty
  // control also ends here, and the field stays null.
  if (std::strcmp(old, text.constData()) == 0) return true;
  // Allocate, copy, then free: the old block is given up only when its replacement is complete.
  // The size counts the terminating zero, so "abc" takes 4 bytes; clearing a filled control stores
  // a one-byte empty string rather than null.
  auto* copy = static_cast<char*>(EngineAlloc(static_cast<size_t>(text.size()) + 1, 0));
  if (!copy) return false;
  std::memcpy(copy, text.constData(), static_cast<size_t>(text.size()) + 1);
  EngineFree(record->value.text);
  record->value.text = copy;
  return true;
}

}  // namespace

// The classes are tried in turn; a widget of none of them gives its window title, and null gives
// an empty string. A combo box yields the text of its current entry even when it cannot be edited.
QString ControlText(const QWidget* control) {
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(control)) return plain->toPlainText();
  if (auto* rich = qobject_cast<const QTextEdit*>(control)) return rich->toPlainText();
  return control ? control->windowTitle() : QString();
}

void SetControlText(QWidget* control, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // The text of a combo box that cannot be edited comes from its list, so nothing is done there;
    // ExchangeList sets such a box by index.
    if (combo->isEditable()) combo->setEditText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    group->setTitle(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
    plain->setPlainText(text);
  } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
    rich->setPlainText(text);
  } else if (control) {
    control->setWindowTitle(text);
  }
}

// A greyed radio group still counts as readable when ShowAndEnable kept its chosen button enabled;
// reading it then gives back the same choice. Buttons that do not exist are ignored, and a group
// without any is not readable.
bool FieldControlEnabled(QWidget* dialog, int32_t id, const FieldRecord* record) {
  if (record->type == kFieldChoice) {
    for (int32_t i = 0; i < RadioCount(record); ++i) {
      QAbstractButton* button = RadioButton(dialog, id, i);
      if (button && button->isEnabled()) return true;
    }
    return false;
  }
  QWidget* control = Control(dialog, id);
  return control && control->isEnabled();
}

bool ExchangeFieldRecord(QWidget* dialog, int32_t id, FieldRecord* record, bool intoControl, bool required,
                         DataExchange* exchange) {
  if (!dialog || !record || id == 0) return true;
  const bool choice = record->type == kFieldChoice;
  // A radio group is found by its first button, the one with the record's own id; without it the
  // whole group is left alone, even if later buttons exist.
  QWidget* control = choice ? RadioButton(dialog, id, 0) : Control(dialog, id);
  if (!control) return true;
  if (!intoControl && !FieldControlEnabled(dialog, id, record)) return true;
  if (exchange && !choice) exchange->PrepareControl(control);
  bool result = true;
  switch (record->type) {
    case kFieldChoice:
      ExchangeChoice(dialog, id, record, intoControl);
      break;
    case kFieldButton:
      ExchangeCheck(control, record, intoControl);
      break;
    case kFieldList:
    case kFieldSelection:
      ExchangeList(control, record, intoControl);
      break;
    case kFieldText:
      ExchangeText(control, record, intoControl);
      break;
    case kFieldInteger:
      result = ExchangeInteger(dialog, control, record, intoControl, exchange);
      break;
    case kFieldReal:
      result = ExchangeReal(control, record, intoControl, required, exchange);
      break;
    case kFieldOwnedString:
      result = ExchangeOwnedString(control, record, intoControl);
      break;
    default:
      break;  // shown, hidden, enabled or greyed only
  }
  // This part runs in both directions and also after a refused entry. Only the low eight bits of
  // the flags are looked at.
  const int32_t flags = record->flags & 0xFF;
  if (choice) {
    for (int32_t i = 0; i < RadioCount(record); ++i) {
      if (QAbstractButton* button = RadioButton(dialog, id, i)) ShowAndEnable(button, flags, i == record->value.integer);
    }
  } else {
    ShowAndEnable(control, flags);
  }
  return result;
}
