// Animation entries: their defaults and their derivation from parameters,
// keeping them in step with the targets, the Animation page's fields and
// visibility word, the target sentences, and applying an entry to the
// controller a press makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/base/packed_reals.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch_object.h"
#include "interact/buttons/buttons.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_controller.h"
#include "interact/targets/action_buttons.h"
#include "interact/targets/animation_entries.h"
#include "tests/support/sketch_harness.h"
#include "tests/support/test_constructions.h"

namespace {

TEST(AnimationEntryTest, NewEntriesMoveAtSpeedThreeOverZeroToHundred) {
  AnimationEntry entry;
  // The entry starts as 0xAB bytes, so a field that InitAnimationEntry fails to write shows up
  // below as a wrong value. Zeroed memory would hide a missed flags, step, low or reserved word.
  std::memset(&entry, 0xAB, sizeof entry);
  InitAnimationEntry(&entry);
  EXPECT_EQ(entry.flags, 0u);
  EXPECT_EQ(UnpackReal32(entry.speed), 3.0);
  EXPECT_EQ(UnpackReal32(entry.step), 0.0);
  EXPECT_EQ(UnpackReal32(entry.low), 0.0);
  EXPECT_EQ(UnpackReal32(entry.high), 100.0);
  for (uint32_t word : entry.reserved) EXPECT_EQ(word, 0u);
}

class AnimationPageTest : public ::testing::Test {
 protected:
  // The circle has its centre at (400, 300) and passes through (500, 300), so its radius is 100.
  // The jump test at the end relies on these numbers, so moving either point means changing its
  // distance check too.
  AnimationPageTest() {
    a = s.Point(100, 100);
    b = s.Point(200, 100);
    segment = s.Build(kCodeSegment, {a, b});
    circle = s.Build(kCodeCircleByPoint, {s.Point(400, 300), s.Point(500, 300)});
  }
  /* An animate button over one target, its page shown on that target. */
  AnimationPageRecord PageOver(SketchObject* target) {
    // No values list is passed; creating the button makes one, with an entry for the target, and
    // Entry reads it from there.
    SketchObject* button = CreateActionButton(kButtonAnimate, MakeList({target}), 0, 0, 0);
    AnimationPageRecord page{};
    page.button = button;
    page.shown = 1;
    return page;
  }
  // Views the start of the button's values list as an entry, which is enough because PageOver
  // gives the button a single target. The reference points into the list itself, so writing
  // through it changes what the button holds.
  static AnimationEntry& Entry(const AnimationPageRecord& page) {
    return *reinterpret_cast<AnimationEntry*>(ListItems(page.button->values));
  }

  SketchHarness s;
  SketchObject *a, *b, *segment, *circle;
};

TEST_F(AnimationPageTest, TheVisibilityWordFollowsTheTargetAndItsEntry) {
  // Showing the once-only box and enabling it are separate bits. The both-ways rows expect
  // kShowOnceOnly alone: the box is visible but cannot be ticked, since a motion that goes both
  // ways cannot be once only.
  constexpr uint32_t kOnce = kShowOnceOnly | kEnableOnceOnly;
  struct Case {
    const char* what;
    SketchObject* target;
    uint32_t flags;
    uint32_t visibility;
  } cases[] = {
      {"free point", s.Point(10, 10), 0, kShowRandomPlane | kShowSpeedChoice},
      {"on a circle", s.Build(kCodePointOnPath, {circle}, {1, 0}), 0, kShowCircleWords | kShowSpeedChoice | kOnce},
      {"on a segment, both ways", s.Build(kCodePointOnPath, {segment}, {0.5}), kDirectionBothWays << 28,
       kShowPathWords | kShowSpeedChoice | kShowOnceOnly},
      {"on a circle, random once", s.Build(kCodePointOnPath, {circle}, {0, 1}), kDirectionRandom << 28 | kAnimationOnceOnly,
       kShowCircleWords | kOnce},
      {"unit point", s.Build(kCodeUnitPointX, {s.Point(50, 400)}, {40}), 0, kShowUnitPoint | kShowSpeedChoice},
      {"midpoint", s.Build(kCodeMidpoint, {segment}), 0, kShowNothing},
      {"parameter at random once", MakeParameter(1, 0, 10, 1, 1, 3), kDirectionRandom << 28 | kAnimationOnceOnly,
       0x38000000 | kOnce},
      {"parameter at random", MakeParameter(1, 0, 10, 1, 1, 3), kDirectionRandom << 28, 0x19000000 | kOnce},
      {"parameter in steps", MakeParameter(1, 0, 10, 1, 1, 4), kAnimationDiscretely, 0x18A00000 | kOnce},
      {"parameter continuous", MakeParameter(1, 0, 10, 1, 1, 0), 0, 0x18600000 | kOnce},
      {"parameter both ways", MakeParameter(1, 0, 10, 1, 1, 2), kDirectionBothWays << 28, 0x18600000 | kShowOnceOnly},
  };
  for (const Case& c : cases) {
    AnimationPageRecord page = PageOver(c.target);
    // This replaces the whole flags word, including whatever creation derived from the target, so
    // a row states the entry's flags completely.
    Entry(page).flags = c.flags;
    EXPECT_EQ(AnimationFieldVisibility(&page), c.visibility) << c.what << std::hex << " " << AnimationFieldVisibility(&page);
  }
}

TEST_F(AnimationPageTest, ValuesFromThePageAreNormalisedIntoTheEntry) {
  AnimationPageRecord onPath = PageOver(s.Build(kCodePointOnPath, {circle}, {1, 0}));
  // The first exchange on a fresh page loads the target and returns 1. It has to come before the
  // fields are edited, because it is the later exchange that carries them into the entry.
  ASSERT_EQ(ExchangeAnimationEntry(&onPath), 1) << "the target is loaded";
  onPath.fields[kFieldSpeedChoice].value.integer = 3;
  // The custom speed field is marked visible by hand, as if choosing item 3 had already revealed
  // it on the page.
  onPath.visibility |= kShowCustomSpeed;
  onPath.fields[kFieldCustomSpeed].value.real = 1;
  ExchangeAnimationEntry(&onPath);
  // This compares the packed word as stored, not an unpacked number.
  EXPECT_EQ(Entry(onPath).speed, 0x41C00000u) << "a custom speed of 1 is 3, medium";
  EXPECT_TRUE(Entry(onPath).flags & kAnimationCustomSpeed);

  // Rows in order: limits 5 and 2 are swapped to 2 and 5; equal limits 4 and 4 become 4 and 5; an
  // amount of 0 becomes 1 and -3 becomes 3; 0 seconds become 1, -2 become 2, and a million are
  // capped at 3600.
  struct Case {
    double low, high, amount, seconds;
    double wantLow, wantHigh, wantAmount, wantSeconds;
  } cases[] = {
      {5, 2, 1, 1, 2, 5, 1, 1},   {4, 4, 1, 1, 4, 5, 1, 1},      {0, 10, 0, 1, 0, 10, 1, 1},
      {0, 10, -3, 1, 0, 10, 3, 1}, {0, 10, 1, 0, 0, 10, 1, 1},   {0, 10, 1, -2, 0, 10, 1, 2},
      {0, 10, 1, 1e6, 0, 10, 1, 3600},
  };
  AnimationPageRecord page = PageOver(MakeParameter(1, 0, 10, 1, 1, 0));
  // Uses up the loading exchange, so that the calls in the loop take values from the fields and
  // return 0.
  ExchangeAnimationEntry(&page);
  for (const Case& c : cases) {
    // One page serves all the rows, so the four fields are set again each time; otherwise a value
    // from the previous row would carry over.
    page.fields[kFieldLow].value.real = c.low;
    page.fields[kFieldHigh].value.real = c.high;
    page.fields[kFieldAmount].value.real = c.amount;
    page.fields[kFieldSeconds].value.real = c.seconds;
    EXPECT_EQ(ExchangeAnimationEntry(&page), 0) << "nothing to refresh";
    EXPECT_EQ(UnpackReal32(Entry(page).low), c.wantLow);
    EXPECT_EQ(UnpackReal32(Entry(page).high), c.wantHigh);
    // For a parameter the entry's speed holds the amount of change and its step holds the seconds,
    // so neither member means what it does for a moving point.
    EXPECT_EQ(UnpackReal32(Entry(page).speed), c.wantAmount) << c.amount;
    EXPECT_NEAR(UnpackReal32(Entry(page).step), c.wantSeconds, 1e-3) << c.seconds;
  }
}

TEST_F(AnimationPageTest, EntriesAreKeptInStepWithTheirTargets) {
  SketchObject* distance = MakeParameter(1, 0, 10, 1, 1, 0, 63);
  SketchObject* both = MakeParameter(1, 0, 10, 1, 1, 2);
  SketchObject* button = CreateActionButton(kButtonAnimate, MakeList({distance, both}), 0, 0, 0);
  auto* entries = reinterpret_cast<AnimationEntry*>(ListItems(button->values));
  EXPECT_TRUE(entries[0].flags & kAnimationDistanceParameter);
  entries[1].flags |= kAnimationOnceOnly;
  // The type is changed directly on the parameter, which leaves the button's entry with the old
  // distance flag until FixAnimationEntries compares the two.
  distance->type = 64;  // now an angle
  ASSERT_TRUE(FixAnimationEntries(button));
  // The items are fetched again because fixing may replace the list, which would leave the earlier
  // pointer stale.
  entries = reinterpret_cast<AnimationEntry*>(ListItems(button->values));
  EXPECT_TRUE(entries[0].flags & kAnimationAngleParameter);
  EXPECT_FALSE(entries[0].flags & kAnimationDistanceParameter);
  EXPECT_FALSE(entries[1].flags & kAnimationOnceOnly) << "both ways cannot be once";
  distance->type = 63;
  // A list that does not hold an entry per target is made again.
  ListSetCount(button->values, 5);
  ASSERT_TRUE(FixAnimationEntries(button));
  // Two targets at eight words an entry give 16; the count of 5 set above fits no whole number of
  // entries.
  EXPECT_EQ(ListCount(button->values), 16u);
}

TEST_F(AnimationPageTest, TheTargetSentencesSayHowEachMoves) {
  struct Case {
    SketchObject* target;
    uint32_t flags;
    std::vector<std::string> words;
  } cases[] = {
      {s.Point(10, 10), 0, {"randomly on the plane", "at medium speed"}},
      {s.Build(kCodePointOnPath, {circle}, {1, 0}), 1u << 28 | kAnimationOnceOnly, {"clockwise", "around", " (once only)"}},
      {s.Build(kCodePointOnPath, {segment}, {0.5}), 2u << 28, {"bidirectionally", "along"}},
      {MakeParameter(1, 0, 10, 1, 1, 0), 0, {"increasing continuously from 0.0 to 10.0"}},
      {MakeParameter(1, 0, 10, 1, 1, 4), 1u << 28 | kAnimationDiscretely, {"decreasing discretely from 10.0 to 0.0"}},
  };
  for (const Case& c : cases) {
    AnimationPageRecord page = PageOver(c.target);
    Entry(page).flags = c.flags;
    char text[512];
    ASSERT_GT(FormatAnimationTargetText(&page, 1, text, sizeof text), 0u);
    // Phrases are looked for anywhere in the sentence, so the wording between them may change
    // without breaking a row.
    for (const std::string& w : c.words) EXPECT_NE(std::string(text).find(w), std::string::npos) << text << " / " << w;
  }
}

TEST_F(AnimationPageTest, ARandomOncePathEntryJumpsOnceAndEnds) {
  SketchObject* on = s.Build(kCodePointOnPath, {circle}, {1, 0});
  PointD start = SketchHarness::PositionOf(on);
  SketchObject* button = CreateActionButton(kButtonAnimate, MakeList({on}), 0, 0, 0);
  reinterpret_cast<AnimationEntry*>(ListItems(button->values))->flags = kDirectionRandom << 28 | kAnimationOnceOnly;
  ASSERT_EQ(PressActionButton(button), kResultOk);
  // Stops the test when the press made no controller, since the next line reads through the
  // pointer.
  ASSERT_NE(FindControllerOf(on), nullptr);
  EXPECT_EQ(FindControllerOf(on)->type, kMotionRandomJumps);
  s.Wait(5 * 16);
  // The controller must remove itself after its single jump, and the button must stop counting as
  // running; nothing here presses it a second time.
  EXPECT_EQ(FindControllerOf(on), nullptr);
  EXPECT_FALSE(IsButtonRunning(button));
  PointD at = SketchHarness::PositionOf(on);
  EXPECT_NE(at.x, start.x);
  // A random jump still keeps the point on its path: wherever it lands, it is 100 from the
  // circle's centre.
  EXPECT_NEAR(std::hypot(at.x - 400, at.y - 300), 100, 1e-9);
}

}  // namespace
