// Steps with undo for tests of undo and redo: deleting, hiding and dragging
// the way the commands do, random steps for property tests, and a page
// snapshot that compares what each object stores.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/base/result_code.h"
#include "core/model/object_handle.h"

struct SketchObject;

/* Gives the point kind a geometry stream (its position), as the point kind does. */
void InstallPointGeometryStream();

/* Deletes the objects and what goes with them as one undo step (the Clear command's way). */
ResultCode DeleteWithUndo(std::vector<SketchObject*> objects);

/* Hides the selection as one undo step done by the undo machinery (the Hide command's way). */
ResultCode HideSelectionWithUndo();

/* Moves free points by (dx, dy) as one undo step of their motion state (a drag). */
ResultCode DragWithUndo(std::vector<SketchObject*> points, double dx, double dy);

/* One random step: a construction, a hide, a deletion or a drag; true when it recorded an undo step. */
bool RandomStepWithUndo(std::mt19937& random);

// What a snapshot of the page leaves out.
enum class SnapshotDetail {
  kEverything,
  // The kind data of undefined objects: an undefined object keeps its last
  // geometry, which undoing a drag that changed it does not restore (only
  // the moved objects' geometry is recorded; their dependents are computed).
  kNoUndefinedGeometry,
};

/*
** What every object on the current page stores, by handle: its header
** fields, parents and value lists, label origin and kind data bytes.
*/
std::map<ObjectHandle, std::string> SnapshotPage(SnapshotDetail detail = SnapshotDetail::kEverything);

/*
** The snapshot with the listed objects' state "hidden by the system" (4)
** read as "hidden by the user" (1), every other byte as it was: for
** objects that a step showed from state 4, which undoing the step hides
** again as the user does.
*/
std::map<ObjectHandle, std::string> ReadSystemHiddenAsUser(std::map<ObjectHandle, std::string> snapshot,
                                                          const std::set<ObjectHandle>& objects);

/* Frees the current page's undo records and every object on it. */
void ClearPage();
