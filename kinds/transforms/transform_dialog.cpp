/*
 * Fills a page's transformation record with its starting values and keeps its choice fields in
 * step with the marks. When a mark changes, SyncTransformChoicesToMarks turns the slot into its
 * group and switches the matching choice to marked or back to typed in. The vector form is special
 * in that its upper limit changes as well, and SetTranslationVectorChoice respects that limit.
 */
#include "kinds/transforms/transform_dialog.h"

#include "core/base/units.h"
#include "core/model/marks.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"

namespace {

// A right angle in radians, the unit the record uses between dialogs.
constexpr double kQuarterTurn = 1.5707963267949;

// Choices count from 0, so two choices give the range 0 to 1.
void Choice(FieldRecord* f, int32_t value, int32_t choices) {
  f->type = kFieldChoice;
  f->flags = kFieldEnabled | kFieldVisible;
  f->value.integer = value;
  f->max = choices - 1;
  f->min = 0;
}

void Real(FieldRecord* f, double value) {
  f->type = kFieldReal;
  f->flags = kFieldEnabled | kFieldVisible;
  f->value.real = value;
  f->max = 0;
  f->min = 0;
}

/* The head of the group a member slot belongs to; other slots stand for themselves. */
int32_t GroupHead(int32_t slot) {
  switch (slot) {
    case kSlotVectorStart:
    case kSlotVectorEnd:
      return kSlotVectorHead;
    case kSlotAnglePoint1:
    case kSlotAngleVertex:
    case kSlotAnglePoint2:
      return kSlotAngleHead;
    case kSlotRatioNumerator:
    case kSlotRatioDenominator:
      return kSlotSegmentRatioHead;
    case kSlotRatioPoint1:
    case kSlotRatioPoint2:
    case kSlotRatioPoint3:
      return kSlotPointRatioHead;
    default:
      return slot;
  }
}

}  // namespace

void InitTransformDialogRecord(TransformDialogRecord* record) {
  FieldRecord* it = record->items;
  int32_t unit = g_prefs.document.distanceUnit;
  // Distances are kept in pixels, so the default is one whole unit of the preferred kind converted
  // to pixels, or 100 when pixels are that unit.
  double distance = unit == kUnitPixels ? 100.0 : UnitToPixels(1.0, unit);
  Choice(&it[kTransformWhichDialog], 0, 3);
  // Choice switched the field on; it is turned off again because the program sets it and the user
  // does not.
  it[kTransformWhichDialog].flags = 0;
  // Only two forms at first: the third, the marked vector, is opened by
  // SyncTransformChoicesToMarks.
  Choice(&it[kTransformVectorForm], 0, 2);
  Choice(&it[kTransformPolarAngleChoice], 0, 2);
  Real(&it[kTransformPolarAngle], kQuarterTurn);
  Choice(&it[kTransformDistanceChoice], 0, 2);
  Choice(&it[kTransformYDistanceChoice], 0, 2);
  Real(&it[kTransformDistance], distance);
  Real(&it[kTransformYDistance], distance);
  Choice(&it[kTransformRotationChoice], 0, 2);
  Real(&it[kTransformRotationAngle], kQuarterTurn);
  Choice(&it[kTransformRatioChoice], 0, 2);
  Real(&it[kTransformRatioNumerator], 1.0);
  // Together with the numerator 1 this makes the starting ratio 1/2 = 0.5.
  Real(&it[kTransformRatioDenominator], 2.0);
  it[kTransformDialogOpen] = {.type = kFieldButton, .flags = 0, .value = {.integer = 0}, .max = 1, .min = 0};
}

TransformDialogRecord* SyncTransformChoicesToMarks(int32_t slot, int32_t state) {
  Sketch* page = CurrentPage();
  if (!page) return nullptr;
  FieldRecord* it = page->transformDialog.items;
  int32_t set = state == kMarkStateSet ? 1 : 0;
  // A member slot speaks for its group once the group is complete (the mark
  // functions pass the slot they changed and the group's state); a group
  // that empties says so through its head.
  const int32_t head = GroupHead(slot);
  // A single point of an unfinished angle, for example, leaves the choices as they are.
  if (head != slot && !set) return &page->transformDialog;
  switch (head) {
    case kSlotVectorHead:
      // Losing the vector lowers the limit and also resets the form to 0, so form 2 cannot stay
      // chosen without its marks.
      it[kTransformVectorForm].max = set ? 2 : 1;
      it[kTransformVectorForm].value.integer = set ? 2 : 0;
      break;
    case kSlotAngleHead:
    case kSlotAngleMeasure:
      // A marked angle serves both Rotate and the polar form of Translate, so both choices move
      // together.
      it[kTransformRotationChoice].value.integer = set;
      it[kTransformPolarAngleChoice].value.integer = set;
      break;
    case kSlotRatioMeasure:
    case kSlotSegmentRatioHead:
    case kSlotPointRatioHead:
      // One choice covers all three kinds of ratio mark; ChooseTransformConstruction decides later
      // which of them is used.
      it[kTransformRatioChoice].value.integer = set;
      break;
    case kSlotFirstDistance:
      it[kTransformDistanceChoice].value.integer = set;
      break;
    case kSlotSecondDistance:
      it[kTransformYDistanceChoice].value.integer = set;
      break;
    default:
      break;
  }
  return &page->transformDialog;
}

int32_t GetTranslationVectorChoice() {
  const Sketch* page = CurrentPage();
  return page ? page->transformDialog.items[kTransformVectorForm].value.integer : 0;
}

void SetTranslationVectorChoice(int32_t choice) {
  Sketch* page = CurrentPage();
  if (!page) return;
  FieldRecord& form = page->transformDialog.items[kTransformVectorForm];
  // Clamped to the present limit: without a marked vector the limit is 1, so asking for 2 gives 1.
  form.value.integer = choice < 0 ? 0 : choice > form.max ? form.max : choice;
}
