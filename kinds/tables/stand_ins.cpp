// Least stand-ins for what other parts of the engine will supply (see
// stand_ins.h). The command stand-in is installed only into a slot that is
// still empty.
#include "kinds/tables/stand_ins.h"

#include <span>

#include "core/base/engine_memory.h"
#include "core/commands/command_table.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace stand_in {

MarkupNode* FlattenTextTreeCopy(const MarkupNode* tree, bool, bool joinLines) {
  if (!tree) return nullptr;
  WriteOptions options{};
  options.flags = static_cast<uint16_t>(kWriteShownChoice | (joinLines ? kWriteStacksAsRows : 0));
  const size_t length = WriteMarkup(tree, {}, &options);
  char* text = static_cast<char*>(EngineAlloc(length + 1, 0));
  if (!text) return nullptr;
  WriteMarkup(tree, std::span<char>(text, length), &options);
  MarkupNode* copy = nullptr;
  const int32_t r = ParseMarkup(&copy, std::string_view(text, length), nullptr);
  EngineFree(text);
  return r < kParseOutOfMemory ? copy : nullptr;
}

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
