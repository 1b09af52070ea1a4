// Motion controllers as the motion manager sees them: the common record of
// a controller and the MotionControllerOps table through which the manager
// calls its type. A controller moves one object, or the objects of one drag
// plan, a little on every motion frame.
//
// The six controller types (a point along its path, a random walk, random
// jumps, a unit point, a move toward a target, a parameter) fill their rows
// when the interaction layer is installed (InstallMotionControllers,
// interact/motion/controller_types.h); a row left empty makes no
// controller. Tests may fill a row of their own through
// MutableMotionControllerOps.
#pragma once

#include <cstdint>

struct SketchObject;

inline constexpr int32_t kMotionControllerTypes = 6;

enum MotionControllerType : int32_t {
  kMotionAlongPath = 0,
  kMotionRandomWalk = 1,
  kMotionRandomJumps = 2,
  kMotionUnitPoint = 3,
  kMotionTowardTarget = 4,
  kMotionParameter = 5,
};

struct MotionController {
  MotionController* temporaryLink;  // chains of MakeMotionControllers and ListControllers
  SketchObject* startingButton;     // the button whose press started it, or null
  int32_t batchMark;                // set by a move button while it starts its controllers
  MotionController* next;           // the page's controller list; NotLinkedController() while unlinked
  int32_t removalPending;           // marked for removal during a walk
  int32_t type;                     // MotionControllerType: the row of MotionControllerOps
  int32_t suspended;                // a drag has taken the driven object
  int32_t remark;                   // the moving set must mark this controller's objects again
  int32_t timeLimited;              // the controller has a deadline
  uint32_t deadline;                // tick-count deadline; once passed the controller is removed
  SketchObject* driven;             // the object it moves or changes
  double speed;                     // kept by the type's operations: what MotionSpeedRange reads
  int32_t randomMotion;             // kept by the type's operations: a parameter stepped at random
  // The type's own data follows the record (MotionControllerOps::typeDataSize bytes).
};

/* The type data after the common record. */
inline void* ControllerTypeData(MotionController* controller) { return controller + 1; }

/* The -1 of an unlinked controller's next link. */
inline MotionController* NotLinkedController() { return reinterpret_cast<MotionController*>(~uintptr_t{0}); }

// The operations of a controller type, in this order. Every slot may be
// null and every caller skips a null slot.
struct MotionControllerOps {
  int32_t typeDataSize;  // bytes of type data after the common record
  // 0: fills the type data (target or path, type, mode, forward flag, speed or setting).
  void (*init)(MotionController* controller, void* target, int32_t type, int32_t mode, int32_t forward,
               const double* speed);
  int32_t (*validate)(MotionController* controller);                   // 1: 0 or a result code
  void (*setSpeed)(MotionController* controller, double value, int32_t factor);  // 2
  void (*reverse)(MotionController* controller);                       // 3
  void (*free)(MotionController* controller);                          // 4: owned type data
  void (*suspend)(MotionController* controller, int32_t suspended);    // 5
  bool (*step)(MotionController* controller);                          // 6: false when finished
  // 7: the index-th driven object and whether its value is driven; 0 past the last.
  int32_t (*drivenObject)(MotionController* controller, int32_t index, SketchObject** object, int32_t* valueDriven);
  bool (*involves)(MotionController* controller, const SketchObject* object);  // 8
};

/* The row of a type; null outside 0-5. */
const MotionControllerOps* GetMotionControllerOps(int32_t type);
MotionControllerOps* MutableMotionControllerOps(int32_t type);

/* Empties every row (tests). */
void ResetMotionControllerOps();

/*
** A new controller of a type over the object: the common fields cleared,
** both links unlinked, and the type's init with the other arguments. Null
** when memory is short, and for a type outside 0-5 or whose row has no init.
*/
MotionController* NewMotionController(SketchObject* object, void* target, int32_t type, int32_t mode,
                                      int32_t forward, const double* speed);

/* Ends the starting button's run and frees the record (the type's free operation is the caller's). */
void FreeMotionController(MotionController* controller);

/*
** The index-th object the controller drives, through its type's
** drivenObject, or the driven object itself when the type has none (index
** 0 only). Nonzero when there is an index-th object; callers count up from
** 0 until the answer is 0.
*/
int32_t ControllerDrivenObject(MotionController* controller, int32_t index, SketchObject** object,
                               int32_t* valueDriven);
