// Walks over the dependency graph of the current page: the dependents of
// objects in construction order, ancestors and descendants. Walks mark what
// they reach with visit stamps (a page counter copied into the objects), so
// no clearing pass is ever needed, and they are iterative: no chain of
// dependencies is too long for them.
#pragma once

#include <cstdint>

struct SketchObject;

/*
** Takes the next visit stamp of the current page. When the counter wraps,
** every object of the order is reset first, so a stamp is never mistaken
** for an old one.
*/
int32_t NextVisitStamp();

/* False when the object already carries the stamp; otherwise stores it and answers true. */
bool StampVisit(SketchObject* object, int32_t stamp);

/*
** Chains the dependents of objects in construction order through their
** scratch links, each after all of its parents.
**
** Single start (singleStart, or *head's scratch link null): the chain is
** *head followed by everything that depends on it; an object outside the
** construction order has none. Several starts (*head a scratch chain): the
** chain is rebuilt from the starting objects in the order and everything
** that depends on them, in construction order, and *head becomes its first
** object (null when none of them is in the order).
**
** Returns the number of objects in the chain. The work is proportional to
** the objects collected and their children, not to the page.
*/
uint32_t CollectDependents(SketchObject** head, bool singleStart);

/* Reverses a scratch chain in place. */
void ReverseScratchList(SketchObject** head);

/*
** A walk's callback: answers nonzero to walk on through the object. The
** value is the caller's (usually a visit stamp for StampVisit).
*/
using WalkCallback = int32_t (*)(SketchObject* object, intptr_t value);

/*
** Calls callback on the start object (when includeStart) or on each of its
** parents, and on the parents of every object for which it answers nonzero,
** depth first in list order, exactly as a recursive walk would. There are
** no visited marks: the callback decides. False when memory ran out (the
** walk then stopped early).
**
** Walks must not be nested (a nested walk would take stamps under the outer
** walk's feet); debug builds assert it.
*/
bool WalkAncestors(bool includeStart, SketchObject* object, WalkCallback callback, intptr_t value);

/* The same through the children. */
bool WalkDescendants(bool includeStart, SketchObject* object, WalkCallback callback, intptr_t value);

/* Depth of walks in progress (0 outside a walk). */
int32_t WalkDepth();
