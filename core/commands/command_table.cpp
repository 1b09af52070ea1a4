/*
 * Holds two live arrays of function pointers, copied from constant built-in tables and then
 * changed slot by slot at run time. Lookup and registration share the same range test, so an index
 * outside a table never reaches the arrays. Registering overwrites without looking at the old
 * value, so the last caller wins until a reset copies the built-in tables back.
 */
#include "core/commands/command_table.h"

#include <array>

#include "core/commands/command_rows.h"
#include "core/commands/command_states.h"
#include "core/commands/engine_startup.h"
#include "core/undo/undo.h"

namespace {

using HandlerTable = std::array<CommandHandler, kCommandHandlerCount>;
using StateTable = std::array<CommandStateFn, kCommandStateCount>;

// The built-in handlers; the other slots are registered by their owners.
constexpr HandlerTable kBuiltInHandlers = [] {
  // The empty braces set each slot to null first, and callers take null from a lookup as an empty
  // slot.
  HandlerTable t{};
  t[kHandlerQuit] = QuitCommand;
  t[kHandlerUndo] = UndoCommand;
  t[kHandlerDoNothing] = DoNothing;
  return t;
}();

// The built-in state functions. 1 (programs), 6, 7, 11, 16 and 17 are
// registered by their owners, 14 and 15 (Save, Close) by the documents;
// 4 stays empty.
constexpr StateTable kBuiltInStates = [] {
  StateTable t{};
  t[kStateGeneric] = GenericCommandState;
  t[kStateUndoRedo] = UndoRedoCommandState;
  t[kStateSplitMerge] = SplitMergeCommandState;
  t[kStateToolbox] = ToolboxCommandState;
  t[kStateGrid] = GridCommandState;
  t[kStateShowAllHidden] = ShowAllHiddenCommandState;
  t[kStateEraseTraces] = EraseTracesCommandState;
  t[kStateTextBar] = TextBarCommandState;
  t[kStateWithPage] = PageCommandState;
  return t;
}();

HandlerTable g_handlers = kBuiltInHandlers;
StateTable g_states = kBuiltInStates;

}  // namespace

CommandHandler GetCommandHandler(int32_t index) {
  // Tested while still signed: -1 cast to size_t would become a huge index.
  if (index < 0 || index >= kCommandHandlerCount) return nullptr;
  return g_handlers[static_cast<size_t>(index)];
}

bool RegisterCommandHandler(int32_t index, CommandHandler handler) {
  if (index < 0 || index >= kCommandHandlerCount) return false;
  // Built-in slots are not protected: registering at kHandlerQuit replaces QuitCommand until
  // ResetCommandTables runs.
  g_handlers[static_cast<size_t>(index)] = handler;
  return true;
}

CommandStateFn GetCommandStateFunction(int32_t index) {
  if (index < 0 || index >= kCommandStateCount) return nullptr;
  return g_states[static_cast<size_t>(index)];
}

bool RegisterCommandStateFunction(int32_t index, CommandStateFn function) {
  if (index < 0 || index >= kCommandStateCount) return false;
  g_states[static_cast<size_t>(index)] = function;
  return true;
}

void ResetCommandTables() {
  g_handlers = kBuiltInHandlers;
  g_states = kBuiltInStates;
}

int32_t DoNothing(uint32_t) { return 0; }
