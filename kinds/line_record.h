// LineRecord: seven doubles at the start of the kind data of straight
// objects and axes: the two defining points, the direction and the slope.
#pragma once

struct SketchObject;

struct LineRecord {
  double x1, y1;  // first defining point
  double x2, y2;  // second defining point
  double dx, dy;  // x2 - x1, y2 - y1
  double slope;
};

/*
** The line record of a straight object or an axis, or null for other kinds
** and when the kind record has no room for one (the kind not installed).
*/
const LineRecord* LineData(const SketchObject* object);
LineRecord* MutableLineData(SketchObject* object);
