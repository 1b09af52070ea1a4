// Action buttons (object kind 10, construction code 66) as the rest of the
// engine sees them: the kind data with its stored record and value block,
// the default captions and the Hide/Show mode of toggling buttons, run
// counts, the page's button-timer list, the face that is pressed, and the
// entries by which presses reach the buttons' own room
// (interact/buttons/), which fills them when installed.
//
// A button's targets are its parents, in order; an animate button also owns
// one animation entry per target in its item list
// (interact/targets/animation_entries.h).
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/list_pool.h"
#include "core/base/result_code.h"
#include "core/model/layer_hooks.h"
#include "interact/targets/animation_entries.h"

struct Sketch;
struct SketchObject;
struct TransferContext;

enum ActionButtonType : int32_t {
  kButtonHide = 0,
  kButtonShow = 1,
  kButtonAnimate = 2,
  kButtonMove = 3,
  kButtonScroll = 4,
  kButtonLinkPage = 5,
  kButtonLinkUrl = 6,
  kButtonPresentation = 7,
  kButtonTypeCount = 8,
  kButtonInert = 8,  // what a stored type above 7 presses as: nothing
};

// Options of hide and show buttons.
enum HideShowOption : int16_t {
  kHideShowSelects = 0x1,  // select the targets after showing them
  kHideShowFades = 0x2,
  kHideShowToggles = 0x4,  // switch between Hide and Show after each press
};

// Options of move buttons: the speed; the second option's bit 0 takes the destinations once.
enum MoveSpeed : int16_t { kMoveSlow = 0, kMoveMedium = 1, kMoveFast = 2, kMoveInstant = 3 };
inline constexpr int16_t kMoveDestinationsOnce = 0x1;

// Options of presentations; the second option is tenths of a second.
enum PresentationOption : int16_t {
  kPresentSequential = 0x1,
  kPresentDeselectFirst = 0x2,
  kPresentStopMotionFirst = 0x4,
  kPresentEraseTracesFirst = 0x8,
  kPresentStopMask = 0x30,       // simultaneous only: when it finishes
  kPresentStopAtFirst = 0x10,    // when the first action finishes
  kPresentStopAfterTime = 0x20,  // after the second option's time
};

// A button's place on its page's button-timer list (the page holds the first).
struct ButtonTimer {
  SketchObject* button;
  ButtonTimer* next;
  uint32_t deadline;
  int32_t scheduled;
};

// The kind data of an action button.
struct ActionButton {
  int32_t type;          // as stored: ActionButtonType, or above 7 for an inert button
  int32_t buttonId;      // 0, or the id by which a link on another page presses it
  int16_t options;
  int16_t secondOption;
  char* url;             // type 6: the URL, owned
  int32_t storedX;       // the position, copied when the record is written
  int32_t storedY;
  int32_t runCount;      // running things that hold the button; above 0 it is drawn as running
  int16_t captionX, captionY, faceWidth, faceHeight;  // the face, from the caption's layout
  int32_t step;          // sequential presentation: the next target's index
  SketchObject* presenter;  // the presentation that pressed it and holds a unit for it
  ButtonTimer timer;
  PageLinkTarget link;   // link to page: the target page by id (in memory) and index (in files)
  int32_t finishing;     // a presentation in FinishButtonRun masks its stop condition
};

// What a button is made from (the creation argument of kind 10, and what
// its kind-data stream reads into): the URL belongs to the creation record
// until the button takes it.
struct ButtonCreationSpec {
  int32_t type;
  int32_t buttonId;
  int16_t options;
  int16_t secondOption;
  char* url;
  int32_t x, y;
  int32_t hasPosition;  // x and y were given (read from a record)
  PageLinkTarget link;  // link to page
};

/* The kind data of an action button; null for other objects. */
ActionButton* ButtonData(SketchObject* object);
const ActionButton* ButtonData(const SketchObject* object);

/* The type a button presses as: its stored type, or kButtonInert for one above 7. */
int32_t ButtonType(const SketchObject* button);

/* The button's stored type and its options word; false for any other object. */
bool ActionButtonTypeAndOptions(const SketchObject* button, int32_t* type, int32_t* options);

// --- The kind's table entries ---------------------------------------------------------------

/*
** The kind-data init: the creation spec's type, id, options, URL (taken)
** and position (the window's next free place while a custom tool is
** applied or when none was given); run count 0, not scheduled; an animate
** button's entries widened from the one-word form or made for its targets;
** the caption laid out. The button is defined from the start. With a null
** object only the creation record's URL is freed.
*/
int InitButtonData(SketchObject* object, void* creationArgument);

/* Frees the URL. */
void FreeButtonData(SketchObject* object);

/*
** The kind-data stream (chunk 2310): a record header, a 12-byte fixed part
** of six little-endian u16 (type, options, second option, id, x, y) and,
** for type 6, the URL as a counted string padded to 4 bytes. Read as
** untrusted: a fixed part shorter than 12 bytes or a URL past the record
** is 35, a longer fixed part notice 4, a type above 7 notice 9 (the button
** is inert); in the oldest layout a link page index of 0xFFFF becomes 0.
*/
ResultCode StreamButton(TransferContext* context);

/*
** Construction 66's value block: the item list as raw bytes; written for
** layout version 3 or lower, an animate button's entries as one word per
** target (every target must be a point: 10 otherwise).
*/
ResultCode StreamButtonValueBlock(TransferContext* context);

/*
** The caption's layout (text category 3): the label text measured in the
** object's style gives the caption's offset and the face, and the bounds
** keep their left and top.
*/
void LayoutButtonFace(SketchObject* button);

/* Fills kind 10's entries and construction 66's data function. */
void InstallButtonKind();

// --- Captions and Hide/Show -----------------------------------------------------------------

/* Writes the button's default caption into buffer (size bytes); *origin becomes 6, or 4 when it names one target's label. */
void DefaultButtonCaption(SketchObject* button, char* buffer, int32_t size, int32_t* origin);

/* Switches a hide or show button to Show or Hide: an automatic caption is made again, a user's has its first word exchanged. */
void SetHideShowButtonMode(SketchObject* button, bool show);

/* A toggling hide or show button shows Show when every target is hidden, else Hide. */
void SyncHideShowButton(SketchObject* button);

/* Re-syncs the toggling hide and show buttons among the object's children after its visibility changed. */
void SyncHideShowButtonsOf(SketchObject* object);

/*
** The caption with its first word exchanged for the other mode's: the
** pairs "Hide"/"Show" (twice), "hide"/"show" and "HIDE"/"SHOW" of string
** list 18 are tried in order; the first whose word begins the caption and
** ends at a word boundary is replaced. False (and nothing written) when none does.
*/
bool SwapHideShowWord(const char* caption, bool toShow, char* buffer, size_t size);

/* The type a parent must have when the button is part of a custom tool. */
int32_t ButtonParentRole(const SketchObject* button, int32_t parentIndex);

/* The undo type word of the chained objects: 2 x their common type - 2, plus 1 for more than one. */
int16_t ButtonUndoTypeWord(SketchObject* chain);

// --- Running -------------------------------------------------------------------------------

/* One more running thing holds the button; the first redraws it as running. */
void BeginButtonRun(SketchObject* button);

/*
** One running thing lets the button go: the last clears the presenter (whose
** own unit ends) and redraws it; a presentation then schedules its next step,
** ends, or finishes at its first ending target.
*/
void EndButtonRun(SketchObject* button);

/* Whether something the button started still runs. */
bool IsButtonRunning(const SketchObject* button);

/* Schedules the button's next step n tenths of a second from now, at the tail of its page's timer list. */
void ScheduleButtonTimer(SketchObject* button, int32_t tenths);

/* Takes the button off its page's timer list. */
void UnscheduleButtonTimer(SketchObject* button);

/* The first button on the current page's timer list whose deadline has passed (taken off the list), or null. */
SketchObject* TakeDueButtonTimer();

/* When the object leaving the page is a button, takes it off the timer list and resets what it ran. */
void DetachActionButton(SketchObject* object);

/* Whether the point lies on the button's face (its position plus the face). */
bool HitButtonFace(const SketchObject* button, PointD point);

/* The button id of an action button (what link buttons press); 0 for any other object. */
int32_t ActionButtonId(const SketchObject* object);

/* The page target of a link-to-page button; null for any other object. */
PageLinkTarget* PageLinkOf(SketchObject* object);

// --- The buttons' own room ------------------------------------------------------------------

// What the buttons' room does with a button; a null entry does nothing.
struct ButtonActions {
  ResultCode (*press)(SketchObject* button, SketchObject* presenter);
  void (*finishRun)(SketchObject* button);
};

/* Installs the table (kept, not copied); null removes it. */
void SetButtonActions(const ButtonActions* actions);

/* Presses the button as the user does (no presenter); a result code, 0 success. */
ResultCode PressActionButton(SketchObject* button);

/* Presses the button for a presenter (null: the user). */
ResultCode PressButton(SketchObject* button, SketchObject* presenter);

/* Ends a running button's run: a presentation stops what it presented. */
void FinishButtonRun(SketchObject* button);
