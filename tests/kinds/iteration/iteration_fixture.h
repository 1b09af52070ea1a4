// Iterations on the current page for the iteration tests: objects made by
// the kinds' constructions, rules made from a mapping as the Iterate command
// makes them (CreateIteration), their images read back; and a fixture of
// the kinds on a real page with the recording services.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/base/units.h"
#include "core/model/object_create.h"
#include "core/model/recompute.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_elements.h"
#include "kinds/iteration/iterations.h"
#include "kinds/transforms/transforms.h"
#include "tests/kinds/kind_model_fixture.h"
#include "tests/support/sketch_harness.h"
#include "tests/support/test_constructions.h"

// --- Constructions and iterations on the current page ------------------------------------

/* A rule mapping k pre-images (the mapping's first k objects) to each of m maps' first images, built. */
inline SketchObject* IterateMapping(const std::vector<SketchObject*>& mapping, uint16_t k, uint16_t m, int32_t depth,
                                    IterationSpec options = {}) {
  HandleList list = 0;
  for (SketchObject* o : mapping) EXPECT_TRUE(ListAppendObject(&list, o));
  options.mapping = list;
  options.preImages = k;
  options.maps = m;
  options.depth = depth;
  IterationOffer offer{};
  SketchObject* rule = CreateIteration(options, &offer);
  ListFree(&list);
  return rule;
}

inline SketchObject* TransformedOf(int32_t code, std::initializer_list<SketchObject*> parents,
                                   const TransformParamBlock& block) {
  const TransformVariant* v = GetTransformVariant(GetConstructionCodeRow(code)->transformVariant);
  HandleList values = 0;
  EXPECT_TRUE(MakeTransformParamList(block, *v, &values));
  int32_t status = 0;
  SketchObject* o = CreateObjectByCode(code, nullptr, MakeList(parents), values, true, false, &status);
  EXPECT_NE(o, nullptr);
  if (o && status == kCreationNew) RecomputeObject(o, nullptr, true);
  return o;
}
inline SketchObject* MidpointOf(SketchObject* a, SketchObject* b) {
  return MakeObject(kCodeMidpoint, {MakeObject(kCodeSegment, {a, b})});
}
inline SketchObject* RotationOf(SketchObject* p, SketchObject* centre, double degrees) {
  TransformParamBlock block{};
  const double r = AngleToRadians(degrees, kAngleDegrees);
  block.angle = {-std::sin(r), std::cos(r), degrees, kAngleDegrees, 0};
  return TransformedOf(kCodeRotateFixed, {p, centre}, block);
}
inline SketchObject* DilationOf(SketchObject* p, SketchObject* centre, double ratio) {
  TransformParamBlock block{};
  block.ratio = ratio;
  return TransformedOf(kCodeDilateFixed, {p, centre}, block);
}
inline SketchObject* TranslationOf(SketchObject* p, double dx, double dy) {
  TransformParamBlock block{};
  block.distance[0] = {dx, dx, kUnitPixels, 0};
  block.distance[1] = {-dy, -dy, kUnitPixels, 0};
  return TransformedOf(kCodeTranslateFixedXY, {p}, block);
}

/* The rule's iterated images, in the order they were made. */
inline std::vector<SketchObject*> ImagesOf(const SketchObject* rule) {
  std::vector<SketchObject*> images;
  for (uint32_t item : ListSpan(rule->children)) {
    SketchObject* c = ObjectFromHandle(item);
    if (c && c->kind == kKindIteratedImage) images.push_back(c);
  }
  return images;
}
/* The iterated image of an object under the rule, or null. */
inline SketchObject* ImageOf(const SketchObject* rule, const SketchObject* object) {
  for (SketchObject* image : ImagesOf(rule)) {
    if (ParentAt(image, 0) == object) return image;
  }
  return nullptr;
}
/* The stored images of an iterated point. */
inline std::vector<PointImageElement> PointImages(const SketchObject* image) {
  const IteratedImageKindData* d = ImageData(image);
  const IterationRuleData* rule = RuleData(RuleOf(image));
  std::vector<PointImageElement> out(static_cast<size_t>(std::min(d->capacity, rule ? rule->imageCount : 0)));
  for (size_t i = 0; i < out.size(); ++i) std::memcpy(&out[i], d->images + i * d->stride, sizeof out[i]);
  return out;
}
/* The runs the image walker visits, as image indexes. */
inline std::vector<int32_t> WalkedImages(const SketchObject* image) {
  std::vector<int32_t> indexes;
  ForEachIteratedImageRun(
      image,
      [](int32_t first, int32_t count, void* context) {
        for (int32_t i = first; i < first + count; ++i) static_cast<std::vector<int32_t>*>(context)->push_back(i);
        return true;
      },
      &indexes);
  return indexes;
}

class IterationTest : public KindModelTest {
 protected:
  IterationTest() {
    page()->window = {0, 0, 800, 600};
    SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
  }

  /* A rule mapping the pre-images to each map's first images, with its images, built. */
  SketchObject* Iterate(std::initializer_list<SketchObject*> pre,
                        std::initializer_list<std::initializer_list<SketchObject*>> maps, int32_t depth,
                        IterationSpec options = {}) {
    std::vector<SketchObject*> mapping(pre);
    for (const auto& map : maps) mapping.insert(mapping.end(), map.begin(), map.end());
    return IterateMapping(mapping, static_cast<uint16_t>(pre.size()), static_cast<uint16_t>(maps.size()), depth,
                          options);
  }

  SketchObject* Midpoint(SketchObject* a, SketchObject* b) { return MidpointOf(a, b); }
  SketchObject* Rotation(SketchObject* p, SketchObject* centre, double degrees) { return RotationOf(p, centre, degrees); }
  SketchObject* Dilation(SketchObject* p, SketchObject* centre, double ratio) { return DilationOf(p, centre, ratio); }
  SketchObject* Translation(SketchObject* p, double dx, double dy) { return TranslationOf(p, dx, dy); }
  static Point16 Screen(PointD p) { return ScreenPoint(p); }
};
