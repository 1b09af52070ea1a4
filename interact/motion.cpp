#include "interact/motion.h"

#include "core/base/screen_rects.h"
#include "core/model/sketch.h"
#include "core/services/ui_services.h"

/*
** Ends one running mode. Motion stops with StopMotion, which also ends a
** pause. Finishing the construction in progress and closing the page's text
** editor come with the tool construction and in-sketch editing; until then
** ending those modes clears their bits only.
*/
void StopMode(int32_t mode) {
  switch (mode) {
    case kModeConstruction:
    case kModePaused:
    case kModeTextEditing:
      g_runningModes &= static_cast<uint16_t>(~mode);
      break;
    case kModeMotion:
      StopMotion(0);
      g_runningModes &= static_cast<uint16_t>(~(kModeMotion | kModePaused));
      break;
    default:
      break;
  }
}

uint16_t StopModes(uint16_t keep) {
  static constexpr uint16_t kOrder[] = {kModeConstruction, kModeMotion, kModePaused, kModeTextEditing};
  bool stopped = false;
  for (uint16_t bit : kOrder) {
    if ((g_runningModes & ~keep) == 0) break;
    if ((g_runningModes & bit) && !(keep & bit)) {
      StopMode(bit);
      stopped = true;
    }
  }
  if (stopped) RefreshView(0);
  return g_runningModes;
}

// Least bodies: no page has motion controllers until the motion manager is
// built, so every page is still.

void SyncMotionModes(Sketch* oldPage, Sketch* newPage) {
  g_runningModes &= static_cast<uint16_t>(~(kModeMotion | kModePaused));
}

bool RunMotionFrame() { return false; }

void StopMotion(int32_t flags) {}

void DropMotionOfObject(SketchObject* object, int32_t dropGeometric, int32_t dropParameters) {}

MotionController* NewMotionController(SketchObject* object, void* target, int32_t type, int32_t mode,
                                      int32_t forward, const double* speed) {
  return nullptr;
}

int32_t StartMotionController(MotionController* controller, SketchObject* startingButton, int32_t* newMotion) {
  if (newMotion) *newMotion = 0;
  return 0;
}

ResultCode RecordMotionUndo(const UndoSpec* spec, SketchObject* chain) { return kResultOk; }

bool MotionSpeedRange(int32_t selectionOnly, double* low, double* high, int32_t* pathFlag) {
  if (low) *low = 0;
  if (high) *high = 0;
  if (pathFlag) *pathFlag = 0;
  return false;
}

void UpdateMovingObjectsIfStale() {}

void FadeObjects(SketchObject* chain, int32_t mode, int32_t fast) {}
