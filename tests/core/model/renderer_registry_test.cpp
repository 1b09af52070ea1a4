/*
 * Checks two tables of draw callbacks, one keyed by object kind and one by locus element category.
 * Callbacks are registered, read back and compared by address, so the stubs need no bodies; keys
 * outside a table are refused. The tables outlive a test, so the fixture resets both after each
 * one.
 */
#include "core/model/renderer_registry.h"

#include <gtest/gtest.h>

#include "core/model/object_kinds.h"

namespace {

void DrawA(DrawPort*, SketchObject*) {}
void DrawB(DrawPort*, SketchObject*) {}
void DrawElements(DrawPort*, SketchObject*, const void*, LocusElementEnumerator, void*) {}

class RendererRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetObjectKindOperations();
    ResetLocusElementRenderers();
  }
};

TEST_F(RendererRegistryTest, KindRenderersGoIntoTheKindTable) {
  EXPECT_TRUE(RegisterKindRenderers(kKindTable, DrawA, DrawB));
  EXPECT_EQ(GetObjectKind(kKindTable)->draw, DrawA);
  EXPECT_EQ(GetObjectKind(kKindTable)->drawSelected, DrawB);
  EXPECT_FALSE(RegisterKindRenderers(kKindUnknown, DrawA, DrawB));
  EXPECT_FALSE(RegisterKindRenderers(-1, DrawA, DrawB));
}

TEST_F(RendererRegistryTest, LocusElementRowsAreTheFiveGeometryCategories) {
  for (int32_t category = kGeomPoint; category <= kGeomArc; ++category) {
    EXPECT_TRUE(RegisterLocusElementRenderers(category, {DrawElements, nullptr}));
    ASSERT_NE(GetLocusElementRenderers(category), nullptr);
    EXPECT_EQ(GetLocusElementRenderers(category)->draw, DrawElements);
  }
  for (int32_t category : {-1, 5, int32_t{kGeomOther}}) {
    EXPECT_FALSE(RegisterLocusElementRenderers(category, {DrawElements, DrawElements}));
    EXPECT_EQ(GetLocusElementRenderers(category), nullptr);
  }
  // The reset empties the row but does not remove it: the lookup still gives a pointer to
  // dereference, unlike the null for a refused category.
  ResetLocusElementRenderers();
  EXPECT_EQ(GetLocusElementRenderers(kGeomArc)->draw, nullptr);
}

}  // namespace
