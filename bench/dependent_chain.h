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

// The common shape of a large construction, hidden helpers: free points A
// (600, 300), B (300, 700) and P (400, 400), then links of a hidden
// segment from A or B (taking turns) to the current point and the
// segment's midpoint, which becomes the current point; one midpoint in
// fifty is shown. Two objects a link, three free points.
inline constexpr int kHiddenChainShownEvery = 50;

/* Makes the hidden chain of the given links on the current page; returns P, the point dragged. */
SketchObject* BuildHiddenChain(int links);

/* One frame of a drag without its painting: the point moves to (x, y), its dependents are recomputed and redrawn. */
void MoveAndRecompute(SketchObject* point, double x, double y);
