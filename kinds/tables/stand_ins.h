// Stand-ins, in their least form, for functions of other parts of the
// engine that tables and the Graph commands call but that are not built
// yet: the Plot Function command.
// They live in a namespace of their own so that the real ones can take the
// plain names; the command stand-in only fills its slot of the command table
// while it is empty, so the real handler wins whenever it is installed,
// before or after it.
#pragma once

#include <cstdint>

namespace stand_in {

/*
** Fills handler 49 while it is empty: plotting the selected functions
** through construction recipe 111, without the check of their definitions.
*/
void InstallCommandStandIns();

}  // namespace stand_in
