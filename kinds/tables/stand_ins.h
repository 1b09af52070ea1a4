// Stand-ins, in their least form, for functions of other parts of the
// engine that tables and the Graph commands call but that are not built
// yet: the flattened copy of merged text and the Plot Function command.
// They live in a namespace of their own so that the real ones can take the
// plain names; the command stand-in only fills its slot of the command table
// while it is empty, so the real handler wins whenever it is installed,
// before or after it.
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
** Fills handler 49 while it is empty: plotting the selected functions
** through construction recipe 111, without the check of their definitions.
*/
void InstallCommandStandIns();

}  // namespace stand_in
