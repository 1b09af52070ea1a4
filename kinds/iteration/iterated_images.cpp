// Iterated images (kind 15, construction 18): the buffer of a geometric
// object's images, its init and free, finishing it after its rule's build,
// the walk over the images it shows, and its hit, marquee and output
// entries through the element row of the object's geometry category. The
// draw entries are the window side's, which walk the images with
// ForEachIteratedImageRun.
#include <algorithm>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "core/services/ui_menus.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_elements.h"
#include "kinds/iteration/iteration_internal.h"
#include "kinds/iteration/iterations.h"

namespace {

constexpr int32_t kTypePoint = 4;

const LocusElementDescriptor* ElementRowOf(const SketchObject* image) {
  const SketchObject* iterated = ParentAt(image, 0);
  const ObjectKind* kind = iterated ? GetObjectKind(iterated->kind) : nullptr;
  return kind ? LocusElementDescriptorOf(kind->geometryCategory) : nullptr;
}

/*
** The kind's init: the buffer for the rule's images, of the element size of
** the iterated object's category (and its colour when it is parametrically
** coloured); none while a copied construction is read, a tool is defined or
** objects are copied for the clipboard (creation contexts 2-4).
*/
int InitIteratedImage(SketchObject* image, void*) {
  if (!image) return 1;
  IteratedImageKindData* d = ImageData(image);
  const SketchObject* iterated = ParentAt(image, 0);
  const IterationRuleData* rule = RuleData(ParentAt(image, 1));
  const LocusElementDescriptor* row = ElementRowOf(image);
  if (!d || !iterated || !rule || !row) return 0;
  *d = {};
  d->perImageColour = iterated->constructionCode == kCodeParamColoredImage;
  d->stride = static_cast<uint16_t>(row->sampleSize(iterated, 1) + (d->perImageColour ? 4 : 0));
  const Sketch* page = CurrentPage();
  const int32_t context = page ? page->creationContext : kCreateInteractive;
  if (context == kCreateReadingStream || context == kCreateDefiningTool || context == kCreateCopyingForClipboard) {
    return 1;
  }
  const size_t bytes = static_cast<size_t>(rule->imageCount) * d->stride + 1;
  d->images = static_cast<uint8_t*>(EngineAlloc(bytes, kAllocZeroFill));
  if (!d->images) return 0;
  d->capacity = rule->imageCount;
  return 1;
}

void FreeIteratedImage(SketchObject* image) {
  IteratedImageKindData* d = ImageData(image);
  EngineFree(d->images);
  d->images = nullptr;
  d->capacity = 0;
}

struct HitRun {
  const LocusElementDescriptor* row;
  const IteratedImageKindData* data;
  Point16 point;
  const Rect16* rect;
  bool hit;
};

LocusElementSpan SpanOf(const IteratedImageKindData* d, int32_t first, int32_t count) {
  return {d->images + static_cast<size_t>(first) * d->stride, count, d->stride, d->elementData, false};
}

bool HitOneRun(int32_t first, int32_t count, void* context) {
  auto* h = static_cast<HitRun*>(context);
  const LocusElementSpan span = SpanOf(h->data, first, count);
  h->hit = h->rect ? h->row->inRectangle(&span, h->rect) != 0 : h->row->hitTest(&span, h->point) != 0;
  return !h->hit;
}

/* No hit while the images wait for their update after a build. */
int HitIteratedImage(SketchObject* image, PointD point) {
  const IteratedImageKindData* d = ImageData(image);
  const LocusElementDescriptor* row = ElementRowOf(image);
  if (!d || !row || !row->hitTest || !d->images || d->needsUpdate) return 0;
  HitRun h{row, d, ScreenPoint(point), nullptr, false};
  ForEachIteratedImageRun(image, HitOneRun, &h);
  return h.hit ? 1 : 0;
}

/* Some shown image inside the marquee; without an element test of the row, the bounds inside it. */
int IteratedImageInRectangle(const Rect16* rect, SketchObject* image) {
  const IteratedImageKindData* d = ImageData(image);
  const LocusElementDescriptor* row = ElementRowOf(image);
  if (!d || !row || !d->images) return 0;
  if (!row->inRectangle) return RectInsideRect(image->bounds, *rect);
  HitRun h{row, d, {0, 0}, rect, false};
  ForEachIteratedImageRun(image, HitOneRun, &h);
  return h.hit ? 1 : 0;
}

/*
** Printing and pictures: the rule and the image are computed again under
** the output metrics and drawn; then, with the screen's metrics, the rule
** and the image are computed again for the screen, and the output metrics
** and state are put back.
*/
void DrawIteratedImageScaled(DrawPort* port, SketchObject* image, const PrintSettings*) {
  SketchObject* rule = RuleOf(image);
  const ObjectKind* kind = GetObjectKind(kKindIteratedImage);
  if (!rule || !ImageData(image)->images) return;
  const Rect16 bounds = image->bounds;
  RecomputeObject(rule, nullptr, false);
  RecomputeObject(image, nullptr, false);
  if (image->defined && kind->draw) kind->draw(port, image);
  const DisplayMetrics outputMetrics = g_displayMetrics;
  const OutputState output = g_outputState;
  g_outputState.outputFlag = 0;
  InitDisplayMetrics();
  RecomputeObject(rule, nullptr, false);
  RecomputeObject(image, nullptr, false);
  g_displayMetrics = outputMetrics;
  g_outputState = output;
  image->bounds = bounds;
}

}  // namespace

// --- Shared inside the iteration room ----------------------------------------------------

/* Construction 18: after its rule's build, the image takes the bounds of its images and is defined when one is. */
int FinishIteratedImage(SketchObject* image, SketchObject* const*) {
  IteratedImageKindData* d = ImageData(image);
  if (!d) {
    image->defined = 0;
    return 0;
  }
  if (d->needsUpdate) {
    image->bounds = d->bounds;
    d->needsUpdate = 0;
  }
  image->defined = d->anyDefined && d->images ? 1 : 0;
  return image->defined;
}

void InstallIteratedImageKind() {
  ObjectKind* kind = MutableObjectKind(kKindIteratedImage);
  kind->recordSize = KindRecordSize<IteratedImageKindData>();
  kind->drawScaled = DrawIteratedImageScaled;
  kind->hitTest = HitIteratedImage;
  kind->inRectangle = IteratedImageInRectangle;
  kind->initData = InitIteratedImage;
  kind->freeData = FreeIteratedImage;
}

// --- Public entries ----------------------------------------------------------------------

IteratedImageKindData* ImageData(SketchObject* object) {
  return const_cast<IteratedImageKindData*>(KindDataOf<IteratedImageKindData>(object, kKindIteratedImage));
}
const IteratedImageKindData* ImageData(const SketchObject* object) {
  return KindDataOf<IteratedImageKindData>(object, kKindIteratedImage);
}

bool IsIteratedPointImage(const SketchObject* object) {
  const SketchObject* iterated = object && object->kind == kKindIteratedImage ? ParentAt(object, 0) : nullptr;
  const IterationRuleData* rule = RuleData(RuleOf(object));
  return iterated && rule && rule->maps == 1 && TypeIsA(iterated->type, kTypePoint);
}

void ForEachIteratedImageRun(const SketchObject* image, ImageRunVisitor visit, void* context) {
  const IteratedImageKindData* d = ImageData(image);
  if (!d || !d->images || d->capacity <= 0) return;
  const IterationRuleData* rule = RuleData(RuleOf(image));
  const int32_t stored = rule ? std::min(rule->imageCount, d->capacity) : d->capacity;
  if (stored <= 0) return;
  if (!rule || !rule->finalOnly) {
    visit(0, stored, context);
    return;
  }
  const int32_t m = rule->maps, n = rule->depth;
  if (m == 1) {
    visit(stored - 1, 1, context);
    return;
  }
  // The deepest level: the children of each node of level n - 1, found by
  // an odometer over its path of n - 1 digits. A node's subtree at height h
  // (the node and h - 1 levels below it) holds (m^h - 1) / (m - 1) images.
  if (n <= 1 || n > kMaxDepthWithSeveralMaps || m < 2) {
    visit(0, std::min(m, stored), context);
    return;
  }
  // Sizes past the buffer are held just beyond it: only comparisons with it matter.
  int64_t subtree[kMaxDepthWithSeveralMaps + 1] = {0};
  for (int32_t h = 1; h <= n; ++h) subtree[h] = std::min<int64_t>(subtree[h - 1] * m + 1, int64_t{stored} + 1);
  int32_t digits[kMaxDepthWithSeveralMaps] = {0};
  for (;;) {
    // The preorder index of the node of level n - 1 the digits name.
    int64_t at = digits[0] * subtree[n];
    for (int32_t level = 1; level < n - 1 && at < stored; ++level) at += 1 + digits[level] * subtree[n - level];
    const int64_t first = at + 1;
    if (first >= stored) return;
    if (!visit(static_cast<int32_t>(first), static_cast<int32_t>(std::min<int64_t>(m, stored - first)), context)) {
      return;
    }
    int32_t place = n - 2;
    while (place >= 0 && ++digits[place] == m) digits[place--] = 0;
    if (place < 0) return;
  }
}
