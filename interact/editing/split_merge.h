// Split and merge: changing how points are connected without building the
// figure again. A free point shared by independent constructions splits
// into one point per construction; a point built on its parents (on a
// path, an intersection, a midpoint) splits from them and becomes free; two
// points merge into one, their dependents re-parented (objects that become
// identical merge too, those whose parents are no longer distinct go); a
// free point merges onto a path. Each change is one undo step whose undo
// restores every parent list, path parameter and position exactly.
//
// The undo entries are this file's: 7 a point split from its parents, 6 a
// point split into groups, 4 a point made a point on a path, 3 objects
// replaced by others or removed (it also carries out the parent lists of
// the 25 entry that follows it), 25 parent lists, 28 objects whose
// orientation was reversed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/result_code.h"
#include "core/base/work_array.h"

struct SketchObject;

// Alert: "The children of that point cannot be split apart."
inline constexpr ResultCode kResultCannotSplit = 110;

/* Split Point (parameter 0, into its dependents' groups) and Split From its parents (1): command handler 14. */
int32_t SplitCommand(uint32_t parameter);

/* Merge two points (parameter 0) and merge a point onto a path (1): command handler 15. */
int32_t MergeCommand(uint32_t parameter);

/*
** The groups of a point's dependents: dependents bound by a construction
** that binds its parents (construction flag 0x20) form one group with
** those parents (axes and unit points with their whole coordinate system);
** every other dependent is a group of its own. The number of groups.
*/
int32_t DependentGroupCount(SketchObject* point);

/*
** The group (0, 1, ...) of each of the given dependents of the point, the
** groups numbered in the order of their first dependent; false when memory
** ran out.
*/
bool AssignDependentGroups(SketchObject* point, SketchObject* const* dependents, size_t count,
                           WorkArray<int32_t, 16>* groups);

/* Whether `object` depends on `on` (an ancestor walk). */
bool DependsOn(SketchObject* object, SketchObject* on);

/* Registers the undo entries' operations and the command handlers. */
void InstallSplitMerge();

// The installers of the two halves.
void InstallSplitUndo();
void InstallMergeUndo();
