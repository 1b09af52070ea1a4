// What the buttons' files share among themselves: where a press comes from,
// and the presses of presentations.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"

struct SketchObject;

// Where presses come from. URLs open only from the user's own press: not on
// opening a document, not through a link-to-page button.
struct PressOrigin {
  int32_t openingDocument;  // PressButtonsOnOpen is pressing
  int32_t linkDepth;        // link-to-page presses under way
};
PressOrigin& CurrentPressOrigin();

/* The press of every type (the buttons' press entry). */
ResultCode PressButtonNow(SketchObject* button, SketchObject* presenter);

/* A presentation pressed: finished when it runs, else its targets pressed as its options say. */
ResultCode PressPresentation(SketchObject* button);

/* The finishing entry: a presentation stops what it presented. */
void FinishRunNow(SketchObject* button);
