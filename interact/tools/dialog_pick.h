// Picking objects in the sketch while a dialog is open (the pointer's hints
// on the status line are in interact/pointer/pointer.h).
#pragma once

#include <cstdint>

struct SketchObject;

// The accept test: whether the object (null: nothing under the pointer) may
// be picked.
using DialogPickAccept = int (*)(SketchObject* object, void* userData);
// The picked and refused callbacks; *result may hand back a follow-up to be
// run after the click.
using DialogPickCallback = void (*)(SketchObject* object, void* userData, void** result);

/*
** Installs the picking run of an open dialog (refused may be null) and
** returns the accept test's answer for no object.
*/
int BeginDialogPick(DialogPickAccept accept, DialogPickCallback picked, DialogPickCallback refused,
                    void* userData);

/* Clears the hover highlight and ends the picking run. */
void EndDialogPick();
