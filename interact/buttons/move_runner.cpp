// The move button's runner: every (point, destination) pair moves toward
// its destination at a speed in proportion to its distance, so that all the
// points arrive on the same frame.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/string_lists.h"
#include "core/model/dependency_walks.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/undo_records.h"
#include "core/services/ui_services.h"
#include "interact/buttons/buttons.h"
#include "interact/motion/controller_types.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_controller.h"
#include "interact/targets/action_buttons.h"
#include "kinds/geometry/points.h"

namespace {

constexpr double kButtonSpeeds[3] = {1, 3, 5};  // slow, medium, fast: times the base speed
constexpr int kMessageList = 9;
constexpr int kMotionCaptionItem = 8;        // "Motion"
constexpr int kDefinedInTermsItem = 58;      // "Not all of that button's points will move ..."
constexpr int32_t kMessageButtonsOk = 0;

struct Pair {
  SketchObject* point;
  SketchObject* destination;
};

Pair PairAt(HandleList pairs, uint32_t i) {
  return {ObjectAt(pairs, static_cast<uint16_t>(2 * i)), ObjectAt(pairs, static_cast<uint16_t>(2 * i + 1))};
}

/* The squared distance of a pair; false (and the code recorded) when its point or destination is not there. */
bool SquaredDistance(const Pair& pair, double* squared, ResultCode* code) {
  PointD from, to;
  if (!pair.point || !pair.point->defined || !PointPosition(pair.point, &from)) {
    *code = kResultDestinationMissing;
    return false;
  }
  if (!pair.destination || !pair.destination->defined || !PointPosition(pair.destination, &to)) {
    *code = kResultDestinationMissing;
    return false;
  }
  *squared = (to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y);
  return std::isfinite(*squared);
}

/* The message that some points could not go to their own destinations, with the motion paused while it shows. */
void TellPointsDefinedInTermsOfEachOther() {
  Sketch* page = CurrentPage();
  const bool paused = page && page->motion.paused;
  if (!paused) TogglePause();
  std::string caption(ListString(kMessageList, kMotionCaptionItem));
  std::string text(ListString(kMessageList, kDefinedInTermsItem));
  ShowMessageDialog(caption.c_str(), text.c_str(), 0, kMessageButtonsOk, 0, 1);
  if (!paused) TogglePause();
}

}  // namespace

ResultCode RunMoveButton(HandleList pairs, int32_t speedIndex, SketchObject* button, bool follow) {
  Sketch* page = CurrentPage();
  if (!page) return kResultOk;
  const uint32_t count = ListCount(pairs) / 2;
  const bool instant = speedIndex == kMoveInstant;
  const double speed = instant ? 0 : BaseMotionSpeed() * kButtonSpeeds[std::clamp(speedIndex, 0, 2)];
  ResultCode code = kResultOk;
  double largest = 0;
  for (uint32_t i = 0; i < count; ++i) {
    double squared = 0;
    if (SquaredDistance(PairAt(pairs, i), &squared, &code)) largest = std::max(largest, squared);
  }
  if (largest == 0) return code != kResultOk ? code : kResultNothingMoves;
  const double frames = instant ? 0 : std::sqrt(largest) / speed;

  int32_t started = 0, anyNew = 0;
  for (uint32_t i = 0; i < count; ++i) {
    Pair pair = PairAt(pairs, i);
    double squared = 0;
    ResultCode ignored = kResultOk;
    if (!SquaredDistance(pair, &squared, &ignored) || squared == 0) continue;
    double pairSpeed = instant ? 0 : std::sqrt(squared) / frames;
    MotionController* c = NewMotionController(pair.point, pair.destination, kMotionTowardTarget,
                                              follow ? kTargetFollow : kTargetCapture, 1, &pairSpeed);
    if (!c) {
      code = kResultOutOfMemory;
      continue;
    }
    int32_t isNew = 0;
    if (int32_t r = StartMotionController(c, button, &isNew); r != 0) {
      code = r;
      continue;
    }
    c->batchMark = 1;
    ++started;
    anyNew |= isNew;
  }
  // A controller of this batch that a later one replaced (points defined in terms of each other) is gone.
  int32_t kept = 0;
  for (MotionController* c = page->motion.controllers; c; c = c->next) {
    if (c->batchMark) {
      c->batchMark = 0;
      ++kept;
    }
  }
  if (kept < started && page == FrontPage()) TellPointsDefinedInTermsOfEachOther();
  if (!anyNew) return code;
  // The pairs' points that move now, for the undo step's name and selection.
  int32_t stamp = NextVisitStamp();
  SketchObject* chain = nullptr;
  SketchObject** tail = &chain;
  for (uint32_t i = 0; i < count; ++i) {
    SketchObject* p = PairAt(pairs, i).point;
    if (!p || !FindControllerOf(p) || !StampVisit(p, stamp)) continue;
    p->scratchLink = nullptr;
    *tail = p;
    tail = &p->scratchLink;
  }
  UndoSpec spec{kUndoActionAnimate, ButtonUndoTypeWord(chain), 0, nullptr};
  RecordMotionUndo(&spec, chain);
  return kResultOk;
}
