#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "core/services/ui_services.h"
#include "interact/motion/motion.h"
#include "interact/toolbox/tool_entries.h"
#include "text/sketch/caption_edit.h"

namespace {

void ClearModes(uint16_t bits) { g_runningModes &= static_cast<uint16_t>(~bits); }

}  // namespace

/*
** Ends one running mode with the front page current: the construction in
** progress is finished (what its steps placed is kept), motion stops every
** controller (their removal clears the motion and paused bits), a pause
** resumes while motion runs, text editing ends the edit (committing it).
*/
void StopMode(int32_t mode) {
  ScopedCurrentPage front(FrontPage());
  switch (mode) {
    case kModeConstruction:
      tool_entries::EndConstruction(true, true, false);
      ClearModes(kModeConstruction);
      break;
    case kModeTextEditing:
      EndCaptionEdit();
      ClearModes(kModeTextEditing);
      break;
    case kModeMotion:
      StopMotion(0);
      ClearModes(kModeMotion | kModePaused);
      break;
    case kModePaused:
      if ((g_runningModes & kModeMotion) && CurrentPage() && CurrentPage()->motion.paused) {
        TogglePause();
      } else {
        ClearModes(kModePaused);
      }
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
  // Without a front page the views are refreshed with no page current.
  if (stopped) {
    ScopedCurrentPage page(FrontPage() ? CurrentPage() : nullptr);
    RefreshView(0);
  }
  return g_runningModes;
}

void SyncMotionModes(Sketch* oldPage, Sketch* newPage) {
  uint16_t before = g_runningModes & (kModeMotion | kModePaused);
  uint16_t after = 0;
  if (newPage && newPage->motion.controllers) after |= kModeMotion;
  if (newPage && newPage->motion.paused) after |= kModePaused;
  g_runningModes = static_cast<uint16_t>((g_runningModes & ~(kModeMotion | kModePaused)) | after);
  if (before != after) {
    MarkCommandStateStale(kMotionStateGroup);
    MarkCommandStateStale(kMotionBarStateGroup);
  }
}

void ClearMotionModes(Sketch* page) {
  page->motion.paused = 0;
  if (page == FrontPage()) {
    ClearModes(kModeMotion | kModePaused);
    MarkCommandStateStale(kMotionBarStateGroup);
  }
  MarkCommandStateStale(kMotionStateGroup);
}
