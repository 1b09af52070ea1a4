// Least stand-ins for what other parts of the engine will supply (see
// stand_ins.h). The command stand-in is installed only into a slot that is
// still empty.
#include "kinds/tables/stand_ins.h"


#include "core/commands/command_table.h"

namespace stand_in {

namespace {

constexpr uint32_t kRecipePlotFunctions = 111;  // the recipe that plots the selected functions

/* Plots the selected functions through the construction recipe that does it, as handler 0 runs it. */
int32_t PlotFunctionCommand(uint32_t) {
  CommandHandler recipe = GetCommandHandler(kHandlerConstructByRecipe);
  return recipe ? recipe(kRecipePlotFunctions) : 0;
}

}  // namespace

void InstallCommandStandIns() {
  constexpr int32_t kHandlerPlotFunctions = 49;
  if (!GetCommandHandler(kHandlerPlotFunctions)) RegisterCommandHandler(kHandlerPlotFunctions, PlotFunctionCommand);
}

}  // namespace stand_in
