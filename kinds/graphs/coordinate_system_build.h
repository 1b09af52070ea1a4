// Building a coordinate system: its origin, unit points, axes and the system
// itself made as one construction transaction, from what the selection
// gives (an origin, a unit point, unit distances or a unit circle) and the
// page's distance unit, fitted to given values when asked.
#pragma once

#include <cstdint>

struct SketchObject;

// What the selection supplies (the flags of CreateCoordinateSystem and of
// the Define Coordinate System command).
enum CoordSystemSource : int32_t {
  kSourceOrigin = 0x01,          // the first selected point is the origin
  kSourceUnitDistance = 0x02,    // the first selected non-point is the unit distance
  kSourceSecondDistance = 0x04,  // the second selected non-point is the vertical unit distance
  kSourceUnitCircle = 0x08,      // the selected object is a unit circle
  kSourceUnitPoint = 0x10,       // the second selected point is the unit point
};

/*
** A point of the construction on the parents with the value block, in the
** hidden state, with the page's colour of points; reused when allowReuse
** and an identical one exists (CreateObject's rules). Null when it cannot
** be made.
*/
SketchObject* CreatePointOfCode(int32_t code, int32_t hidden, uint32_t parents, uint32_t values, int32_t* status,
                                bool allowReuse);

// The undo step of a system made on its own names the type Coordinate System.
inline constexpr int32_t kCoordSystemTypeWord = 66;

/*
** Makes a coordinate system and marks it (mark slot 20). The unit is one of
** the page's distance units in pixels, times 10 until it is at least 10.
** With flags 0, both fit values and a known visible rectangle, a grid that
** is not polar is fitted: when |x| or |y| lies outside the half view, the
** view is enlarged to 1.1 times it, and the units become the smaller of the
** two unless one exceeds the other tenfold (the grid is then rectangular).
** Missing objects are created in the order origin (a free point of type
** Origin Point at the centre of the view), first unit point (construction
** 56), horizontal axis (62, or 63 on a distance), second unit point (58 or
** 59 on the first unit point, 60 or 61 on the horizontal axis; hidden unless
** the grid is rectangular), vertical axis and system (65, creation argument
** the grid form); from a unit circle only its two axes (64) and the system.
** With select the new objects become the selection. With namedUndo the step
** is named by the type Coordinate System; without it a system made inside a
** construction transaction joins that transaction's step, and one made
** outside any gets its own. The labels of both axes are brought up to date
** and the system's line style becomes 1. Null when nothing could be made
** (the page is then as before) or the result is no coordinate system.
*/
SketchObject* CreateCoordinateSystem(int32_t flags, int32_t select, int32_t namedUndo, int32_t gridForm,
                                     const double* fitX, const double* fitY);
