// The transformation dialog record: the remembered choices of the Translate,
// Rotate and Dilate dialogs, kept in every page as 14 field records. The mark
// functions keep its "fixed or marked" choices in step with the marks.
#pragma once

#include <cstdint>

#include "core/services/field_record.h"

enum TransformDialogItem : int32_t {
  kTransformWhichDialog = 0,     // 0 Translate, 1 Rotate, 2 Dilate
  kTransformVectorForm = 1,      // 0 polar, 1 rectangular, 2 marked vector
  kTransformPolarAngleChoice = 2,
  kTransformPolarAngle = 3,
  kTransformDistanceChoice = 4,  // polar distance or rectangular x
  kTransformYDistanceChoice = 5,
  kTransformDistance = 6,
  kTransformYDistance = 7,
  kTransformRotationChoice = 8,
  kTransformRotationAngle = 9,
  kTransformRatioChoice = 10,
  kTransformRatioNumerator = 11,
  kTransformRatioDenominator = 12,
  kTransformDialogOpen = 13,
  kTransformDialogItemCount = 14,
};

struct TransformDialogRecord {
  FieldRecord items[kTransformDialogItemCount];
};

/* The defaults: every choice fixed, angles of a quarter turn, 100 pixels (1 unit outside pixels), ratio 1/2. */
void InitTransformDialogRecord(TransformDialogRecord* record);

/*
** Switches the dialog choices that follow a mark slot: slot 2 (the vector
** group) set gives the vector form three choices and the marked vector,
** cleared two choices and polar; slots 5 and 9 set the rotation and polar
** angle choices; slots 10, 11 and 14 the ratio choice; slot 18 the distance
** choice; slot 19 the y distance choice. Acts on the current page's record,
** which it returns (null without a current page).
*/
TransformDialogRecord* SyncTransformChoicesToMarks(int32_t slot, int32_t state);
