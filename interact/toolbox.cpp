/*
 * One global tool id is written by SelectTool and read by the other two functions.
 */
#include "interact/toolbox.h"

namespace {

int32_t g_activeTool = kToolTranslateArrow;

}  // namespace

int32_t ActiveTool() { return g_activeTool; }

bool SelectTool(int32_t tool) {
  g_activeTool = tool;
  return true;
}

// Rotate gives 2 - 1 = 1.
int32_t ArrowMoveKind() { return IsArrowTool(g_activeTool) ? g_activeTool - kToolTranslateArrow : 0; }
