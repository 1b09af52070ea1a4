// The Construct Locus command and the background check of whether the
// selection can define a locus: a driver point (selected), a traced object
// that depends on it (selected) and a path that does not (selected, or the
// path of the driver when exactly two objects are selected).
//
// The check is an idle task of priority 10 that takes one candidate driver
// per step, started by the Locus menu row's state program for its menu
// entry (restart 1) and stopped when a page becomes the front page
// (restart 0). It works on the front page it started for and ends, with no
// locus, as soon as that page is no longer the front page or its selection
// changes, so it never holds objects of a page that is gone.
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"

struct SketchObject;

/*
** Removes the check task when it is queued (its answer is forgotten); with
** restart, starts the check again on the front page for the menu entry (-1:
** none), which is disabled when the check ends with no locus.
*/
void RestartLocusCheckTask(int32_t menuEntry, int32_t restart);

/* Whether the check task is queued. */
bool LocusCheckQueued();

/*
** Handler 9: finishes a pending check at once (or checks the current
** page's selection when none ran for it), shows alert 109 when the
** selection does not define a locus, and otherwise constructs the locus
** (ConstructLocus). Answers 1 when a locus was made or reused.
*/
int32_t ConstructLocusCommand(uint32_t parameter);

/*
** The parents of a locus: the traced object, the path, the driver, then
** every object that depends on the driver and leads to the traced object,
** in construction order, ending with the traced object. False (and no list)
** when the path depends on the driver, the traced object does not, or
** memory is short.
*/
bool MakeLocusParents(SketchObject* traced, SketchObject* driver, SketchObject* path, HandleList* parents);

/*
** Makes (or reuses) the locus of the traced object as the driver runs along
** the path, as one undo step; a new locus is computed; the locus alone
** becomes the selection. Null when the objects define no locus or memory is
** short.
*/
SketchObject* ConstructLocus(SketchObject* traced, SketchObject* driver, SketchObject* path, bool* reused);

/* Registers handler 9; idempotent. */
void InstallLocusCommand();
