// The six motion controller types driven directly, frame by frame, on a
// segment (0,0)-(100,0) whose parameter runs 0..1, a circle of radius 100,
// a unit point and a parameter: steps, wraps and reflections, speeds and
// their clamp, intervals on the fake clock, and the validation codes.
#include <gtest/gtest.h>

#include <cmath>

#include "core/base/random_numbers.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "interact/motion/controller_types.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_controller.h"
#include "kinds/params/parameters.h"
#include "kinds/calc/calc_tokens.h"
#include "kinds/paths/path_table.h"
#include "kinds/values/calculations.h"
#include "tests/support/sketch_harness.h"

namespace {

constexpr double kBase = 0.6;  // the factory base speed

class ControllerTypesTest : public ::testing::Test {
 protected:
  ControllerTypesTest() {
    // Segment and circle both have a size of 100, which makes the numbers easy to follow: a speed
    // of 1.8 pixels a frame becomes 0.018 of the segment's parameter, or 0.018 radians around the
    // circle.
    a = s.Point(0, 0);
    b = s.Point(100, 0);
    segment = s.Build(kCodeSegment, {a, b});
    centre = s.Point(300, 300);
    rim = s.Point(400, 300);
    circle = s.Build(kCodeCircleByPoint, {centre, rim});
  }
  ~ControllerTypesTest() override {
    for (MotionController* c : made) {
      // The type's own cleanup, where it has one, needs the controller and so runs before the
      // controller itself is freed.
      if (const MotionControllerOps* ops = GetMotionControllerOps(c->type); ops && ops->free) ops->free(c);
      FreeMotionController(c);
    }
  }
  /* A controller made and validated as a start does it (unstarted: stepped here alone). */
  MotionController* Make(SketchObject* o, void* target, int32_t type, int32_t mode, int32_t forward, double speed,
                         int32_t* code = nullptr) {
    MotionController* c = NewMotionController(o, target, type, mode, forward, &speed);
    if (!c) return nullptr;
    // These controllers are not started, so the fixture keeps them and frees them at the end, also
    // when their validation gives a code other than 0.
    made.push_back(c);
    int32_t r = GetMotionControllerOps(type)->validate(c);
    if (code) *code = r;
    return c;
  }
  // True means that the motion goes on, false that this frame was its last.
  static bool Step(MotionController* c) { return GetMotionControllerOps(c->type)->step(c); }
  static PathMotionData* Path(MotionController* c) { return static_cast<PathMotionData*>(ControllerTypeData(c)); }
  double T(SketchObject* on) {
    PathParameter p{};
    ReadPointParameter(on, 2, &p);
    return p.t;
  }

  SketchHarness s;
  SketchObject *a, *b, *segment, *centre, *rim, *circle;
  std::vector<MotionController*> made;
};

TEST_F(ControllerTypesTest, APointAlongASegmentWrapsOrReflectsAtItsEnds) {
  struct Case {
    double start;     // parameter
    double speed;     // pixels per frame: a hundredth of the parameter on this segment
    int32_t mode;
    double next;      // the parameter after one frame
    double velocity;  // after it
  } cases[] = {
      {0.99, 1.8, kPathBackAndForth, 0.992, -0.018},
      {0.5, 1.8, kPathContinuous, 0.518, 0.018},
      {0.9, 235, kPathContinuous, 0.25, 2.35},     // less than five lengths over: whole lengths come off
      {0.5, 730, kPathContinuous, 0.8, 7.3},       // more: low + the remainder
      {0.9, 20, kPathBackAndForth, 0.9, -0.2},     // 1.1 reflects to 0.9
      {0.5, 730, kPathBackAndForth, 0.2, -7.3},    // four passes, the third by twice the range, then held in range
  };
  // A wrap removes whole ranges and keeps the velocity: 0.9 + 2.35 is 3.25, which becomes 0.25. A
  // reflection mirrors the overshoot and turns the velocity: 0.99 + 0.018 is 1.008, which becomes
  // 2 - 1.008 = 0.992.
  for (const Case& c : cases) {
    SketchObject* on = s.Build(kCodePointOnPath, {segment}, {c.start});
    MotionController* m = Make(on, segment, kMotionAlongPath, c.mode, 1, c.speed);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(Path(m)->velocity, c.speed / 100, 1e-12) << c.start << " " << c.speed;
    EXPECT_TRUE(Step(m));
    EXPECT_NEAR(T(on), c.next, 1e-9) << c.start << " " << c.speed;
    EXPECT_NEAR(Path(m)->velocity, c.velocity, 1e-12) << c.start << " " << c.speed;
    EXPECT_GE(T(on), 0);
    EXPECT_LE(T(on), 1);
    // The step must recompute the point and not just store its parameter: on a segment from x 0 to
    // 100 the position is a hundred times the parameter.
    EXPECT_NEAR(SketchHarness::PositionOf(on).x, 100 * T(on), 1e-9);
  }
}

TEST_F(ControllerTypesTest, OnceAroundACircleStopsExactlyWhereItStarted) {
  SketchObject* on = s.Build(kCodePointOnPath, {circle}, {0.6, 0.8});
  PointD start = SketchHarness::PositionOf(on);
  // The second round starts where the first one ended, so it also relies on the point having come
  // back to its start.
  for (bool forward : {true, false}) {
    MotionController* m = Make(on, circle, kMotionAlongPath, kPathOnceAround, forward, 1.8);
    double startT = Path(m)->t;
    int32_t frames = 0;
    while (Step(m) && frames < 1000) ++frames;
    // A full turn is about 6.2832 radians and 349 steps of 0.018 make 6.282, so a rest of about
    // 0.0012 is left. The next step covers just that rest and returns false, which is why it is
    // not counted.
    EXPECT_EQ(frames, 349) << "349 frames of 0.018, then the last one onto the start";
    // The comparison is exact: hundreds of added steps would leave a rounding error, so the last
    // frame has to restore the starting value itself.
    EXPECT_EQ(Path(m)->t, startT);
    PointD end = SketchHarness::PositionOf(on);
    EXPECT_NEAR(end.x, start.x, 1e-9);
    EXPECT_NEAR(end.y, start.y, 1e-9);
    EXPECT_NEAR(std::hypot(end.x - 300, end.y - 300), 100, 1e-9);
  }
}

TEST_F(ControllerTypesTest, NoStepLeavesTheRangeOrMakesANumberThatIsNone) {
  SketchObject* on = s.Build(kCodePointOnPath, {segment}, {0.5});
  MotionController* m = Make(on, segment, kMotionAlongPath, kPathBackAndForth, 1, 1.8);
  // The range is overwritten after validation to reach a state in which reflecting or dividing by
  // the width has no sensible result; the step must still return and leave the parameter at 0.5.
  Path(m)->low = Path(m)->high = 0.5;  // a range of no width
  EXPECT_TRUE(Step(m));
  EXPECT_EQ(T(on), 0.5);
  Path(m)->low = 0.2;
  Path(m)->high = 0.6;
  // The parameter lies 3.2 below a range only 0.4 wide, so one reflection cannot bring it back
  // inside; the step has to hold it within the bounds.
  Path(m)->t = -3;  // behind the range it comes from
  Step(m);
  EXPECT_GE(T(on), 0.2);
  EXPECT_LE(T(on), 0.6);
  EXPECT_TRUE(std::isfinite(SketchHarness::PositionOf(on).x));
}

TEST_F(ControllerTypesTest, SpeedsAreClampedAndReversingTurnsTheVelocity) {
  SketchObject* on = s.Build(kCodePointOnPath, {segment}, {0.5});
  MotionController* m = Make(on, segment, kMotionAlongPath, kPathContinuous, 1, 1.8);
  const MotionControllerOps* ops = GetMotionControllerOps(kMotionAlongPath);
  ops->setSpeed(m, 1e9, 0);
  EXPECT_DOUBLE_EQ(m->speed, 18000);
  ops->setSpeed(m, 0, 0);
  // The lower clamp keeps a speed of 0 from being stored: the result is tiny but positive, so a
  // direction and a movement remain.
  EXPECT_DOUBLE_EQ(m->speed, kBase * 3.0000000000000004e-05);
  ops->setSpeed(m, 1.8, 0);
  ops->reverse(m);
  EXPECT_NEAR(Path(m)->velocity, -0.018, 1e-12);
  // With a last argument of 1 the number is a factor on the current speed, not a speed: 1.8 times
  // 2 is 3.6 pixels, hence 0.036 of the parameter, still negative after the reversal.
  ops->setSpeed(m, 2, 1);
  EXPECT_NEAR(Path(m)->velocity, -0.036, 1e-12) << "a new speed keeps the direction";
}

TEST_F(ControllerTypesTest, AUnitPointMovesBetweenSeventyFiveBelowAndAHundredAndFiftyAbove) {
  for (double distance : {50.0, 200.0}) {
    SketchObject* unit = s.Build(kCodeUnitPointX, {s.Point(200, 200 + distance)}, {distance});
    MotionController* m = Make(unit, nullptr, kMotionUnitPoint, 0, 1, 1.8);
    auto* u = static_cast<UnitPointData*>(ControllerTypeData(m));
    // The lower bound is the distance less 75 but at least 1, and the upper bound lies 150 above
    // the lower one. From 50 the range is 1 to 151, from 200 it is 125 to 275.
    EXPECT_EQ(u->low, distance == 50 ? 1 : 125);
    EXPECT_EQ(u->high, distance == 50 ? 151 : 275);
  }
  SketchObject* unit = s.Build(kCodeUnitPointX, {s.Point(100, 100)}, {200});
  MotionController* m = Make(unit, nullptr, kMotionUnitPoint, 0, 1, 1.8);
  PathParameter at274{};
  at274.t = 274;
  WritePointParameter(unit, 2, at274);
  Step(m);
  EXPECT_NEAR(T(unit), 274.2, 1e-9) << "2 x 275 - 275.8";
  // For a unit point the direction is the sign of the speed itself, so a reflection at the upper
  // bound leaves the speed negative.
  EXPECT_DOUBLE_EQ(m->speed, -1.8);
  // The first step down from 1.5 would reach -0.3, so the lower bound comes into play at once.
  SketchObject* near = s.Build(kCodeUnitPointX, {s.Point(100, 400)}, {1.5});
  MotionController* down = Make(near, nullptr, kMotionUnitPoint, 0, 0, 1.8);
  for (int i = 0; i < 100; ++i) Step(down);
  EXPECT_GE(T(near), 1) << "never a distance below 1";
}

TEST_F(ControllerTypesTest, RandomJumpsComeOnTheirIntervalAndASingleJumpEnds) {
  SketchObject* on = s.Build(kCodePointOnPath, {segment}, {0.5});
  MotionController* m = Make(on, segment, kMotionRandomJumps, 0, 1, kBase * 3);  // relative speed 1
  EXPECT_TRUE(Step(m));
  double first = T(on);
  EXPECT_NE(first, 0.5) << "the first jump comes at once";
  // The clock stops one millisecond short of the interval, then moves by that one, so the two
  // steps test both sides of the limit.
  s.AdvanceClock(999);
  Step(m);
  EXPECT_EQ(T(on), first) << "not before 1000 ms";
  s.AdvanceClock(1);
  Step(m);
  EXPECT_NE(T(on), first);
  GetMotionControllerOps(kMotionRandomJumps)->setSpeed(m, kBase * 3 * 200, 0);
  // The clock is not advanced in this loop, so the jumps cannot come from elapsed time.
  for (int i = 0; i < 5; ++i) {
    double before = T(on);
    Step(m);
    EXPECT_NE(T(on), before) << "from relative speed 200 every frame";
  }
  MotionController* once = Make(on, segment, kMotionRandomJumps, 1, 1, kBase * 3);
  EXPECT_FALSE(Step(once));
}

TEST_F(ControllerTypesTest, ARandomWalkStaysFiniteAndIsSteeredOffTheEdges) {
  SketchObject* p = s.Point(10, 300);
  MotionController* m = Make(p, nullptr, kMotionRandomWalk, 0, 1, 1.8);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(Step(m));
  PointD at = SketchHarness::PositionOf(p);
  // The point starts 10 from the left edge and takes steps of random direction, so a place beyond
  // 60 after 100 frames shows the steering.
  EXPECT_GT(at.x, 60) << "pushed away from the left edge";
  EXPECT_TRUE(std::isfinite(at.y));
  MotionController* single = Make(p, nullptr, kMotionRandomWalk, 1, 1, 1.8);
  EXPECT_FALSE(Step(single));
}

TEST_F(ControllerTypesTest, TowardATargetArrivesOnTheFrameItsDistanceTakesAndJumpsAtSpeedZero) {
  SketchObject* p = s.Point(0, 0);
  SketchObject* q = s.Point(30, 40);  // 50 away
  MotionController* m = Make(p, q, kMotionTowardTarget, kTargetCapture, 1, 7);
  // Counting starts at 1 because the final step returns false and does not enter the loop body.
  // Seven steps of 7 cover 49 of the 50 pixels, the eighth arrives, and the ninth reports the end.
  int32_t frames = 1;
  while (Step(m)) ++frames;
  EXPECT_EQ(frames, 8 + 1) << "ceil(50 / 7) frames to arrive, then one more";
  EXPECT_EQ(SketchHarness::PositionOf(p).x, 30);
  EXPECT_EQ(SketchHarness::PositionOf(p).y, 40);
  SketchObject* r = s.Point(100, 100);
  MotionController* jump = Make(r, q, kMotionTowardTarget, kTargetCapture, 1, 0);
  EXPECT_TRUE(Step(jump));
  EXPECT_EQ(SketchHarness::PositionOf(r).x, 100) << "nothing on the first frame";
  EXPECT_FALSE(Step(jump));
  EXPECT_EQ(SketchHarness::PositionOf(r).x, 30);
}

TEST_F(ControllerTypesTest, ValidationGivesItsCodes) {
  // Validation overwrites this with its result, and -1 is none of the codes expected below.
  int32_t code = -1;
  SketchObject* on = s.Build(kCodePointOnPath, {segment}, {0.5});
  segment->defined = 0;
  Make(on, segment, kMotionAlongPath, 0, 1, 1.8, &code);
  EXPECT_EQ(code, 102) << "an undefined path";
  segment->defined = 1;
  // The point at parameter 0.5 lies at (50, 0), so this target is 0.03 away and inside the 0.05
  // limit.
  SketchObject* there = s.Point(50, 0.03);
  Make(on, there, kMotionTowardTarget, kTargetCapture, 1, 1.8, &code);
  EXPECT_EQ(code, 107) << "a point on a path already within 0.05 of its target";
  SketchObject* gone = s.Point(1, 1);
  gone->defined = 0;
  Make(s.Point(5, 5), gone, kMotionTowardTarget, kTargetCapture, 1, 1.8, &code);
  EXPECT_EQ(code, 106);
  Make(s.Point(5, 5), gone, kMotionTowardTarget, kTargetFollow, 1, 1.8, &code);
  EXPECT_EQ(code, 0) << "a followed target may be undefined for now";
}

TEST_F(ControllerTypesTest, AParameterStepsByItsAmountOverItsSecondsOrAtRandomOnce) {
  // Continuous, up from 0 in 0..10: 2 a second, 0.032 a frame.
  SketchObject* p = MakeParameter(0, 0, 10, 2, 1, 0);
  ASSERT_NE(p, nullptr);
  MotionController* m = Make(p, nullptr, kMotionParameter, 0, 1, kBase * 3);
  EXPECT_TRUE(Step(m));
  // An amount of 2 over 1 second gives 0.032 for a frame of 16 ms.
  EXPECT_NEAR(GetParameterValue(p), 0.032, 1e-9);
  // Back and forth reflects at the bound ahead.
  SketchObject* q = MakeParameter(9.99, 0, 10, 2, 1, 2);
  MotionController* bounce = Make(q, nullptr, kMotionParameter, 0, 1, kBase * 3);
  Step(bounce);
  // 9.99 + 0.032 is 10.022, and the 0.022 past the bound of 10 is mirrored back to 9.978.
  EXPECT_NEAR(GetParameterValue(q), 9.978, 1e-9);
  // Negative seconds count as their size; a range of no width changes nothing.
  SketchObject* r = MakeParameter(5, 5, 5, 2, -1, 0);
  MotionController* flat = Make(r, nullptr, kMotionParameter, 0, 1, kBase * 3);
  EXPECT_NEAR(static_cast<ParameterMotionData*>(ControllerTypeData(flat))->step, 0.032, 1e-9);
  Step(flat);
  EXPECT_EQ(GetParameterValue(r), 5);
  // At random and once: one change, then the motion ends.
  MotionController* once = NewMotionController(p, nullptr, kMotionParameter, 0, 1, nullptr);
  // This controller is made without the helper because its settings must be in place before it is
  // validated; it is added to the list by hand so that the fixture frees it.
  made.push_back(once);
  SetParameterMotion(once, 0, 10, 1, 1, true, 3, true);
  GetMotionControllerOps(kMotionParameter)->validate(once);
  double before = GetParameterValue(p);
  EXPECT_FALSE(Step(once));
  EXPECT_NE(GetParameterValue(p), before);
  EXPECT_GE(GetParameterValue(p), 0);
  EXPECT_LE(GetParameterValue(p), 10);
  // No longer a parameter: the step ends it.
  p->type = 2;
  EXPECT_FALSE(Step(m));
  // The type is put back so that the object is a parameter again when the fixture frees its
  // controllers and the page goes.
  p->type = 62;
}

}  // namespace
