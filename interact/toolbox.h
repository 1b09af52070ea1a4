// The current tool: what a press with the pointer does. The Toolbox model
// (its layout of tool buttons, positions and the current custom tool)
// selects it.
//
// Least form: the Toolbox model comes with the tool construction; until
// then the tool is whatever SelectTool last set, the translate arrow at
// start, and selecting a tool only sets it.
#pragma once

#include <cstdint>

// Tool ids.
enum ToolId : int32_t {
  kToolTranslateArrow = 1,
  kToolRotateArrow = 2,
  kToolDilateArrow = 3,
  kToolPoint = 4,
  kToolCompass = 5,
  kToolSegment = 6,
  kToolRay = 7,
  kToolLine = 8,
  kToolText = 10,
  kToolCustomEntry = 11,  // the custom-tool entry with no tool in use
  kToolCustomInUse = 13,  // a custom tool in use
};

/* The tool the pointer uses. */
int32_t ActiveTool();

/* Makes the tool the active one; true when it could be selected. */
bool SelectTool(int32_t tool);

/* Whether the tool is one of the three arrows. */
inline bool IsArrowTool(int32_t tool) { return tool >= kToolTranslateArrow && tool <= kToolDilateArrow; }

/* The drag mode of the current arrow tool: 0 translate, 1 rotate, 2 dilate (0 for other tools). */
int32_t ArrowMoveKind();
