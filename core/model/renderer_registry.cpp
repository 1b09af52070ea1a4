/*
 * Stores renderer pointers in the shared kind records and in a static table, indexed by geometry
 * category, whose rows start out null.
 */
#include "core/model/renderer_registry.h"

#include "core/model/object_kinds.h"

namespace {

// Category values index the table directly, so renumbering them must stop the build here.
static_assert(kGeomPoint == 0 && kGeomArc == kLocusElementCategoryCount - 1,
              "locus element rows are the geometry categories from points to arcs");

LocusElementRenderers g_locusRenderers[kLocusElementCategoryCount] = {};

bool InCategoryRange(int32_t category) { return category >= 0 && category < kLocusElementCategoryCount; }

}  // namespace

bool RegisterKindRenderers(int32_t kind, KindRenderer draw, KindRenderer drawSelected) {
  ObjectKind* record = MutableObjectKind(kind);
  if (!record) return false;
  // Both entries are replaced together: passing null for one drops the renderer set earlier.
  record->draw = draw;
  record->drawSelected = drawSelected;
  return true;
}

bool RegisterLocusElementRenderers(int32_t geometryCategory, LocusElementRenderers renderers) {
  if (!InCategoryRange(geometryCategory)) return false;
  g_locusRenderers[geometryCategory] = renderers;
  return true;
}

const LocusElementRenderers* GetLocusElementRenderers(int32_t geometryCategory) {
  // Points into the table itself, so a later registration or reset shows through a pointer already
  // handed out.
  return InCategoryRange(geometryCategory) ? &g_locusRenderers[geometryCategory] : nullptr;
}

void ResetLocusElementRenderers() {
  for (LocusElementRenderers& row : g_locusRenderers) row = {};
}
