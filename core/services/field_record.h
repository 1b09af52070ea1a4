// FieldRecord: the record through which the engine and every dialog exchange
// values. An engine command fills an array of them (a field block), asks the
// window side for a dialog by its DialogKind (RunModalDialog, core/services/ui_dialogs.h)
// and reads the values back after OK. The engine owns the arrays; the dialog
// moves values between the records and its controls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The number by which the engine asks for a modal dialog. Kinds 3 and 8 (and
// anything outside 0-16) show nothing and answer false.
enum DialogKind : int32_t {
  kDialogTranslate = 0,
  kDialogRotate = 1,
  kDialogDilate = 2,
  kDialogNone3 = 3,
  kDialogProperties = 4,
  kDialogPreferences = 5,
  kDialogTextStyle = 6,
  kDialogPlotPoints = 7,
  kDialogNone8 = 8,
  kDialogParameter = 9,
  kDialogColourOneValue = 10,
  kDialogColourThreeValues = 11,
  kDialogDocumentOptions = 12,
  kDialogIterate = 13,
  kDialogAddTableData = 14,
  kDialogRemoveTableData = 15,
  kDialogPlotTableData = 16,
  kDialogKindCount = 17,
};

// The exchange rule of a field. Types without a rule of their own (3, 7, 8,
// 9, ...) only show, hide, enable or grey their control.
enum FieldType : int32_t {
  kFieldChoice = 0,       // radio group: value = chosen index, max = choices - 1
  kFieldButton = 1,       // check box or toggle: value 0 or 1
  kFieldList = 2,         // list or combo box: value = selected index, -1 none
  kFieldShowOnly = 3,     // a button or text that is only shown or greyed
  kFieldText = 4,         // value.text = the engine's buffer, max = its size in bytes
  kFieldInteger = 5,      // value.integer within min..max
  kFieldReal = 6,         // value.real
  kFieldCustom = 9,       // engine data without a control (an object, a list)
  kFieldSelection = 10,   // a list or combo box, exchanged as kFieldList
  kFieldOwnedString = 13, // value.text = an engine-allocated string the dialog may replace
};

// Flags: only the low byte is read. 3 shown and usable, 2 shown greyed, 0 hidden.
enum FieldFlag : int32_t {
  kFieldEnabled = 0x01,
  kFieldVisible = 0x02,
};

union FieldValue {
  int32_t integer;
  double real;
  char* text;
  void* pointer;
};
static_assert(sizeof(FieldValue) == 8, "a field's value is 8 bytes");

struct FieldRecord {
  int32_t type;     // FieldType
  int32_t flags;    // FieldFlag bits
  FieldValue value;
  int32_t max;      // an integer's maximum; a choice's count - 1; a text's buffer size
  int32_t min;      // an integer's minimum
};
static_assert(sizeof(FieldRecord) == 24, "FieldRecord is type, flags, 8-byte value, max, min");

// The change callback of a dialog: called after each field change with the
// dialog's data block; nonzero asks the dialog to re-read the fields.
using FieldChangeCallback = int (*)(void* data);

/*
** Stores the text a dialog read from a text field's control into the field's
** buffer: at most max - 1 bytes, cut on a UTF-8 character boundary, and
** terminated. A control limits characters, not bytes, so this is where the
** buffer's byte size is enforced. Returns the bytes stored; 0 with nothing
** written for a record that is not a text field or has no buffer or size.
*/
size_t StoreFieldText(FieldRecord* field, std::string_view text);

/*
** The text of a text field, read within its buffer size even when the buffer
** is not terminated; empty for a record that is not a text field.
*/
std::string_view FieldText(const FieldRecord* field);
