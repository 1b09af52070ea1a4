/*
 * Forwards construction gestures through a replaceable table of function pointers. Each forwarder
 * tests its own entry before calling it, so a partly filled table works.
 */
#include "interact/toolbox/tool_entries.h"

namespace {

constexpr ConstructionEntries kNoEntries = {};
// Never null: it starts at the empty table, and SetConstructionEntries returns it there for null,
// so the forwarders test only the entry.
const ConstructionEntries* g_entries = &kNoEntries;

}  // namespace

// The caller's table must outlive its installation, since later gestures read through this
// pointer.
void SetConstructionEntries(const ConstructionEntries* entries) { g_entries = entries ? entries : &kNoEntries; }

const ConstructionEntries& InstalledConstructionEntries() { return *g_entries; }

namespace tool_entries {

void ConstructMouseDown(int32_t flags, PointerPoint point) {
  if (g_entries->mouseDown) g_entries->mouseDown(flags, point);
}

void ConstructMouseUp(int32_t flags, PointerPoint point) {
  if (g_entries->mouseUp) g_entries->mouseUp(flags, point);
}

void ConstructPointerStep(int32_t flags, PointerPoint point) {
  if (g_entries->pointerStep) g_entries->pointerStep(flags, point);
}

void ForgetConstructionObject(SketchObject* object) {
  if (g_entries->forgetObject) g_entries->forgetObject(object);
}

void EndConstruction(bool abort, bool resetPointer, bool selectDefault) {
  if (g_entries->endConstruction) g_entries->endConstruction(abort, resetPointer, selectDefault);
}

}  // namespace tool_entries
