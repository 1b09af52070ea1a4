/*
 * Checks the layer of wrappers between the engine and the platform's table of UI functions, and
 * the RecordingUi that stands in for that table in tests. Without a table, or with a null entry, a
 * wrapper gives a fixed neutral answer; otherwise the call goes through with its arguments.
 * RecordingUi installs its own table while it lives, logs calls and replies from a script, and
 * restores the previous table when it ends. The installed table is global, so each test has to
 * leave it as it found it.
 */
#include "core/services/ui_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/text_style.h"
#include "core/services/font_table.h"
#include "core/services/progress_record.h"
#include "tests/support/recording_ui.h"

namespace {

// Runs a test with no services table installed, restoring the previous one.
class NoServices : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = InstallUiServices(nullptr); }
  void TearDown() override { InstallUiServices(previous_); }

 private:
  const UiServices* previous_ = nullptr;
};

// A made-up address that serves only as a recognisable value; the tests pass it on and compare it
// but never read through it.
DrawPort* const kSomePort = reinterpret_cast<DrawPort*>(0x1000);

// The out arguments start with values other than the neutral ones, so a wrapper that returned
// early without clearing them would be caught.
TEST_F(NoServices, EveryWrapperGivesItsNeutralAnswerAndClearsItsOutArguments) {
  Sketch* page = nullptr;
  EXPECT_FALSE(UpdateVisibleRect(page));
  EXPECT_EQ(GetViewPort(page), nullptr);
  EXPECT_EQ(RunModalDialog(kDialogIterate, nullptr, nullptr, 41, 1), 0);
  EXPECT_FALSE(RunCalculator(0, 35));
  EXPECT_EQ(ShowMessageDialog("c", "t", 100, 0, 0, 0), 0);
  EXPECT_FALSE(ShowMessageBox("c", "t", 3, 0));
  EXPECT_FALSE(PollUserInterrupt(4));
  EXPECT_EQ(BuildMenuBar(nullptr, 0), 0);
  EXPECT_FALSE(InitDisplayMetrics());
  EXPECT_EQ(PortCurrentDc(kSomePort), nullptr);
  EXPECT_EQ(CreateFontFromSpec(nullptr, nullptr), nullptr);
  EXPECT_EQ(WritePictureChunks(1, nullptr, nullptr), kResultOk);
  RefreshView(1);  // void entries are skipped
  OnPageSwitched(nullptr);

  DrawPort* port = kSomePort;
  EXPECT_FALSE(GetCurrentViewPort(&port));
  EXPECT_EQ(port, nullptr);

  ProgressRecord* record = reinterpret_cast<ProgressRecord*>(0x2000);
  BeginProgress(kProgressOpening, 100, 0, &record);
  EXPECT_EQ(record, nullptr);

  int16_t width = 7, height = 7, x = 7, y = 7;
  MeasureStyledText("abc", 3, nullptr, &width, &height);
  GetValueDropPoint(&x, &y);
  EXPECT_EQ(std::vector<int16_t>({width, height, x, y}), std::vector<int16_t>(4, 0));

  // The two ids behave differently: the item's id is cleared to 0, but the running nextId stays at
  // 0x9005, so no number is used up when no item was added.
  int32_t id = 0x9005, nextId = 0x9005;
  EXPECT_EQ(AppendPopupMenuItem(nullptr, 3, "item", 0, 0, &nextId, &id), 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(nextId, 0x9005);
}

// For these wrappers a plain zero would be taken as a real answer, so each has a chosen fallback
// instead.
TEST_F(NoServices, WrappersWhoseZeroWouldMisleadTheEngine) {
  EXPECT_EQ(GetSystemWindowColor(), kWhite);               // not black
  EXPECT_TRUE(UpdateProgress(10, nullptr));                // 0 would mean the user stopped
  EXPECT_EQ(FadeStepsForSpeed(nullptr), 1);                // the tick divides by it
  EXPECT_EQ(ReadPictureChunk(1, nullptr, nullptr), kResultEndOfData);  // ends a reading loop
  int32_t font = 0;
  FindFontIndex(&font, nullptr);
  EXPECT_EQ(font, 1);                                       // the first font
}

TEST_F(NoServices, AnInstalledTableWithNullEntriesIsSkippedEntryByEntry) {
  // Static, so that the lambda can count without a capture; one that captured wouldn't convert to
  // a function pointer.
  static int beeps = 0;
  beeps = 0;
  UiServices only = {.AlertBeep = [] { ++beeps; }};
  // The returned table is ignored here because the fixture already holds the one to restore.
  InstallUiServices(&only);
  AlertBeep();
  AlertBeep();
  EXPECT_EQ(beeps, 2);
  EXPECT_FALSE(ShowMessageBox("c", "t", 12, 0));
  EXPECT_TRUE(UpdateProgress(1, nullptr));
  EXPECT_EQ(InstalledUiServices(), &only);
}

TEST(UiServicesTest, CallsReachTheInstalledTableWithTheirArguments) {
  RecordingUi ui;
  FieldRecord fields[2] = {};
  FieldChangeCallback onChange = [](void*) { return 0; };
  // RunModalDialog gets an answer of its own, so the result 1 doesn't depend on the general queue.
  ui.QueueAnswerFor("RunModalDialog", 1);
  EXPECT_EQ(RunModalDialog(kDialogIterate, fields, onChange, 41, 1), 1);
  ShowMessageBox("Question", "确定吗?", 12, 1);
  ScrollSketchTo(-5, 300);

  const auto& calls = ui.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].name, "RunModalDialog");
  // The dialog kind comes first, and kDialogIterate is 13; the two plain numbers follow in call
  // order.
  EXPECT_EQ(calls[0].numbers, (std::vector<int64_t>{13, 41, 1}));
  EXPECT_EQ(calls[0].pointers, (std::vector<const void*>{fields, reinterpret_cast<const void*>(onChange)}));
  EXPECT_EQ(calls[1].name, "ShowMessageBox");
  EXPECT_EQ(calls[1].text, (std::vector<std::string>{"Question", "确定吗?"}));
  EXPECT_EQ(calls[1].numbers, (std::vector<int64_t>{12, 1}));
  EXPECT_EQ(calls[2].numbers, (std::vector<int64_t>{-5, 300}));
}

// The wrapper checks the kind before it looks at the table. The standing answer 1 would show
// through if a bad kind got past, so the 0 proves the refusal, and the last call shows that a
// valid kind does get the 1.
TEST(UiServicesTest, DialogKindsOutsideTheTableNeverReachThePlatform) {
  RecordingUi ui;
  ui.SetStandingAnswer("RunModalDialog", 1);
  for (int32_t kind : {-1, int32_t{kDialogKindCount}, 1000}) EXPECT_EQ(RunModalDialog(kind, nullptr, nullptr, 0, 0), 0);
  EXPECT_TRUE(ui.CallsNamed("RunModalDialog").empty());
  EXPECT_EQ(RunModalDialog(kDialogPlotTableData, nullptr, nullptr, 0, 0), 1);
}

TEST(UiServicesTest, TextsGivenWithALengthAreRecordedByTheirLength) {
  RecordingUi ui;
  // There is no terminator, so the recorder must go by the length: 3 gives "abc", and the fourth
  // byte stays out.
  const char unterminated[4] = {'a', 'b', 'c', 'd'};
  TextStyle style{};
  DrawStyledText(kSomePort, unterminated, 3, &style, 10, 20, nullptr);
  auto drawn = ui.CallsNamed("DrawStyledText");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, std::vector<std::string>{"abc"});
  EXPECT_EQ(drawn[0].numbers, (std::vector<int64_t>{3, 10, 20}));
}

// Treats the table as a plain array of pointers, so an entry added to UiServices without a
// recorder fails here with its index. This relies on the table holding nothing but function
// pointers.
TEST(RecordingUiTest, EveryEntryOfTheTableRecords) {
  RecordingUi ui;
  const UiServices& table = ui.Services();
  static_assert(sizeof(UiServices) % sizeof(void*) == 0, "the table holds only function pointers");
  constexpr size_t kEntries = sizeof(UiServices) / sizeof(void*);
  void* slots[kEntries];
  std::memcpy(slots, &table, sizeof table);
  for (size_t i = 0; i < kEntries; ++i) EXPECT_NE(slots[i], nullptr) << "entry " << i << " has no recorder";
}

TEST(RecordingUiTest, AnswersComeFromTheScriptInItsOrder) {
  RecordingUi ui;
  // Answers queued for any question go to the entries that ask the user, in order.
  ui.QueueAnswer(1);
  ui.QueueAnswer(0);
  EXPECT_EQ(GetViewPort(nullptr), nullptr);  // does not take a question's answer
  EXPECT_TRUE(ShowMessageBox("c", "t", 3, 0));
  // An answer queued for the entry comes first.
  ui.QueueAnswerFor("ShowMessageDialog", 46);
  EXPECT_EQ(ShowMessageDialog("c", "t", 14, 46, 0, 0), 46);
  // The answer queued for this entry is used up, so the call takes the 0 left in the general
  // queue.
  EXPECT_EQ(ShowMessageDialog("c", "t", 14, 46, 0, 0), 0);
  EXPECT_EQ(ShowMessageDialog("c", "t", 14, 46, 0, 0), 0);  // the queue is empty: neutral

  // A standing answer holds once the queue is spent; pointers are answered too.
  ui.SetStandingAnswer("UpdateVisibleRect", 1);
  // The queued 0 wins once over the standing 1, which then answers the following calls for as long
  // as they come.
  ui.QueueAnswerFor("UpdateVisibleRect", 0);
  EXPECT_FALSE(UpdateVisibleRect(nullptr));
  EXPECT_TRUE(UpdateVisibleRect(nullptr));
  EXPECT_TRUE(UpdateVisibleRect(nullptr));
  ui.QueuePointerFor("GetViewPort", kSomePort);
  EXPECT_EQ(GetViewPort(nullptr), kSomePort);
  // A queued pointer is used once; after that the neutral null returns.
  EXPECT_EQ(GetViewPort(nullptr), nullptr);
}

TEST(RecordingUiTest, AnEntryCanBeReplacedToFillOutArguments) {
  RecordingUi ui;
  // Scripted answers only supply return values, so a test that needs an out argument filled swaps
  // in its own function. This one replaces the recorder for that entry in this RecordingUi.
  ui.Services().GetCurrentViewPort = [](DrawPort** port) {
    *port = kSomePort;
    return true;
  };
  DrawPort* port = nullptr;
  EXPECT_TRUE(GetCurrentViewPort(&port));
  EXPECT_EQ(port, kSomePort);
}

TEST(RecordingUiTest, TheTickClockMovesOnlyWhenTold) {
  RecordingUi ui;
  EXPECT_EQ(GetTickCount(), 1000u);
  ui.AdvanceTick(499);
  EXPECT_EQ(GetTickCount(), 1499u);
  ui.SetTick(0xFFFFFFF0u);
  ui.AdvanceTick(0x20);
  // The counter has 32 bits: 0xFFFFFFF0 + 0x20 passes the top and leaves 0x10.
  EXPECT_EQ(GetTickCount(), 0x10u);  // wraps like the platform's
  EXPECT_TRUE(ui.Calls().empty());   // the clock is not a recorded call
}

// Recorders nest like scopes, each putting back the table it found. They must therefore end in the
// reverse order of their creation, which the inner block guarantees.
TEST(RecordingUiTest, ThePreviousTableComesBackWhenItEnds) {
  const UiServices* before = InstalledUiServices();
  {
    RecordingUi outer;
    {
      RecordingUi inner;
      EXPECT_EQ(InstalledUiServices(), &inner.Services());
    }
    EXPECT_EQ(InstalledUiServices(), &outer.Services());
  }
  EXPECT_EQ(InstalledUiServices(), before);
}

}  // namespace
