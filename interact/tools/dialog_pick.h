// Picking objects in the sketch while a dialog is open: one picking run at
// a time, installed by a dialog's model with its accept test and its picked
// and refused callbacks; the hover highlight of an acceptable object under
// the pointer; the click that hands the object to the dialog; and the
// properties highlight that marks the object a properties dialog shows. The
// highlight is the object's display flag 1 (kDrawPicked). The view hands its
// page's pointer events to these functions with that page current. (The
// pointer's hints on the status line are in interact/pointer/pointer.h.)
#pragma once

#include <cstdint>

#include "interact/targets/pointer_point.h"

struct SketchObject;

// The accept test: whether the object (null: nothing under the pointer) may
// be picked.
using DialogPickAccept = int (*)(SketchObject* object, void* userData);
// The picked and refused callbacks; *result may hand back a follow-up to be
// run after the click.
using DialogPickCallback = void (*)(SketchObject* object, void* userData, void** result);

/*
** Installs the picking run of an open dialog (refused may be null), after
** the hover of a run before it is cleared, and returns the accept test's
** answer for no object.
*/
int BeginDialogPick(DialogPickAccept accept, DialogPickCallback picked, DialogPickCallback refused,
                    void* userData);

/*
** The pointer at the point: an acceptable object under it (a label or the
** numbers of an axis count as nothing) becomes the hover object and is
** highlighted; an object refused by the accept test is remembered as the
** refused one. Answers whether a hover object exists.
*/
bool DialogPickHover(PointerPoint point);

/*
** A click at the point: the hover runs there; an acceptable object goes to
** the picked callback, otherwise the refused callback (when the dialog gave
** one) gets the refused object or null. Answers whether the click was used;
** a click not used goes on to the view.
*/
bool DialogPickClick(PointerPoint point, void** result);

/* The hover object loses its highlight and is forgotten; the accept test is told nothing is under the pointer. */
void ClearDialogPickHover();

/* Clears the hover and ends the picking run: its callbacks and user data are forgotten. */
void EndDialogPick();

/*
** Moves the properties highlight to the object (null: none), returning the
** object highlighted before. The previous object gets back its hidden
** state and its label state and loses the highlight flag when the
** highlight set it; the new one is shown, its label too (a label of form 3
** or more its kind can show), and highlighted.
*/
SketchObject* SetPickHighlight(SketchObject* object);

/* The object leaves its page for an undo record, or is deleted: a highlight on it is taken back and forgotten. */
void DialogPickObjectLeaves(SketchObject* object);

/* The object is freed (a deletion or its page's teardown): the picking run and the highlight forget it. */
void ForgetDialogPickObject(SketchObject* object);
