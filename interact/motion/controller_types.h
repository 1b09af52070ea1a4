// The six motion controller types behind the MotionControllerOps table:
// their type data, the speed clamp they share, and the set-up entries by
// which an animate button's entries (re-)configure a controller made for
// its targets. Only the motion manager's files and the animation entries
// reach into a controller's type data, through here.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"

struct DragPlanEntry;
struct MotionController;
struct PathRow;
struct SketchObject;

// The speed every type clamps to: base speed x 3.0000000000000004e-05 to
// base speed x 30000 (the sign, a direction for some types, is kept).
inline constexpr double kSlowestSpeedFactor = 3.0000000000000004e-05;
inline constexpr double kFastestSpeedFactor = 30000;

// Type 0's modes (a point along its path).
enum PathMotionMode : int32_t {
  kPathContinuous = 0,   // round and round (wraps at the range's ends)
  kPathBackAndForth = 1, // reflects at the range's ends
  kPathOnceAround = 2,   // once, ending where it started
};

// Types 0 and 2 (along a path, random jumps along it) share one record, so
// that an entry can turn the one into the other in place.
struct PathMotionData {
  SketchObject* path;
  const PathRow* row;
  int32_t onPath;        // the driven point lies on this path: its stored parameter is kept too
  int32_t pathCounter;   // the path's change counter when the velocity was computed
  int32_t closed;        // the path has no ends (parameters wrap rather than clamp)
  double t;
  double velocity;       // parameter units per frame; its sign is the direction
  double target;         // mode 2: where the motion ends
  double low, high;      // the range
  int32_t mode;          // PathMotionMode
  int32_t backward;
  // Type 2.
  int32_t continuing;    // false for a single jump
  uint32_t jumpDeadline;
};

// Type 1, a random walk of a free point.
struct RandomWalkData {
  double heading;      // radians
  int32_t continuing;  // false when made for a single step
};

// Type 3, the unit point of a coordinate system (its parameter: the distance from the origin).
struct UnitPointData {
  double low, high;
};

// Type 4's target modes.
enum TargetMode : int32_t {
  kTargetCapture = 0,  // the target's position taken once
  kTargetFixed = 1,    // a fixed position
  kTargetFollow = 2,   // follows the target while it moves
};

// Type 4, toward a target.
struct TowardTargetData {
  SketchObject* target;
  PointD at;             // the target position
  int32_t mode;          // TargetMode
  int32_t framesDone;    // frames since the step was computed
  int32_t frames;        // frames to the target (0: there already)
  double dx, dy;         // the move per frame
  int32_t targetCounter;
  int32_t reReadPosition;
  int32_t reReadTarget;
  DragPlanEntry* plan;   // owned; for objects that are not points held on a path or axis
  int32_t jump;          // speed 0: the point jumps
  int32_t extraFrame;
  // A point on a path.
  SketchObject* path;
  const PathRow* row;
  int32_t pathCounter;
  int32_t closed;
  double current, targetParameter;
  double low, high;
  double parameterStep;
};

// Type 5, a parameter.
struct ParameterMotionData {
  int32_t continuous;
  double step;          // value change per frame (continuous) or per interval
  uint32_t deadline;
  double interval;      // milliseconds between discrete steps
  double baseStep;
  double seconds;
  double target;        // mode 2: the starting value
  double low, high;
  int32_t mode;         // PathMotionMode
  int32_t decreasing;
  int32_t firstFrame;
  int32_t random;
  int32_t startType;    // the parameter's type at start
  int32_t unitKind;     // 0 none, 1 angle, 2 distance
  int32_t unit;         // the page's unit of that kind when last seen
};

/* The base speed of every speed computation (the preference, 0.6 by default). */
double BaseMotionSpeed();

/* A speed clamped to the range every type keeps (NaN and 0 become the slowest, the sign kept). */
double ClampControllerSpeed(double speed);

/* Moves an object by (dx, dy) through its kind's geometry mapping. */
void TranslateObject(SketchObject* object, double dx, double dy);

/* Fills the six rows of the MotionControllerOps table. */
void InstallMotionControllers();

// --- Set-up by animation entries ------------------------------------------------------

/* Re-initialises a path motion (type 0 or 2, made type 0) along its path in a mode and direction at a speed. */
void SetPathMotion(MotionController* controller, int32_t mode, bool forward, double speed);

/* Turns a path motion into random jumps along the same path (type 2), a single jump when once. */
void SetRandomJumps(MotionController* controller, bool once, double speed);

/*
** Sets a parameter motion up from settings in the page's units: range,
** amount per step, seconds per step (clamped to 0.001-3600, 0 taken as 1),
** continuous or in steps, direction (0 up, 1 down, 2 back and forth, 3 at
** random) and once.
*/
void SetParameterMotion(MotionController* controller, double low, double high, double amount, double seconds,
                        bool continuous, int32_t direction, bool once);
