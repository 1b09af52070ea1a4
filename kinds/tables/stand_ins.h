// Stand-ins, in their least form, for functions of other parts of the
// engine that tables and the Graph commands call but that are not built
// yet: the flattened copy of merged text, the command-state programs of the
// Graph, Measure and Table rows, and the construction recipes and handlers
// those rows run. They live in a namespace of their own so that the real
// ones can take the plain names; the command stand-ins only fill slots of
// the command tables that are still empty, so the real programs and
// handlers win whenever they are installed, before or after these.
#pragma once

#include <cstdint>

struct MarkupNode;

namespace stand_in {

/*
** A copy of the tree with every choice frozen to its shown alternative and,
** with joinLines, each line stack written as one row. Least form of merged
** text's copy: style spans keep their font and size. Null when memory is
** short.
*/
MarkupNode* FlattenTextTreeCopy(const MarkupNode* tree, bool flattenStyles, bool joinLines);

/*
** Fills the empty slots: the state programs of the rows 44, 45, 54, 55, 58,
** 59, 77, 78, 105 to 107 and 109 to 111 (the clauses of their rows, over
** counts of the selection by type), the recipes that make coordinates,
** equations, plots and tables (handler 0), marking the coordinate system
** (handler 5, slot 20), equations (handler 40) and plotting functions
** (handler 49).
*/
void InstallCommandStandIns();

}  // namespace stand_in
