// The chain the drag benchmarks move: groups of objects that all depend on
// one free point (a segment from it to an anchor on a circle of 400 around
// the origin, the segment's midpoint, the circle about the anchor through
// the midpoint, the segment's intersection with that circle, and the
// intersection with the previous group's circle), made by their
// construction codes on the current page. Five objects a group.
#pragma once

#include <cstdint>

struct SketchObject;

inline constexpr int kChainObjectsPerGroup = 5;

/* Makes the chain about (cx, cy) with anchors at radius on the current page; returns the free point. */
SketchObject* BuildDependentChain(int groups, double cx, double cy, double radius);
