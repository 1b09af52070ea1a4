// The transformation dialog record: the remembered choices of the Translate,
// Rotate and Dilate dialogs, kept in every page as 14 field records. The
// kinds' transformation code fills it (kinds/transforms/transform_dialog.h); the page
// holds it.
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
