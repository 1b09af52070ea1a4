// The transformation dialog record of every page (core/model/
// transform_dialog_record.h): its defaults, and keeping its "fixed or
// marked" choices in step with the marks.
#pragma once

#include <cstdint>

#include "core/model/transform_dialog_record.h"

/* The defaults: every choice fixed, angles of a quarter turn, 100 pixels (1 unit outside pixels), ratio 1/2. */
void InitTransformDialogRecord(TransformDialogRecord* record);

/*
** Switches the dialog choices that follow a mark slot: slot 2 (the vector
** group) set gives the vector form three choices and the marked vector,
** cleared two choices and polar; slots 5 and 9 set the rotation and polar
** angle choices; slots 10, 11 and 14 the ratio choice; slot 18 the distance
** choice; slot 19 the y distance choice. A slot of a group speaks for the
** group's head once the group is complete. Acts on the current page's record, which it returns (null
** without a current page).
*/
TransformDialogRecord* SyncTransformChoicesToMarks(int32_t slot, int32_t state);

/* The Translate dialog's vector form (item 1: 0 polar, 1 rectangular, 2 marked vector) for the Mark command. */
int32_t GetTranslationVectorChoice();
/* Sets it, within the choices the form offers now. */
void SetTranslationVectorChoice(int32_t choice);
