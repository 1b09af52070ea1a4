/*
 * Connects the engine's functions to the command table. One static table pairs each slot with its
 * handler and a loop registers the rows; the state function, the selection summary and the source
 * of button types go in by calls of their own after it.
 */
#include "interact/commands/engine_commands.h"

#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "interact/targets/action_buttons.h"
#include "interact/commands/selection_state.h"
#include "interact/commands/state_programs.h"
#include "text/labels/object_descriptions.h"

// A new handler needs only a row in the table here, since the loop below registers whatever the
// table holds.
void InstallEngineCommands() {
  // clang-format off
  //   command-table slot          handler
  static constexpr struct { int32_t slot; CommandHandler handler; } kHandlers[] = {
    {kHandlerConstructByRecipe,    ConstructByRecipe},
    {kHandlerConnectPoints,        ConnectPointsCommand},
    {kHandlerIntersection,         ConstructIntersection},
    {kHandlerPointOnObject,        PointOnObjectCommand},
    {kHandlerMark,                 MarkCommand},
    {kHandlerHide,                 HideCommand},
    {kHandlerShowAllHidden,        ShowAllHiddenCommand},
    {kHandlerTrace,                TraceCommand},
    {kHandlerClear,                ClearCommand},
    {kHandlerSelectRelatives,      SelectRelativesCommand},
    {kHandlerActionButton,         ActionButtonCommand},
    {kHandlerShowLabels,           ShowLabelsCommand},
    {kHandlerToolbox,              ToolboxCommand},
    {kHandlerLineStyle,            LineStyleCommand},
    {kHandlerEquation,             EquationCommand},
  };
  // clang-format on
  for (const auto& row : kHandlers) RegisterCommandHandler(row.slot, row.handler);
  RegisterCommandStateFunction(kStateProgram, EvalCommandStateProgram);
  RegisterSelectionSummary(SummarizeSelection);
  // This is the same function that InstallAppletButtonSource gives to the web page export, so both
  // read a button alike.
  SetButtonTypeSource(ActionButtonTypeAndOptions);
}
