// Action buttons as the rest of the engine sees them, and the animation
// entry of an animate button's target.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/list_pool.h"
#include "core/base/result_code.h"

struct PageLinkTarget;
struct SketchObject;

// AnimationEntry: eight 32-bit words per target of an animate button. Words
// 1 to 4 hold PackedReal32 numbers.
struct AnimationEntry {
  uint32_t flags;        // AnimationFlag bits
  uint32_t speed;        // points: a multiple of the base speed; parameters: change per step
  uint32_t step;         // parameters: seconds per step
  uint32_t low;          // parameters, internal units
  uint32_t high;
  uint32_t reserved[3];  // 0
};
static_assert(sizeof(AnimationEntry) == 8 * 4, "an animation entry is eight 32-bit words");

enum AnimationFlag : uint32_t {
  kAnimationCustomSpeed = 1u << 24,
  kAnimationDistanceParameter = 1u << 25,
  kAnimationAngleParameter = 1u << 26,
  kAnimationDiscretely = 1u << 27,
  kAnimationDirectionShift = 28,  // 3 bits: 0 forward, 1 backward, 2 both ways, 3 random
  kAnimationDirectionMask = 7u << 28,
  kAnimationOnceOnly = 1u << 31,
};

/* Presets an entry: flags 0, speed 3, step 0, range 0 to 100. */
void InitAnimationEntry(AnimationEntry* entry);

/* The targets and animation entries a new animate button over the chain would get. */
bool InitAnimationEntriesForTargets(SketchObject* chain, HandleList* targets, HandleList* entries);

/* A new action button (type 0-7) over the targets with per-target data; null when memory is short. */
SketchObject* CreateActionButton(int32_t type, HandleList targets, HandleList data, int32_t askProperties,
                                 int32_t recordUndo);

/* Presses the button; a result code (0 success). */
ResultCode PressActionButton(SketchObject* button);

/* Writes the button's default caption into buffer (size bytes); may lower *origin. */
void DefaultButtonCaption(SketchObject* button, char* buffer, int32_t size, int32_t* origin);

/* Re-syncs the hide/show buttons among the object's children after its visibility changed. */
void SyncHideShowButtonsOf(SketchObject* object);

/* Runs the current page's button timers whose deadline has passed. */
void RunDueButtonTimers();

/* When the object leaving the page is a button, takes it off the timer list and resets what it ran. */
void DetachActionButton(SketchObject* object);

/* One more running thing holds the button (a controller it started); the first redraws it as running. */
void BeginButtonRun(SketchObject* button);

/* One running thing lets the button go; the last redraws it as idle. */
void EndButtonRun(SketchObject* button);

/* Whether something the button started still runs. */
bool IsButtonRunning(const SketchObject* button);

/* Whether the point lies on the button's face. */
bool HitButtonFace(const SketchObject* button, PointD point);

/* The button id of an action button (what link buttons press); 0 for any other object. */
int32_t ActionButtonId(const SketchObject* object);

/* The page target of a link-to-page button; null for any other object. */
PageLinkTarget* PageLinkOf(SketchObject* object);
