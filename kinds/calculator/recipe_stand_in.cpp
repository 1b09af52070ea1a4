// Stand-in: plotting the selected functions (construction recipe 111,
// "coordinate system; each calculation: function plot") until the engine's
// recipe handler is registered in command slot 0; PlotFunctionCommand uses
// that handler as soon as it is there.
#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "kinds/calculator/calculator_run.h"
#include "kinds/values/calculations.h"

namespace {

// Lives on the stack of PlotSelectedFunctions, which owns the list and frees it after the
// transaction; CreatePlot only reads it.
struct PlotRun {
  HandleList functions;
  SketchObject* system;
};

SketchObject* CreatePlot(int32_t index, void* data, int32_t* status) {
  auto* run = static_cast<PlotRun*>(data);
  HandleList parents = 0;
  // The function goes in as the first parent and the coordinate system as the second. If either
  // append fails, the partial list is freed and no plot is made.
  if (!ListAppend(&parents, ListItemAt(run->functions, static_cast<uint16_t>(index))) ||
      !ListAppendObject(&parents, run->system)) {
    ListFree(&parents);
    return nullptr;
  }
  return CreateObjectByCode(kCodeFunctionPlot, nullptr, parents, 0, true, false, status);
}

}  // namespace

int32_t PlotSelectedFunctions() {
  if (!CurrentPage()) return 0;
  PlotRun run = {};
  HandleList selection = 0;
  uint32_t count = 0;
  if (!SnapshotSelection(&count, &selection, 0)) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    SketchObject* o = ObjectAt(selection, static_cast<uint16_t>(i));
    // A failed append ends the gathering; the functions already in the list still go on to be
    // plotted.
    if (IsFunctionObject(o) && !ListAppendObject(&run.functions, o)) break;
  }
  ListFree(&selection);
  bool created = false;
  const int32_t n = static_cast<int32_t>(ListCount(run.functions));
  // The coordinate system is requested only when there is a function to plot. Otherwise it stays
  // null, which skips the transaction and makes the result 0.
  if (n > 0) run.system = GetMarkedCoordinateSystem(0, true, &created, nullptr, nullptr);
  SketchObject* last = run.system ? ConstructTransaction(true, false, n, CreatePlot, nullptr, &run, kUndoTypeFromSelection)
                                  : nullptr;
  ListFree(&run.functions);
  return last ? 1 : 0;
}
