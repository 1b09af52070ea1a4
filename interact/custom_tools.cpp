#include "interact/custom_tools.h"

// Least bodies until custom tools are built: no tool is current or being
// applied, so there is nothing to release, store, match or end.

void ReleaseCurrentToolIfIn(ToolList* list, bool* released) {
  if (released) *released = false;
}

void LeaveCustomToolItem() {}

char* StoreToolComment(Sketch* tool) { return nullptr; }

void SortAssumedFirst(Sketch* tool) {}

void UpdateScriptViewTitle(Sketch* tool, const char* name) {}

void MatchSelectionToGivens() {}

bool ToolUseObjectEvent(SketchObject* object, int32_t event) { return true; }

int32_t ConfirmEndToolUse() { return 1; }

void CancelToolUse() {}

void ScheduleToolFolderScan() {}

void FreeToolFolder() {}
