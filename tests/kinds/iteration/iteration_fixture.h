// A fixture for iterations on a real page: the kinds installed with the
// recording services, objects made by the kinds' constructions, and rules
// made from a mapping as the Iterate command makes them (CreateIteration).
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
  SketchObject* IterateMapping(const std::vector<SketchObject*>& mapping, uint16_t k, uint16_t m, int32_t depth,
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

  // Constructions from points.
  SketchObject* Midpoint(SketchObject* a, SketchObject* b) { return Build(kCodeMidpoint, {Build(kCodeSegment, {a, b})}); }
  SketchObject* Rotation(SketchObject* p, SketchObject* centre, double degrees) {
    TransformParamBlock block{};
    const double r = AngleToRadians(degrees, kAngleDegrees);
    block.angle = {-std::sin(r), std::cos(r), degrees, kAngleDegrees, 0};
    return Transformed(kCodeRotateFixed, {p, centre}, block);
  }
  SketchObject* Dilation(SketchObject* p, SketchObject* centre, double ratio) {
    TransformParamBlock block{};
    block.ratio = ratio;
    return Transformed(kCodeDilateFixed, {p, centre}, block);
  }
  SketchObject* Translation(SketchObject* p, double dx, double dy) {
    TransformParamBlock block{};
    block.distance[0] = {dx, dx, kUnitPixels, 0};
    block.distance[1] = {-dy, -dy, kUnitPixels, 0};
    return Transformed(kCodeTranslateFixedXY, {p}, block);
  }
  SketchObject* Transformed(int32_t code, std::initializer_list<SketchObject*> parents, const TransformParamBlock& block) {
    const TransformVariant* v = GetTransformVariant(GetConstructionCodeRow(code)->transformVariant);
    HandleList values = 0;
    EXPECT_TRUE(MakeTransformParamList(block, *v, &values));
    int32_t status = 0;
    SketchObject* o = CreateObjectByCode(code, nullptr, MakeList(parents), values, true, false, &status);
    EXPECT_NE(o, nullptr);
    if (o && status == kCreationNew) RecomputeObject(o, nullptr, true);
    return o;
  }

  /* The rule's iterated images, in the order they were made. */
  static std::vector<SketchObject*> ImagesOf(const SketchObject* rule) {
    std::vector<SketchObject*> images;
    for (uint32_t item : ListSpan(rule->children)) {
      SketchObject* c = ObjectFromHandle(item);
      if (c && c->kind == kKindIteratedImage) images.push_back(c);
    }
    return images;
  }
  /* The iterated image of an object under the rule, or null. */
  static SketchObject* ImageOf(const SketchObject* rule, const SketchObject* object) {
    for (SketchObject* image : ImagesOf(rule)) {
      if (ParentAt(image, 0) == object) return image;
    }
    return nullptr;
  }
  /* The stored images of an iterated point. */
  static std::vector<PointImageElement> PointImages(const SketchObject* image) {
    const IteratedImageKindData* d = ImageData(image);
    const IterationRuleData* rule = RuleData(RuleOf(image));
    std::vector<PointImageElement> out(static_cast<size_t>(std::min(d->capacity, rule ? rule->imageCount : 0)));
    for (size_t i = 0; i < out.size(); ++i) std::memcpy(&out[i], d->images + i * d->stride, sizeof out[i]);
    return out;
  }
  /* The runs the image walker visits, as image indexes. */
  static std::vector<int32_t> WalkedImages(const SketchObject* image) {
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
  static Point16 Screen(PointD p) { return ScreenPoint(p); }
};
