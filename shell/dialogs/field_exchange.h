// The exchange of FieldRecords with a dialog's controls. Each record names
// its control by id; its type says how its value moves between the record
// and the control (see core/services/field_record.h):
//
//   type  control                      into the control            out of it
//   0     radio group: max + 1 buttons check button value,          the first checked button;
//         with ids id .. id + max      uncheck the others          unchanged when none is
//   1     check box                    its check state             1 checked, 0 not; a push
//                                                                  button is not read
//   2,10  list or combo box            select entry value          the selected entry, -1 none
//   4     any control with text        the text of the buffer      the text into the buffer
//                                                                  (max - 1 bytes, cut on a
//                                                                  character); a label is not read
//   5     edit, slider or spin box     the number; a slider's      a number within min..max
//                                      range min..max and value    (an edit's is checked)
//   6     SmartEdit or plain edit      the value formatted         the value typed (checked)
//   13    any control with text        the string, or nothing      a new string when it differs
//
// Every other type only shows, hides, enables or greys its control. After
// the rule the control (each button of a radio group) is shown when the
// record's flags have bit 1 and enabled when they have bit 0; a radio
// group keeps its chosen button enabled even when greyed, so the choice
// stays readable. A control that is disabled is not read: its record keeps
// the engine's value.
#pragma once

#include <QString>
#include <cstdint>

#include "core/services/field_record.h"

class DataExchange;
class QWidget;

/*
** Moves one record between its control and the record in the exchange's
** direction (into the control when intoControl). False when the user's
** entry was refused. A refusal with a message (a number out of range or no
** number) has been shown, the control focused and the exchange failed; a
** quiet one (a number field asked while a change is being notified or the
** user leaves, an owned string without memory) leaves the exchange to the
** caller. A record bound to id 0 or to a control the dialog does not have
** is left alone (true). required: an empty real field is refused too (the
** property pages require every value).
*/
bool ExchangeFieldRecord(QWidget* dialog, int32_t id, FieldRecord* record, bool intoControl, bool required,
                         DataExchange* exchange);

/* Whether the record's control may be read: for a radio group any of its buttons enabled, else the control. */
bool FieldControlEnabled(QWidget* dialog, int32_t id, const FieldRecord* record);

/* The text a control shows: an edit's, a button's, a label's, a group's title, a window's title. */
QString ControlText(const QWidget* control);
void SetControlText(QWidget* control, const QString& text);
