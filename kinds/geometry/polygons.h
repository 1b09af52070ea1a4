// Polygon interiors (kind 4): filled polygons through three or more points
// (construction 8), and the images of such polygons under transformations.
// The vertices live in arrays of their own, sized once when the object is
// made (at most 400 vertices, the most the renderers draw). The type follows
// the number of distinct vertices: Triangle, Quadrilateral, Pentagon,
// Hexagon, else the plain polygon interior.
//
// The kind's table entries and the compute of construction 8 are installed
// by InstallPolygonKind. The pointer's hit testing calls HitPolygonEdge to
// tell whether a click lies on the boundary path; splitting and merging call
// RetypeChildPolygons.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "kinds/data/polygon_kind_data.h"

struct SketchObject;

inline constexpr int32_t kMaxPolygonVertices = 400;

/*
** Every screen vertex is floor(v + 0.5) clamped to +-30000. A polygon all of
** whose vertices coincide, or whose perimeter is not finite (a vertex that
** is not, or edges too long for a double), becomes undefined; otherwise its
** bounds are the screen vertices' rectangle grown by 2. The perimeter cache
** is marked stale.
*/
void UpdatePolygonScreenGeometry(SketchObject* polygon);

/*
** Even-odd test of the screen point against the screen vertices, in 64-bit
** integers: an edge counts when the point's y lies in [its lower y, its
** upper y), so a vertex's scan line is counted once.
*/
int HitPolygon(SketchObject* polygon, PointD point);

/* Within 4 pixels of an edge (the closing edge included). */
bool HitPolygonEdge(SketchObject* polygon, PointD point);

/*
** The type for the vertex count: of the code-8 polygon that the object is,
** or is an image of (through transformed images), the number of its parents
** that differ from their cyclic predecessor; else the object's own count.
** A changed type is stored; a label derived from the type (origin 2) becomes
** a placeholder to be derived again.
*/
void SetPolygonTypeByVertexCount(SketchObject* polygon);

/*
** After points were merged or split: every polygon child of the object
** takes the type of its distinct parents (a code-8 polygon) or of the count
** handed down (0 from the object itself: the plain type), and hands it down
** to its own polygon children.
*/
void RetypeChildPolygons(SketchObject* object);

/* Fills the polygon interior kind's table entries and construction 8's compute; idempotent. */
void InstallPolygonKind();
