#include "interact/targets/action_buttons.h"

#include "core/base/packed_reals.h"
#include "core/base/utf8_text.h"

void InitAnimationEntry(AnimationEntry* entry) {
  *entry = AnimationEntry{};
  entry->speed = PackReal32(3.0);
  entry->high = PackReal32(100.0);
}

// Least bodies until action buttons are built: no button exists, so there is
// nothing to make, press, caption, sync, time or detach.

bool InitAnimationEntriesForTargets(SketchObject* chain, HandleList* targets, HandleList* entries) {
  if (targets) *targets = 0;
  if (entries) *entries = 0;
  return false;
}

SketchObject* CreateActionButton(int32_t type, HandleList targets, HandleList data, int32_t askProperties,
                                 int32_t recordUndo) {
  return nullptr;
}

ResultCode PressActionButton(SketchObject* button) { return kResultOk; }

void DefaultButtonCaption(SketchObject* button, char* buffer, int32_t size, int32_t* origin) {
  if (size > 0) CopyUtf8(buffer, static_cast<size_t>(size), "");
}

void SyncHideShowButtonsOf(SketchObject* object) {}

void RunDueButtonTimers() {}

void DetachActionButton(SketchObject* object) {}

void BeginButtonRun(SketchObject* button) {}

void EndButtonRun(SketchObject* button) {}

bool IsButtonRunning(const SketchObject* button) { return false; }

bool HitButtonFace(const SketchObject* button, PointD point) { return false; }

int32_t ActionButtonId(const SketchObject* object) { return 0; }

PageLinkTarget* PageLinkOf(SketchObject* object) { return nullptr; }
