#include "winport/install_renderers.h"

#include "core/model/object_kinds.h"
#include "core/model/renderer_registry.h"
#include "winport/point_line_renderers.h"

namespace winport {

namespace {

struct RendererRow {
  int32_t kind;
  KindRenderer draw;
  KindRenderer drawSelected;
};

// kind             draw          drawSelected
// (Axes are drawn by the axis renderer; they share the straight objects'
// highlight. Iteration rules draw nothing.)
constexpr RendererRow kRenderers[] = {
    {kKindPoint, DrawPoint, DrawPointSelected},
    {kKindStraight, DrawStraight, DrawStraightSelected},
    {kKindAxis, nullptr, DrawAxisSelected},
};

}  // namespace

void InstallRenderers() {
  for (const RendererRow& row : kRenderers) {
    const ObjectKind* kind = GetObjectKind(row.kind);
    // Keep an entry another installer filled when this table has none for it.
    KindRenderer draw = row.draw ? row.draw : (kind ? kind->draw : nullptr);
    KindRenderer selected = row.drawSelected ? row.drawSelected : (kind ? kind->drawSelected : nullptr);
    RegisterKindRenderers(row.kind, draw, selected);
  }
}

}  // namespace winport
