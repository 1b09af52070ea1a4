// The dialogs and message boxes the engine asks for, on Qt: a dialog by
// DialogKind over the engine's data block, the calculator, the New Tool
// dialog, the message dialog and message boxes (the engine's idle work held
// back while they are open unless the caller keeps it going) and the beep.
// Every dialog runs through the one modal runner (platform/modal_qt.h), so
// tests answer them through its driver.
#pragma once

#include <cstdint>

#include "core/services/field_record.h"

class QDialog;
class QWidget;

namespace winport {

// The property of a dialog holding its help topic (an item of string list
// 21; the dialog's Help button and F1 open it), set for every kind but the
// two property sheets.
inline constexpr char kHelpTopicProperty[] = "helpTopic";

// A dialog of one kind made for one run over the engine's data block; the
// shell's dialogs register theirs. Null when it cannot be made.
using DialogFactory = QDialog* (*)(void* data, FieldChangeCallback onChange, int32_t flag, QWidget* parent);

/* Registers the factory of a kind (null removes it); the previous one is returned. */
DialogFactory RegisterDialogFactory(int32_t kind, DialogFactory factory);

// The calculator dialog over the engine's calculator model, with its title item of string list 17.
using CalculatorFactory = QDialog* (*)(int32_t titleItem, QWidget* parent);
CalculatorFactory RegisterCalculatorFactory(CalculatorFactory factory);

/*
** Runs the dialog of the kind modally: 1 only when it closed with OK. Kinds
** 3, 8, those above 16 and below 0, and a kind whose dialog cannot be made
** show nothing and answer 0. A dialog opened from a dialog running its own
** loop leaves the outer one disabled while it runs and active afterwards.
*/
int32_t RunModalDialog(int32_t kind, void* data, FieldChangeCallback onChange, int32_t helpTopic, int32_t flag);

/* The calculator dialog; true on OK. */
bool RunCalculator(int32_t helpTopic, int32_t titleItem);

/*
** The New Tool dialog ("新建工具") over the proposed name: the name field
** is copied back when it closes, OK or not (at most 255 characters, cut to
** the buffer on a character boundary). True on OK.
*/
bool RunNewToolDialog(char* name, int32_t size);

/*
** The buttons of a MessageButtons word: bit 0 set, OK and Cancel with bit 1
** or OK alone; bit 0 clear with bits 2 and 3 set, Yes, No and Cancel with
** bit 1 or Yes and No; any other word OK alone (MessageBoxButtons).
*/
int DecodeMessageButtons(int32_t word);

// The buttons of the message dialog, and its end codes: a button's end code
// is its flag.
enum MessageDialogButton : int32_t {
  kMessageOk = 0x1,
  kMessageCancel = 0x2,
  kMessageYes = 0x4,
  kMessageNo = 0x8,
};

// The message dialog of the shell over a caption, a text, its button flags
// and a help topic (0: no Help button); null when it cannot be made.
using MessageDialogFactory = QDialog* (*)(const char* caption, const char* text, int32_t buttons, int32_t helpTopic,
                                          QWidget* owner);

/* Registers the message dialog (null removes it); the previous one is returned. */
MessageDialogFactory RegisterMessageDialogFactory(MessageDialogFactory factory);

/* The message dialog's button flags of a button style of the engine's message table: 3 OK and Cancel, 46 Yes, No and Cancel, any other OK. */
int32_t MessageDialogButtons(int32_t buttonStyle);

/*
** Runs the message dialog modally and answers its end code (the flag of the
** button that closed it; Cancel's for a closed window). Before the main
** window is shown, or without a message dialog, a plain message box with the
** same buttons stands in. Unless keepIdle, the idle work is held back while
** it is open.
*/
int32_t RunMessageDialog(const char* caption, const char* text, int32_t buttons, int32_t helpTopic, bool keepIdle);

/*
** The engine's message dialog: OK, or OK and Cancel (style 3), or Yes, No
** and Cancel (46); 1 for OK or Yes. Unless keepIdle, the idle work is held
** back while it is open.
*/
int ShowMessageDialog(const char* caption, const char* text, int32_t code, int32_t buttonStyle, int32_t keepIdle,
                      int32_t noticeFlag);

/* A message box with the buttons of a MessageButtons word; true for OK or Yes. */
bool ShowMessageBox(const char* caption, const char* text, int32_t buttons, int32_t keepIdle);

/* The system's default beep. */
void AlertBeep();

}  // namespace winport
