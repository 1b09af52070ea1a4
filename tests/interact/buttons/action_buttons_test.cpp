// Action buttons scripted through the pointer entries (a click on the
// face with the arrow tool) and the harness's fake clock in 16 ms page
// ticks: hide and show with fading and toggling, animate, move, scroll,
// presentations and their stop conditions, and links to pages and URLs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/base/engine_memory.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/undo/undo.h"
#include "interact/buttons/buttons.h"
#include "interact/motion/motion.h"
#include "interact/targets/action_buttons.h"
#include "text/labels/auto_labels.h"
#include "tests/support/sketch_harness.h"
#include "tests/support/test_constructions.h"

namespace {

// Milliseconds for one page tick. Motion advances and pauses end on these ticks, so times are
// checked to within one of them.
constexpr uint32_t kTick = 16;

// Builds buttons on the harness's page and drives them by clicks or by PressActionButton. Time
// passes only on the fake clock, so tick counts and durations can be compared exactly.
class ActionButtonsTest : public ::testing::Test {
 protected:
  ActionButtonsTest() {
    // Faces get a size: 7 pixels a character, 12 high.
    s.ui().Services().MeasureStyledText = [](const char*, int32_t length, const TextStyle*, int16_t* w, int16_t* h) {
      *w = static_cast<int16_t>(7 * length);
      *h = 12;
    };
  }
  SketchObject* Button(int32_t type, std::initializer_list<SketchObject*> targets) {
    SketchObject* b = CreateActionButton(type, MakeList(targets), 0, 0, 0);
    EXPECT_NE(b, nullptr);
    return b;
  }
  /* A click on the button's face with the arrow tool. */
  void Click(SketchObject* button) {
    // Three pixels inside the top left corner of the face. This relies on the text sizes set in
    // the constructor: a caption of 4 characters measures 28 by 12.
    s.Click(static_cast<int16_t>(button->bounds.left + 3), static_cast<int16_t>(button->bounds.top + 3), 0, 50);
  }
  int32_t Alerts(int64_t code) {
    int32_t n = 0;
    // Calls recorded without numbers are passed over before the first number is read as the code.
    for (const RecordedCall& c : s.ui().CallsNamed("ShowMessageDialog")) n += !c.numbers.empty() && c.numbers[0] == code;
    return n;
  }
  /* Ticks of 16 ms until the test holds, at most limit; the ticks it took, or -1. */
  template <class Test>
  int32_t TicksUntil(Test test, int32_t limit = 2000) {
    // Waits before it tests, so a condition that already holds still gives 1 and costs one tick.
    // The default limit is 2000 x 16 ms, or 32 seconds of fake time.
    for (int32_t n = 1; n <= limit; ++n) {
      s.Wait(kTick);
      if (test()) return n;
    }
    return -1;
  }

  SketchHarness s;
};

TEST_F(ActionButtonsTest, AToggledHideButtonFadesHidesThenShowsAndSelectsAndUndoesInTwoSteps) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = Button(kButtonHide, {a});
  ASSERT_EQ(ButtonData(b)->options, kHideShowSelects | kHideShowFades | kHideShowToggles);
  int32_t depth = s.UndoDepth();
  uint32_t before = s.ui().Tick();
  // Cleared so that just the waits of the fade are counted below.
  s.ui().ClearCalls();
  Click(b);
  EXPECT_EQ(s.ui().CallsNamed("WaitForTick").size(), 20u) << "a fade out from level 1 to 20";
  EXPECT_GE(s.ui().Tick() - before, 20u * 25) << "on frames of 25 ms";
  EXPECT_NE(a->hidden, kShown);
  // Hiding the point and turning the button into a Show button together make one undo step.
  EXPECT_EQ(s.UndoDepth(), depth + 1);
  EXPECT_EQ(ButtonType(b), kButtonShow);
  EXPECT_EQ(std::string(LabelText(b)).rfind("Show", 0), 0u) << LabelText(b);
  EXPECT_TRUE(s.Selection().empty());
  Click(b);
  EXPECT_EQ(a->hidden, kShown);
  EXPECT_EQ(ButtonType(b), kButtonHide);
  // The selecting option acts on showing: the point just shown is selected, while after hiding the
  // selection was empty.
  EXPECT_EQ(s.Selection(), std::vector<SketchObject*>{a});
  EXPECT_EQ(s.UndoDepth(), depth + 2);
  UndoCommand(0);
  UndoCommand(0);
  EXPECT_EQ(a->hidden, kShown);
  // The two undos bring back the button's type along with the point's visibility.
  EXPECT_EQ(ButtonType(b), kButtonHide);
  EXPECT_EQ(s.UndoDepth(), depth);
}

TEST_F(ActionButtonsTest, AUsersCaptionHasItsFirstWordExchangedAtAWordBoundary) {
  struct Case {
    const char* caption;
    bool toShow;
    const char* swapped;  // null: left as it is
  } cases[] = {
      {"HIDE points", true, "SHOW points"}, {"Hide", true, "Show"},        {"hide it", true, "show it"},
      {"Show all", false, "Hide all"},      {"Vanish", true, nullptr},      {"Hideout", true, nullptr},
      {"hidden", true, nullptr},            {"Show all", true, nullptr},    {"Hide_x", true, nullptr},
  };
  // The return value tells whether a word was exchanged. The new word copies the letter case of
  // the old one, HIDE to SHOW and hide to show. Hideout and Hide_x stay, as a letter or an
  // underscore continues the word, and "Show all" has no Hide to turn into Show.
  for (const Case& c : cases) {
    char buffer[64] = "";
    EXPECT_EQ(SwapHideShowWord(c.caption, c.toShow, buffer, sizeof buffer), c.swapped != nullptr) << c.caption;
    if (c.swapped) {
      EXPECT_STREQ(buffer, c.swapped);
    }
  }
  SketchObject* a = s.Point(10, 10);
  SketchObject* b = Button(kButtonHide, {a});
  SetLabelText(b, "HIDE points", false);
  SetHideShowButtonMode(b, true);
  EXPECT_EQ(LabelText(b), "SHOW points");
  SetLabelText(b, "Vanish", false);
  SetHideShowButtonMode(b, false);
  EXPECT_EQ(LabelText(b), "Vanish");
  // The mode changes even when the caption has no word to exchange; the type does not depend on
  // the text.
  EXPECT_EQ(ButtonType(b), kButtonHide);
}

TEST_F(ActionButtonsTest, AnAnimateButtonMovesAPointAlongItsCircleAndStopsOnlyWhatItStarted) {
  SketchObject* centre = s.Point(400, 300);
  SketchObject* rim = s.Point(500, 300);
  SketchObject* circle = s.Build(kCodeCircleByPoint, {centre, rim});
  SketchObject* on = s.Build(kCodePointOnPath, {circle}, {0.6, 0.8});
  SketchObject* walker = s.Point(200, 200);
  SketchObject* other = Button(kButtonAnimate, {walker});
  SketchObject* b = Button(kButtonAnimate, {on});
  // Started before the undo depth is noted, so its step is not counted in the checks on the second
  // button.
  Click(other);
  const PointD start = SketchHarness::PositionOf(on);
  const int32_t depth = s.UndoDepth();
  Click(b);
  EXPECT_EQ(s.UndoDepth(), depth + 1);
  s.Wait(60 * kTick);
  PointD at = SketchHarness::PositionOf(on);
  // 60 ticks are 960 ms. The straight distance from the start shows that the point moved, and the
  // next check that it stayed on the circle of radius 100.
  EXPECT_GT(std::hypot(at.x - start.x, at.y - start.y), 10);
  EXPECT_NEAR(std::hypot(at.x - 400, at.y - 300), 100, 1e-7) << "on the circle within 1e-9 relative";
  EXPECT_TRUE(IsButtonRunning(b));
  // A click on a running button stops it, and only the motion that this button started.
  Click(b);
  EXPECT_FALSE(IsButtonRunning(b));
  EXPECT_TRUE(IsButtonRunning(other)) << "the other button's motion goes on";
  StopMotionStartedBy(other);
  UndoCommand(0);
  PointD back = SketchHarness::PositionOf(on);
  // Compared exactly, so undo must give back the starting position itself and not one computed by
  // running the motion backwards.
  EXPECT_EQ(back.x, start.x);
  EXPECT_EQ(back.y, start.y);
  // One undo returns to the earlier depth, so neither the ticks nor the click that stopped the
  // motion recorded a step of their own.
  EXPECT_EQ(s.UndoDepth(), depth);
}

TEST_F(ActionButtonsTest, AMoveButtonBringsEveryPointOnTheSameTickAndFollowsAMovingDestination) {
  SketchObject* p = s.Point(0, 0);
  SketchObject* q = s.Point(300, 400);  // 500 away
  SketchObject* r = s.Point(0, 100);
  SketchObject* t = s.Point(60, 180);  // 100 away
  // The targets are read in pairs, each point followed by its destination: p goes to q and r goes
  // to t.
  SketchObject* b = Button(kButtonMove, {p, q, r, t});
  ASSERT_EQ(ButtonData(b)->options, kMoveMedium);
  Click(b);
  auto at = [](SketchObject* o, SketchObject* d) {
    PointD a = SketchHarness::PositionOf(o), e = SketchHarness::PositionOf(d);
    return a.x == e.x && a.y == e.y;
  };
  int32_t pTick = TicksUntil([&] { return at(p, q); });
  EXPECT_TRUE(at(r, t)) << "both arrive on the same tick";
  // 500 / 1.8 is 277.8, so the motion takes 278 ticks. The pair that is 100 apart is spread over
  // the same count and moves slower.
  EXPECT_EQ(pTick, static_cast<int32_t>(std::ceil(500 / (3 * 0.6)))) << "the frame count of the largest distance";
  EXPECT_GT(TicksUntil([&] { return !IsButtonRunning(b); }, 10), 0);
  s.ui().ClearCalls();
  Click(b);
  EXPECT_EQ(Alerts(107), 1) << "nothing moves any more";
  // Follow: a destination moved during the motion is where the point ends.
  MoveFreePoint(q, 600, 400);
  Click(b);
  // The new distance is 300, or 167 ticks at this speed, so after 20 ticks the point is still well
  // on its way when the destination moves again.
  s.Wait(20 * kTick);
  MoveFreePoint(q, 620, 420);
  EXPECT_GT(TicksUntil([&] { return !IsButtonRunning(b); }), 0);
  EXPECT_TRUE(at(p, q));
}

TEST_F(ActionButtonsTest, AScrollButtonComesToItsPointInEightSteps) {
  SketchObject* p = s.Point(800, 400);
  SketchObject* b = Button(kButtonScroll, {p});
  struct Case {
    int16_t centre;
    int64_t x[8], y[8];
  } cases[] = {
      {0, {100, 200, 300, 400, 500, 600, 700, 800}, {50, 100, 150, 200, 250, 300, 350, 400}},
      {1, {50, 100, 150, 200, 250, 300, 350, 400}, {12, 25, 37, 50, 62, 75, 87, 100}},
  };
  // Step k goes k eighths of the way from 0. With option 0 the end is the point itself, (800,
  // 400). With option 1 it is (400, 100), which is 400 and 300 short of the point. Fractions are
  // dropped: 100 / 8 = 12.5 gives 12, and the third step, 37.5, gives 37.
  for (const Case& c : cases) {
    ButtonData(b)->options = c.centre;
    s.ui().ClearCalls();
    EXPECT_EQ(PressActionButton(b), kResultOk);
    std::vector<RecordedCall> scrolls = s.ui().CallsNamed("ScrollSketchTo");
    ASSERT_EQ(scrolls.size(), 8u);
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(scrolls[k].numbers[0], c.x[k]) << k;
      EXPECT_EQ(scrolls[k].numbers[1], c.y[k]) << k;
    }
  }
}

TEST_F(ActionButtonsTest, ASequentialPresentationStartsItsNextActionOnTheFirstTickAfterThePause) {
  SketchObject* a = s.Point(50, 50);
  SketchObject* hide = Button(kButtonHide, {a});
  // Without the fade the hiding is over within the press, so the pause is measured from the press
  // itself.
  ButtonData(hide)->options = 0;  // no fade, no toggle
  SketchObject* p = s.Point(0, 0);
  SketchObject* q = s.Point(90, 0);
  SketchObject* move = Button(kButtonMove, {p, q});
  SketchObject* show = Button(kButtonPresentation, {hide, move});
  ButtonData(show)->options = kPresentSequential;
  // For a presentation this field counts tenths of a second: 10 stands for 1000 ms.
  ButtonData(show)->secondOption = 10;  // a second
  const uint32_t pressed = s.ui().Tick();
  EXPECT_EQ(PressActionButton(show), kResultOk);
  EXPECT_NE(a->hidden, kShown);
  EXPECT_TRUE(IsButtonRunning(show));
  // The presentation counts as running during the pause, although neither of its actions is in
  // motion.
  EXPECT_FALSE(IsButtonRunning(move));
  TicksUntil([&] { return IsButtonRunning(move); });
  const uint32_t started = s.ui().Tick();
  EXPECT_GE(started - pressed, 1000u);
  EXPECT_LT(started - pressed, 1000u + kTick) << "the first page tick at or after the pause";
  TicksUntil([&] { return !IsButtonRunning(move); });
  EXPECT_FALSE(IsButtonRunning(show)) << "it ends with the move";
  // The run counts must return to 0, or the buttons would still look busy at the next press.
  EXPECT_EQ(ButtonData(show)->runCount, 0);
  EXPECT_EQ(ButtonData(move)->runCount, 0);
}

TEST_F(ActionButtonsTest, SimultaneousPresentationsStopAtTheFirstEndOrAfterTheirTime) {
  SketchObject* p = s.Point(0, 0);
  SketchObject* q = s.Point(50, 0);
  SketchObject* r = s.Point(0, 200);
  SketchObject* t = s.Point(0, 600);
  SketchObject* shortMove = Button(kButtonMove, {p, q});
  SketchObject* longMove = Button(kButtonMove, {r, t});
  // The short move covers 50 in 28 ticks at medium speed, while the long one covers 400 at the
  // slow setting, so the short one surely ends first.
  ButtonData(longMove)->options = kMoveSlow;
  SketchObject* first = Button(kButtonPresentation, {shortMove, longMove});
  ButtonData(first)->options = kPresentStopAtFirst;
  PressActionButton(first);
  // The run count of a simultaneous presentation holds the number of its actions still going, here
  // both moves.
  EXPECT_EQ(ButtonData(first)->runCount, 2);
  TicksUntil([&] { return !IsButtonRunning(shortMove); });
  EXPECT_FALSE(IsButtonRunning(longMove)) << "stopped when the shorter ended";
  EXPECT_FALSE(IsButtonRunning(first));
  // The long move is cut off on its way and r stays where it was; it is not sent on to its
  // destination.
  EXPECT_LT(SketchHarness::PositionOf(r).y, 600);
  EXPECT_EQ(ButtonData(first)->runCount, 0);
  // After its time: 2 seconds.
  SketchObject* timed = Button(kButtonPresentation, {longMove});
  ButtonData(timed)->options = kPresentStopAfterTime;
  ButtonData(timed)->secondOption = 20;
  const uint32_t pressed = s.ui().Tick();
  PressActionButton(timed);
  ASSERT_TRUE(IsButtonRunning(timed));
  // The long move goes on from where it was stopped and still needs more than these two seconds,
  // so the time limit ends the presentation and not the arrival.
  TicksUntil([&] { return !IsButtonRunning(timed); });
  EXPECT_GE(s.ui().Tick() - pressed, 2000u);
  EXPECT_LT(s.ui().Tick() - pressed, 2000u + kTick);
  EXPECT_FALSE(IsButtonRunning(longMove));
}

TEST_F(ActionButtonsTest, PresentationsPressBackToBackAndRefuseLinks) {
  SketchObject* a = s.Point(10, 10);
  SketchObject* c = s.Point(20, 20);
  SketchObject* h1 = Button(kButtonHide, {a});
  SketchObject* h2 = Button(kButtonHide, {c});
  for (SketchObject* h : {h1, h2}) ButtonData(h)->options = 0;
  SketchObject* sequence = Button(kButtonPresentation, {h1, h2});
  ButtonData(sequence)->options = kPresentSequential;
  // With no pause the second action does not wait for a page tick, so the whole sequence is
  // finished when the press returns.
  ButtonData(sequence)->secondOption = 0;
  EXPECT_EQ(PressActionButton(sequence), kResultOk);
  EXPECT_NE(a->hidden, kShown);
  EXPECT_NE(c->hidden, kShown) << "both within one press";
  EXPECT_FALSE(IsButtonRunning(sequence));
  SketchObject* url = Button(kButtonLinkPage, {});
  EXPECT_EQ(ButtonType(url), kButtonLinkUrl) << "a one-page document has no other page";
  SketchObject* withUrl = Button(kButtonPresentation, {url});
  // A link inside a presentation is refused with its own result code, and no address is handed to
  // the system.
  EXPECT_EQ(PressActionButton(withUrl), kResultUrlPresented);
  EXPECT_TRUE(s.ui().CallsNamed("OpenLinkTarget").empty());
}

// Links need a document of two pages.
class ButtonLinksTest : public ActionButtonsTest {
 protected:
  // Runs after the harness has set up its own page, and makes the first page of a new document
  // current in its place. Both pages get a window of 800 by 600.
  ButtonLinksTest() {
    NewSketchDocument(&document, nullptr);
    AddPage(document, &first, 1);
    AddPage(document, &second, 1);
    first->window = second->window = {0, 0, 800, 600};
    SetCurrentPage(first);
    ActivateCurrentPage();
  }
  ~ButtonLinksTest() override {
    // The current page is cleared before the document is freed, so that it never refers to a freed
    // page. The harness's page is then put back, because the harness is destroyed after this
    // destructor.
    SetCurrentPage(nullptr);
    ActivateCurrentPage();
    FreeSketchDocument(document);
    SetCurrentPage(s.page());
    ActivateCurrentPage();
  }
  SketchDocument* document = nullptr;
  Sketch* first = nullptr;
  Sketch* second = nullptr;
};

TEST_F(ButtonLinksTest, ALinkSwitchesThePageAndPressesItsButtonAndAUrlOpensOnceFromTheUser) {
  // New objects go to the current page, so the page is switched before building the button that
  // the link will press.
  SetCurrentPage(second);
  SketchObject* a = s.Point(10, 10);
  SketchObject* hide = Button(kButtonHide, {a});
  ButtonData(hide)->options = 0;
  ButtonData(hide)->buttonId = 5;
  SetCurrentPage(first);
  SketchObject* link = Button(kButtonLinkPage, {});
  ASSERT_EQ(ButtonType(link), kButtonLinkPage);
  // A new page link points at the other page by default.
  EXPECT_EQ(ButtonData(link)->link.pageId, second->pageId);
  // For a page link this field is not a time but the buttonId of the button to press after the
  // switch, here the hide button with id 5.
  ButtonData(link)->secondOption = 5;
  EXPECT_EQ(PressActionButton(link), kResultOk);
  EXPECT_EQ(document->currentPage, second);
  EXPECT_NE(a->hidden, kShown);

  GoToPage(document, 0);
  SetCurrentPage(first);
  SketchObject* url = Button(kButtonLinkUrl, {});
  // 32 bytes hold the 20 characters of the address and its terminator.
  ButtonData(url)->url = static_cast<char*>(EngineAlloc(32, 0));
  std::strcpy(ButtonData(url)->url, "http://example.org/a");
  s.ui().ClearCalls();
  Click(url);
  std::vector<RecordedCall> opened = s.ui().CallsNamed("OpenLinkTarget");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].text[0], "http://example.org/a");

  // Opened with the URL button and a hide button selected: nothing is opened, the hide button is pressed.
  SketchObject* c = s.Point(30, 30);
  SketchObject* hide2 = Button(kButtonHide, {c});
  ButtonData(hide2)->options = 0;
  // Only the buttons that are selected get pressed on opening, so the selection is set up from
  // nothing.
  DeselectAll();
  SelectObject(url);
  SelectObject(hide2);
  s.ui().ClearCalls();
  EXPECT_TRUE(PressButtonsOnOpen());
  EXPECT_TRUE(s.ui().CallsNamed("OpenLinkTarget").empty());
  EXPECT_NE(c->hidden, kShown);
}

TEST_F(ButtonLinksTest, LinksThatPressEachOtherEndAtOnce) {
  SetCurrentPage(second);
  SketchObject* back = Button(kButtonLinkPage, {});
  ButtonData(back)->buttonId = 7;
  ButtonData(back)->secondOption = 8;
  SetCurrentPage(first);
  SketchObject* forth = Button(kButtonLinkPage, {});
  ButtonData(forth)->buttonId = 8;
  ButtonData(forth)->secondOption = 7;
  // forth has id 8 and presses 7, while back has id 7 and presses 8. Followed without a stop, the
  // two would switch pages forever.
  EXPECT_EQ(PressActionButton(forth), kResultOk);
  EXPECT_EQ(document->currentPage, second) << "one page switch; the link it pressed did nothing";
}

}  // namespace
