// Action buttons of previous-version documents: old types, the animation
// that stays one button or is split under a presentation, entries naming
// objects not made, and a button that cannot be made. The buttons are made
// by the tests' maker (tests/support/old_documents.h).
#include "interact/commands/old_button_payload.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/packed_reals.h"
#include "core/document/document_file.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch.h"
#include "interact/targets/action_buttons.h"
#include "tests/support/fake_text_port.h"
#include "tests/support/installed_kinds.h"
#include "tests/support/old_documents.h"
#include "tests/support/page_fixture.h"
#include "text/drawing/text_drawing.h"
#include "text/install_text.h"
#include "text/labels/auto_labels.h"

namespace {

// Writes a small previous-version document in memory, reads it back through ReadDocument and
// examines the action button that results. ReadWithButton builds a fixed page around the button
// payload a test supplies, leaves the result in document_ and makes its first page current;
// Buttons, Find and EntryOf then look at that page. The constructor puts in the tests' button
// maker and text port, and the destructor takes them out again. noObjectLeft_ is declared first,
// so it is destroyed last, after the destructor's body has freed the document.
class OldButtonTest : public ::testing::Test {
 protected:
  OldButtonTest() {
    StreamTableCreate();
    InstallTextEngine();
    InstallOldButtonPayload();
    // The setter returns the maker it replaces. The destructor puts that one back, so a test may
    // set a different maker without restoring it.
    previous_ = SetOldButtonMaker(MakeTestButton);
    SetDesktopTextPort(&port_);
  }
  ~OldButtonTest() override {
    // The page belongs to the document, so it must stop being current before the document is
    // freed.
    SetCurrentPage(nullptr);
    FreeSketchDocument(document_);
    SetOldButtonMaker(previous_);
    SetDesktopTextPort(nullptr);
    FreeTextDrawingCaches();
  }

  /* Reads the page of points A, B, the segment AB, the circle about A through B, P on AB, Q on the circle, then the button. */
  ResultCode ReadWithButton(const std::vector<uint8_t>& payload, std::vector<uint16_t> parents = {}) {
    // Records are numbered from 1 in the order of d.records: A 1, B 2, AB 3, circle 4, P 5, Q 6,
    // button 7. Parents and animation entries use these numbers, so moving a record changes what
    // the tests' payloads name.
    OldDocument d;
    auto point = [](float x, float y, const char* label) {
      OldRecord r;
      r.label = label;
      r.payload = OldPointPayload(false, x, y);
      return r;
    };
    OldRecord segment;
    segment.kind = 2;
    segment.type = 10;
    segment.construction = 2;
    segment.parents = {2, 1};
    segment.payload = OldStraightPayload(false);
    OldRecord circle;
    circle.kind = 3;
    circle.type = 24;
    circle.construction = 8;
    circle.parents = {1, 2};
    circle.payload = OldCirclePayload(false, 1, 0);
    OldRecord p = point(50, 5, "P"), q = point(0, 90, "Q");
    p.construction = q.construction = 9;  // points on objects
    p.parents = {3};
    q.parents = {4};
    OldRecord button;
    button.kind = 7;
    button.type = 19;
    button.construction = 28;
    button.label = "Go";
    button.left = 10;
    button.top = 200;
    button.right = 90;
    button.bottom = 220;
    button.payload = payload;
    button.parents = parents;
    d.records = {point(0, 0, "A"), point(100, 0, "B"), segment, circle, p, q, button};
    const std::vector<uint8_t> bytes = OldDocumentBytes(d);
    void* block = EngineAlloc(bytes.size(), 0);
    std::memcpy(block, bytes.data(), bytes.size());
    StreamHandle h = 0;
    // A gtest ASSERT returns without a value and cannot be used in a method that returns a
    // ResultCode, hence EXPECT.
    EXPECT_EQ(StreamOpenOnBlock(block, static_cast<int32_t>(bytes.size()), &h), kResultOk);
    // A test may read several documents in turn, so the previous one is dropped here in the same
    // order as in the destructor.
    SetCurrentPage(nullptr);
    FreeSketchDocument(document_);
    bool copy = false;
    char* notice = nullptr;
    const ResultCode r = ReadDocument(h, &document_, &copy, nullptr, &notice, false);
    EngineFree(notice);
    StreamDiscard(h);
    // Buttons and Find use CurrentPage() without a null check, so they need a read that gave at
    // least one page.
    if (document_ && document_->pageCount > 0) SetCurrentPage(document_->pages[0]);
    return r;
  }

  std::vector<SketchObject*> Buttons() {
    std::vector<SketchObject*> buttons;
    for (SketchObject* o = CurrentPage()->firstObject; o; o = o->orderNext) {
      if (o->kind == kKindActionButton) buttons.push_back(o);
    }
    return buttons;
  }
  SketchObject* Find(std::string_view label) {
    for (SketchObject* o = CurrentPage()->firstObject; o; o = o->orderNext) {
      if (LabelText(o) == label) return o;
    }
    return nullptr;
  }
  // The values list is counted in bytes, 8 to an entry: two entries make 16, and entry 1 starts at
  // byte 8. Copying out avoids reading through a pointer that may not be aligned.
  static AnimationEntry EntryOf(const SketchObject* button, uint32_t i) {
    AnimationEntry e;
    std::memcpy(&e, ListItems(button->values) + 8 * i, sizeof e);
    return e;
  }

  NoObjectLeft noObjectLeft_;
  RecordingUi ui_;
  FactoryPrefs prefs_;
  InstalledKinds kinds_;
  FakeTextPort port_;
  SketchDocument* document_ = nullptr;
  OldButtonMaker previous_ = nullptr;
};

TEST_F(OldButtonTest, PointsOnTheirOwnPathsAreOneAnimateButton) {
  ASSERT_EQ(ReadWithButton(OldButtonPayload(false, 3, {{5, 3, 0, 0}, {6, 4, 2, 1 | 0x8000}})), kResultPreviousVersion);
  const std::vector<SketchObject*> buttons = Buttons();
  ASSERT_EQ(buttons.size(), 1u);
  // Entry {5, 3, 0, 0} is P on AB with speed code 0, read as 1.0. Entry {6, 4, 2, 1 | 0x8000} is Q
  // on the circle: speed code 2 becomes 5.0, the low 1 becomes the direction and 0x8000 becomes
  // the once-only flag.
  SketchObject* go = buttons[0];
  EXPECT_EQ(TestButtonType(go), 2);
  EXPECT_EQ(LabelText(go), "Go");
  ASSERT_EQ(ListCount(go->parents), 2u);
  EXPECT_EQ(ObjectAt(go->parents, 0), Find("P"));
  EXPECT_EQ(ObjectAt(go->parents, 1), Find("Q"));
  ASSERT_EQ(ListCount(go->values), 16u);
  EXPECT_EQ(UnpackReal32(EntryOf(go, 0).speed), 1.0);
  EXPECT_EQ(EntryOf(go, 0).flags, 0u);
  EXPECT_EQ(UnpackReal32(EntryOf(go, 1).speed), 5.0);
  EXPECT_EQ(EntryOf(go, 1).flags, (1u << kAnimationDirectionShift) | kAnimationOnceOnly);
  EXPECT_EQ(go->bounds.left, 10);
  EXPECT_EQ(go->bounds.bottom, 220);
}

TEST_F(OldButtonTest, AnotherEntryMakesAButtonEachUnderAPresentation) {
  // A is a free point: not on the path the entry names.
  ASSERT_EQ(ReadWithButton(OldButtonPayload(false, 3, {{5, 3, 1, 0}, {1, 3, 1, 0}})), kResultPreviousVersion);
  const std::vector<SketchObject*> buttons = Buttons();
  ASSERT_EQ(buttons.size(), 3u);
  // The presentation comes after the buttons it runs, since they are its parents. It takes the
  // stored label and bounds, while the two single buttons are hidden.
  SketchObject* presentation = buttons[2];
  EXPECT_EQ(TestButtonType(presentation), 7);
  EXPECT_EQ(LabelText(presentation), "Go");
  EXPECT_EQ(presentation->bounds.left, 10);
  ASSERT_EQ(ListCount(presentation->parents), 2u);
  for (uint16_t i = 0; i < 2; ++i) {
    SketchObject* b = ObjectAt(presentation->parents, i);
    EXPECT_EQ(b, buttons[i]);
    EXPECT_EQ(TestButtonType(b), 2);
    EXPECT_EQ(b->hidden, kHiddenByUser);
    ASSERT_EQ(ListCount(b->parents), 1u);
  }
  EXPECT_EQ(ObjectAt(buttons[0]->parents, 0), Find("P"));
  EXPECT_EQ(ObjectAt(buttons[1]->parents, 0), Find("A"));
}

TEST_F(OldButtonTest, OtherTypesActOnTheParents) {
  // Old type 1 is show; the parents were stored reversed (parent order 1).
  ASSERT_EQ(ReadWithButton(OldButtonPayload(false, 1), {2, 1}), kResultPreviousVersion);
  ASSERT_EQ(Buttons().size(), 1u);
  SketchObject* show = Buttons()[0];
  EXPECT_EQ(TestButtonType(show), 1);
  EXPECT_EQ(ObjectAt(show->parents, 0), Find("A"));
  EXPECT_EQ(ObjectAt(show->parents, 1), Find("B"));
  // Old numbers do not map in order: 0 gives 3, 2 gives 0 and 4 gives 7, the presentation's type.
  // The first number past the known ones gives -1.
  EXPECT_EQ(OldButtonType(0), 3);
  EXPECT_EQ(OldButtonType(2), 0);
  EXPECT_EQ(OldButtonType(4), 7);
  EXPECT_EQ(OldButtonType(5), -1);
}

TEST_F(OldButtonTest, ButtonsThatCannotBeMadeAreLeftOut) {
  // An unknown old type, and an animation whose entries name no object made: left out, the page read.
  EXPECT_EQ(ReadWithButton(OldButtonPayload(false, 9)), kResultUnknownObjects);
  EXPECT_TRUE(Buttons().empty());
  // Number 0 names no record, and 7 is the button's own record, which does not exist as an object
  // yet. With no usable entry there is nothing to animate.
  EXPECT_EQ(ReadWithButton(OldButtonPayload(false, 3, {{0, 3, 0, 0}, {7, 3, 0, 0}})), kResultUnknownObjects);
  EXPECT_TRUE(Buttons().empty());
  // While buttons cannot be made at all, the document opens without them.
  SetOldButtonMaker([](int32_t, uint32_t targets, uint32_t data, int32_t, int32_t) -> SketchObject* {
    // The maker receives ownership of both lists, so it must free them even when it makes nothing.
    ListFree(&targets);
    ListFree(&data);
    return nullptr;
  });
  // P is on its path and A is not, so this payload takes the split route; a failure there must not
  // leave a presentation behind.
  EXPECT_EQ(ReadWithButton(OldButtonPayload(false, 3, {{5, 3, 0, 0}, {1, 3, 0, 0}})), kResultUnknownObjects);
  EXPECT_TRUE(Buttons().empty());
  EXPECT_NE(Find("Q"), nullptr);
}

}  // namespace
