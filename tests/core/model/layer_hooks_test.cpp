// The core's calls to the layers above it: the layers' installers fill every
// entry, and without them the core still runs, each call up skipped with
// its neutral answer.
#include "core/model/layer_hooks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/model/construction_codes.h"
#include "core/model/object_delete.h"
#include "core/model/object_visibility.h"
#include "core/model/selection.h"
#include "core/undo/undo.h"
#include "tests/support/engine_layers.h"
#include "tests/support/page_fixture.h"

namespace {

using Entry = void (*)();
static_assert(sizeof(LayerHooks) % sizeof(Entry) == 0, "the table holds function pointers only");
constexpr size_t kEntryCount = sizeof(LayerHooks) / sizeof(Entry);

TEST(LayerHooksTest, TheLayersFillEveryEntry) {
  InstallEngineLayerHooks();
  Entry entries[kEntryCount];
  std::memcpy(entries, MutableLayerHooks(), sizeof entries);
  for (size_t i = 0; i < kEntryCount; ++i) EXPECT_NE(entries[i], nullptr) << "entry " << i << " is left empty";
}

// The hooks emptied for a test's lifetime (a first base, so that its page is
// made and disposed of without the layers too), and put back afterwards.
class WithoutLayers {
 public:
  WithoutLayers() : saved_(*MutableLayerHooks()) { ResetLayerHooks(); }
  ~WithoutLayers() { *MutableLayerHooks() = saved_; }

 private:
  LayerHooks saved_;
};

class CoreAloneTest : public WithoutLayers, public PageFixture {};

TEST_F(CoreAloneTest, CallsUpGiveTheirNeutralAnswers) {
  int32_t buttonDown = 7;
  EXPECT_EQ(layers::GetPointerState(&buttonDown), 0);
  EXPECT_EQ(buttonDown, 0);
  const uint16_t modes = g_runningModes;
  g_runningModes = kModeMotion | kModeTextEditing;
  EXPECT_EQ(layers::StopModes(0), kModeMotion | kModeTextEditing);  // nothing can stop them
  g_runningModes = modes;
  EXPECT_TRUE(layers::ToolUseObjectEvent(nullptr, 0));  // no tool in use holds the object
  EXPECT_FALSE(layers::RunMotionFrame());
  Rect16 rect = {1, 2, 3, 4};
  EXPECT_EQ(layers::GetLabelRect(nullptr, &rect), 0);
  EXPECT_EQ(rect.left, 1);
  PointD at = {5, 6};
  EXPECT_FALSE(layers::PointPosition(nullptr, &at));
  EXPECT_EQ(layers::CreateCoordinateSystem(0, 0, 0, 0, nullptr, nullptr), nullptr);
}

TEST_F(CoreAloneTest, APageMakesHidesShowsUndoesAndDeletesObjects) {
  SketchObject* a = FreePoint(0, 0, true);
  SketchObject* b = FreePoint(100, 0, true);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  SketchObject* ab = Construct(kCodeSegment, {a, b}, {}, true);
  ASSERT_NE(ab, nullptr);
  EXPECT_STREQ(ab->label.inlineText, "");  // no first label without the text layer
  EXPECT_EQ(SetObjectHidden(ab, kHiddenByUser, true), kResultOk);
  EXPECT_EQ(SetObjectHidden(ab, kShown, true), kResultOk);
  EXPECT_EQ(ReplayUndoRecord(1), kResultOk);  // the show undone
  EXPECT_EQ(ab->hidden, kHiddenByUser);
  ExpectConsistent();
  DeselectAll();
  ASSERT_TRUE(DeleteObject(ab, true, true));
  ExpectConsistent();
}

}  // namespace
