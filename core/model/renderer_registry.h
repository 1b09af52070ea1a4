// Where the window side installs the renderers. They are not entries of the
// services table: an object kind's renderers are its kind record's draw and
// drawSelected entries (core/model/object_kinds.h), and the renderers of locus and
// iterated-image elements are one row per geometry category of the table
// below, which the locus kinds call with the element buffer of a traced
// object. Every entry may be null and every caller skips a null entry.
#pragma once

#include <cstdint>

struct DrawPort;
struct SketchObject;

using KindRenderer = void (*)(DrawPort* port, SketchObject* object);

/* Sets a kind's draw and drawSelected entries; false for a kind outside the table. */
bool RegisterKindRenderers(int32_t kind, KindRenderer draw, KindRenderer drawSelected);

// The renderers of one geometry category's locus elements: point elements
// (8 or 24 bytes), straight (12), circle (12), polygon (a 4-byte defined flag
// and the vertices) and arc elements (48 bytes). A locus (kind 6) or an
// iterated image (kind 15) hands them its element prototype (the element
// header: the traced type, an interior flag or a vertex count in its first
// word) and an enumerator over its elements.

// Called for each element in order; 0 stops the enumeration.
using LocusElementCallback = int (*)(void* context, const uint8_t* element);
// Calls callback(context, element) for each stored element until it answers
// 0; a closed locus gives its first element once more at the end.
using LocusElementEnumerator = void (*)(void* data, LocusElementCallback callback, void* context);
using LocusElementRenderer = void (*)(DrawPort* port, SketchObject* object, const void* prototype,
                                      LocusElementEnumerator enumerate, void* data);

struct LocusElementRenderers {
  LocusElementRenderer draw;
  LocusElementRenderer drawSelected;
};

// One row per geometry category from points (0) to arcs (4).
inline constexpr int32_t kLocusElementCategoryCount = 5;

/* Installs the row of a geometry category; false for a category outside 0-4. */
bool RegisterLocusElementRenderers(int32_t geometryCategory, LocusElementRenderers renderers);

/* The row of a geometry category; null for a category outside 0-4. */
const LocusElementRenderers* GetLocusElementRenderers(int32_t geometryCategory);

/* Clears every locus element row (tests). */
void ResetLocusElementRenderers();
