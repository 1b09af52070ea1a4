// Engine alerts: every problem the engine reports and every question it asks
// goes through one table of messages, keyed by a result or message code.
// A row names the caption and the text (items of string list 9) and how the
// message dialog shows them.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/result_code.h"

// One row of the message table.
struct MessageRow {
  int32_t code;         // result or message code
  int16_t captionItem;  // string list 9
  int16_t textItem;     // string list 9
  int32_t buttonStyle;  // given to the message dialog: 0 OK, 45 OK, 3 OK and Cancel, 46 Yes, No and Cancel
  int32_t noticeFlag;   // 1 for notices and questions that are not errors
};

inline constexpr int kMessageTableRows = 80;
inline constexpr int kMessageList = 9;
inline constexpr int16_t kGenericCaptionItem = 6;  // "Error"
inline constexpr int16_t kGenericTextItem = 7;     // "That operation could not complete because an error occurred."

/* The 80 rows, in table order. */
std::span<const MessageRow> MessageTable();

/* The first row of the code, or null when the table has none. */
const MessageRow* FindMessageRow(int32_t code);

/*
** Shows the alert of a code through the message dialog: the row's caption
** and text, the code, the row's button style, the caller's flag and the
** row's notice flag. A code without a row shows the generic "Error" caption
** and text with style 0, except 0, 2, 5 and 104, which show nothing and
** answer 1; 3 shows the texts of 4.
** Returns the dialog's answer (nonzero for OK or Yes).
*/
int ShowEngineAlert(ResultCode code, int32_t flag = 0);

/*
** Asks the question of a code in a message box: OK and Cancel when okCancel
** is set, Yes and No otherwise; keepIdle lets the idle work go on while it
** is open. A code without a row uses the generic texts, except 0, which
** answers true, and 104, which answers false, both without asking. True for
** OK or Yes.
*/
bool AskEngineQuestion(ResultCode code, bool okCancel, int32_t keepIdle);

/* Shows the "Memory" alert when memory is low (MemoryIsLow); true when it was shown. */
bool WarnIfMemoryLow();
