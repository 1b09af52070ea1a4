// Small constructions for engine tests: record sizes for the geometric kinds
// and computes for free points, segments, midpoints, intersections of
// segments (undefined when they do not cross), fixed rotations and reflections of points, registered through
// the construction-code table for the lifetime of a TestConstructions object
// (the kind and construction tables are put back afterwards).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/base/geometry_types.h"
#include "core/base/list_pool.h"

struct SketchObject;

class TestConstructions {
 public:
  TestConstructions();
  ~TestConstructions();
  TestConstructions(const TestConstructions&) = delete;
  TestConstructions& operator=(const TestConstructions&) = delete;
};

/* A list of the objects' handles in the current pool (0 for none). */
HandleList MakeList(std::initializer_list<SketchObject*> objects);
HandleList MakeValueList(const std::vector<uint32_t>& items);

/* A free point at (x, y), computed; with undo as its own step. Null on failure. */
SketchObject* FreePoint(double x, double y, bool undo = false, int32_t* status = nullptr);

/* CreateObjectByCode with the parents and value items; a new object is recomputed. */
SketchObject* Construct(int32_t code, std::initializer_list<SketchObject*> parents,
                        const std::vector<uint32_t>& values = {}, bool undo = false, int32_t* status = nullptr);

/* The value block of a fixed rotation by the angle in degrees (minus sine, cosine, value, unit). */
std::vector<uint32_t> RotationBlock(double degrees);

/* Moves a free point and recomputes and redraws what depends on it. */
void MoveFreePoint(SketchObject* point, double x, double y);

/* A point's position. */
PointD PositionOf(const SketchObject* point);
