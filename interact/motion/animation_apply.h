// Applying an animate button's entries to the controllers made for its
// targets: the direction, once-only, speed and (for parameters) range and
// steps of each target's entry set its controller up before it starts.
#pragma once

#include "core/base/list_pool.h"

struct AnimationEntry;
struct MotionController;

/*
** Adjusts a freshly made controller by its target's entry (speed = word 1 x
** the base speed): a path motion goes forward or backward (once around with
** once-only, else round and round), back and forth, or turns into random
** jumps along the path (a single one with once-only), directions 4-7 leave
** it as made; a random walk and a unit point take the speed; a parameter
** takes its range, amount, seconds, continuity, direction and once-only,
** in the page's units. Other types are left alone.
*/
void ApplyAnimationEntry(const AnimationEntry* entry, MotionController* controller);

/*
** Applies to each controller of the chain (temporary links) the entry of its
** driven object's place in the target list; controllers of objects not
** among the targets are left as made.
*/
void ApplyAnimationEntries(MotionController* chain, HandleList targets, HandleList entries);
