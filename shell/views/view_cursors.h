// The pointer shapes of the sketch view: one per hover state of the pointer
// (0-17), the wait cursor while a long operation runs, the arrow, and the
// two shapes of picking in the sketch while a dialog is open.
#pragma once

#include <QCursor>
#include <cstdint>

enum class ViewCursor : uint8_t {
  kArrow,        // the system arrow
  kWait,
  kIBeam,        // text insertion
  kSizeHor,      // rescaling a horizontal axis
  kSizeVer,      // rescaling a vertical axis
  kPlain,        // the program's arrow (hover 0, 4)
  kOverObject,   // 1, 5
  kStretch,      // 2: a locus endpoint
  kPress,        // 3: an action button
  kTool,         // 6-9: a construction tool
  kTextTool,     // 10
  kTextToolLabel,  // 11: a label can be shown or hidden
  kOverLabel,    // 12
  kAltHeld,      // 14: scrolling possible
  kScrolling,    // 15
  kPickObject,   // a dialog picking in the sketch: an object it takes is under the pointer
  kPickNothing,  // a dialog picking in the sketch: nothing it takes is under the pointer
};

/* The shape of a hover state; the program's arrow for a state outside 0-17. */
ViewCursor CursorOfHoverState(int32_t state);

/* The cursor of a shape (the program's shapes are drawn once). */
QCursor CursorOf(ViewCursor shape);
