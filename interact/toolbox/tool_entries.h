// The entries by which the pointer and the running modes hand a gesture to
// the construction tool in use: a press, a release and each move while a
// construction tool is active, an object that goes away, and ending the
// construction when its running mode stops. The pointer dispatches through
// this table rather than calling the construction run directly; the tools
// room fills it when the interaction layer is installed (InstallInteraction).
// A null entry does nothing, so a pointer without tools installed ignores
// construction gestures.
#pragma once

#include <cstdint>

#include "interact/targets/pointer_point.h"

struct SketchObject;

struct ConstructionEntries {
  void (*mouseDown)(int32_t flags, PointerPoint point);    // a press with a construction tool
  void (*mouseUp)(int32_t flags, PointerPoint point);      // the release that ends it
  void (*pointerStep)(int32_t flags, PointerPoint point);  // hover and drag feedback
  void (*forgetObject)(SketchObject* object);              // an object leaves the page
  void (*endConstruction)(bool abort, bool resetPointer, bool selectDefault);
};

/* Installs the table (kept by pointer, not copied); null removes it. */
void SetConstructionEntries(const ConstructionEntries* entries);

/* The installed table; every entry null when none is installed. */
const ConstructionEntries& InstalledConstructionEntries();

namespace tool_entries {

/* Each calls the installed entry of its name, or does nothing when it is null. */
void ConstructMouseDown(int32_t flags, PointerPoint point);
void ConstructMouseUp(int32_t flags, PointerPoint point);
void ConstructPointerStep(int32_t flags, PointerPoint point);
void ForgetConstructionObject(SketchObject* object);
void EndConstruction(bool abort, bool resetPointer, bool selectDefault);

}  // namespace tool_entries
