// Services of dialogs, messages, progress, interruption and the status line.
// Wrappers of the services table (core/services/ui_services.h).
#pragma once

#include <cstdint>

#include "core/services/colour_values.h"

#include "core/services/field_record.h"

struct ProgressRecord;

/*
** Runs the modal dialog of a DialogKind over the engine's data block (a
** FieldRecord array or the kind's own record). The dialog calls onChange
** after each field change. Nonzero only when the dialog ended with OK; the
** caller then reads the block back. A kind outside 0-16 answers 0 without
** reaching the platform.
*/
int32_t RunModalDialog(int32_t kind, void* data, FieldChangeCallback onChange, int32_t helpTopic, int32_t flag);

/* The calculator dialog over the open calculator model; true on OK. */
bool RunCalculator(int32_t helpTopic, int32_t titleItem);

/*
** The New Tool dialog over the proposed name in the buffer (size bytes,
** terminated): the name field is copied back when it closes, also on
** Cancel, at most 255 characters and cut to the buffer. True on OK.
*/
bool RunNewToolDialog(char* name, int32_t size);

/* The colour chooser, starting from *colour; true with the chosen colour on OK. */
bool ChooseColor(ColorRef* colour);

/*
** The engine's message dialog with the two texts and the buttons of the
** style (0 = OK); answers the button pressed (nonzero for OK or Yes).
*/
int ShowMessageDialog(const char* caption, const char* text, int32_t code, int32_t buttonStyle,
                      int32_t callerFlag, int32_t noticeFlag);

/*
** A message box with OK and Cancel (buttons 3) or Yes and No (12); true for
** OK or Yes. With keepIdle the idle work goes on while it is open.
*/
bool ShowMessageBox(const char* caption, const char* text, int32_t buttons, int32_t keepIdle);

/* The system's standard beep. */
void AlertBeep();

/* Starts a progress record (string list 19 item, range, cancel flag); *record is null when none was made. */
void BeginProgress(int32_t messageItem, int32_t range, int32_t cancelAllowed, ProgressRecord** record);

/* One progress step; false once the user asked to stop. True without a platform or a record. */
bool UpdateProgress(int32_t position, ProgressRecord* record);

/* Closes the progress window and frees the record. */
void EndProgress(ProgressRecord* record);

/* Removes and reports a pending click (flag 2), key (1) or Escape (4). */
bool PollUserInterrupt(int32_t flags);

/* Whether the Shift key is down now. */
bool IsShiftDown();

/*
** The arrow keys held as two steps (dx: -1 Left, +1 Right; dy: -1 Up, +1
** Down); pending key messages are taken. True when an arrow key is down or
** was pressed since the last query.
*/
bool PollArrowKeys(int16_t* dx, int16_t* dy);

/* ShowMessageBox with the caption of a string list's item. */
bool ShowIndexedMessage(int list, int item, const char* text, int32_t buttons, int32_t keepIdle);

/* Refreshes the status line: with 0 queued once as an idle task, with 1 at once. */
void ScheduleStatusLineUpdate(int32_t now);

/* Arms the deferred update of the print-area bounds in the document's views. */
void ScheduleExtentUpdate();
