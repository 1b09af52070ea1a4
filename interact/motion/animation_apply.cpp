/*
 * Sets up new motion controllers from the animation entries of their targets. The target and entry
 * lists run in parallel: the index at which a controller's driven object is found picks its entry,
 * and the controller's type then decides which of the entry's words are used and how.
 */
#include "interact/motion/animation_apply.h"

#include <cmath>

#include "core/base/packed_reals.h"
#include "core/base/units.h"
#include "core/model/sketch_object.h"
#include "interact/motion/controller_types.h"
#include "interact/motion/motion_controller.h"
#include "interact/targets/animation_entries.h"

namespace {

/* An entry's value of an angle or distance parameter in the page's units. */
double InPageUnits(double v, uint32_t flags) {
  PageUnits units = CurrentPageUnits();
  // Angles arrive in radians and distances in pixels; a quarter turn of about 1.571 becomes 90 on
  // a page in degrees.
  if (flags & kAnimationAngleParameter) return units.angleUnit == kAngleRadians ? v : v * kDegreesPerRadian;
  if (flags & kAnimationDistanceParameter) return PixelsToUnit(v, units.distanceUnit);
  return v;
}

}  // namespace

void ApplyAnimationEntry(const AnimationEntry* entry, MotionController* c) {
  if (!entry || !c) return;
  const double speed = UnpackReal32(entry->speed) * BaseMotionSpeed();
  const uint32_t direction = EntryDirection(*entry);
  const bool once = (entry->flags & kAnimationOnceOnly) != 0;
  switch (c->type) {
    case kMotionAlongPath:
      switch (direction) {
        case kDirectionForward:
        case kDirectionBackward:
          SetPathMotion(c, once ? kPathOnceAround : kPathContinuous, direction == kDirectionForward, speed);
          break;
        case kDirectionBothWays:
          SetPathMotion(c, kPathBackAndForth, true, speed);
          break;
        case kDirectionRandom:
          SetRandomJumps(c, once, speed);
          break;
        default:
          break;  // 4-7: as made
      }
      break;
    case kMotionRandomWalk:
    case kMotionUnitPoint:
      // The entry sets the size of the speed, while the sign the controller was made with is kept.
      c->speed = std::copysign(ClampControllerSpeed(speed), c->speed);
      break;
    case kMotionParameter:
      // Here the speed word is the amount per step, without the base speed, and the step word is
      // the seconds. Directions above 3 count as 3, random.
      SetParameterMotion(c, InPageUnits(UnpackReal32(entry->low), entry->flags),
                         InPageUnits(UnpackReal32(entry->high), entry->flags),
                         InPageUnits(UnpackReal32(entry->speed), entry->flags), UnpackReal32(entry->step),
                         !(entry->flags & kAnimationDiscretely), static_cast<int32_t>(direction < 3 ? direction : 3), once);
      break;
    default:
      break;
  }
}

void ApplyAnimationEntries(MotionController* chain, HandleList targets, HandleList entries) {
  const uint32_t count = ListCount(targets);
  // A list too short for all targets is refused whole, so no entry is read past its end.
  if (ListCount(entries) < kAnimationEntryWords * count) return;
  for (MotionController* c = chain; c && c != NotLinkedController(); c = c->temporaryLink) {
    for (uint32_t i = 0; i < count; ++i) {
      if (ObjectAt(targets, static_cast<uint16_t>(i)) != c->driven) continue;
      ApplyAnimationEntry(reinterpret_cast<const AnimationEntry*>(ListItems(entries)) + i, c);
      // The first match wins if an object is listed twice.
      break;
    }
  }
}
