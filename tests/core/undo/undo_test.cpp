// The undo record machinery: the record format, the positions, replay in
// both directions with its roll-back, discarding, the menu text and the
// command. Entries of other owners stand in for the page's changes here.
#include "core/undo/undo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/commands/command_state.h"
#include "core/commands/command_states.h"
#include "core/model/sketch.h"
#include "interact/motion/motion.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_page.h"

namespace {

// A stand-in owner: each entry's payload is one word, a value that undo
// takes away from and redo adds to the live total. A payload of 0xBAD fails.
struct Live {
  int64_t total = 0;
  std::vector<std::string> log;
  int releases = 0;
  uint32_t failOn = 0xBAD;
};
Live g_live;

ResultCode AddApply(int32_t undo, uint32_t* payload, uint32_t length, uint32_t*, uint32_t) {
  if (length != 4) return kResultDataMissing;
  if (*payload == g_live.failOn) return kResultOutOfMemory;
  g_live.total += undo ? -int64_t{*payload} : int64_t{*payload};
  g_live.log.push_back((undo ? "-" : "+") + std::to_string(*payload));
  return kResultOk;
}

void CountRelease(uint32_t*, uint32_t) { ++g_live.releases; }

constexpr uint32_t kAddEntry = kUndoEntryLocusRange;  // an owner's type

/* A record of one add entry per value. */
UndoRecord* AddRecord(std::vector<uint32_t> values, int16_t code = kUndoActionConstruct, int16_t typeWord = 6) {
  UndoSpec spec{code, typeWord, 0, nullptr};
  uint32_t* cursor;
  UndoRecord* r = NewUndoRecord(&spec, static_cast<uint32_t>(values.size()), 4 * static_cast<uint32_t>(values.size()),
                                &cursor);
  for (uint32_t v : values) {
    AppendUndoWord(&cursor, kAddEntry, 4);
    *cursor++ = v;
  }
  return r;
}

class Undo : public ::testing::Test {
 protected:
  void SetUp() override {
    g_live = {};
    UndoEntryOps ops{AddApply, CountRelease};
    ASSERT_TRUE(RegisterUndoEntryOps(kAddEntry, &ops));
    ActivateCurrentPage();  // the front page: its undo marks the menu state stale
  }
  void TearDown() override {
    FreeAllUndo(page_.page());
    RegisterUndoEntryOps(kAddEntry, nullptr);
    ClearStaleCommandGroups();
    FreeMenuEntries();
  }
  Sketch* page() { return page_.page(); }
  RecordingUi ui_;
  TestPage page_;
};

TEST_F(Undo, ARecordIsAZeroFilledBlockOfTaggedWords) {
  UndoSpec spec{kUndoActionDelete, 13, 1, nullptr};
  uint32_t* cursor = nullptr;
  UndoRecord* r = NewUndoRecord(&spec, 2, 12, &cursor);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->headerWord, 0x1E00000Cu);
  EXPECT_EQ(static_cast<uint16_t>(r->storedCode), 0x8002);
  EXPECT_EQ(r->typeWord, 13);
  EXPECT_EQ(r->wordCount, 2u + 3 + 1);
  EXPECT_EQ(cursor, UndoEntries(r));
  EXPECT_EQ(UndoEntries(r)[5], 0x1D000000u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(UndoEntries(r)[i], 0u);
  // A caller that fills less than it asked for ends the record where it stopped.
  AppendUndoWord(&cursor, kAddEntry, 4);
  *cursor++ = 7;
  EXPECT_TRUE(FinishUndoRecord(r, cursor));
  EXPECT_EQ(UndoEntries(r)[2], 0x1D000000u);
  EXPECT_FALSE(FinishUndoRecord(r, UndoEntries(r) + 6));
  EXPECT_EQ(PushUndoRecord(r, false), kResultOk);
  EXPECT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(g_live.log, std::vector<std::string>{"-7"});

  spec = {kUndoActionConstruct, 6, 0, "移动点"};
  r = NewUndoRecord(&spec, 0, 0, &cursor);
  EXPECT_EQ(r->storedCode, 0);
  EXPECT_EQ(UndoEntryTypeOf(UndoEntries(r)[0]), kUndoEntryName);
  EXPECT_EQ(UndoEntryLengthOf(UndoEntries(r)[0]), std::strlen("移动点") + 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(UndoEntries(r) + 1), "移动点");
  EXPECT_EQ(cursor, UndoEntries(r) + 1 + 3);
  EXPECT_EQ(UndoEntries(r)[r->wordCount - 1], kUndoEndWord);
  EngineFree(r);

  ScopedAllocFaults faults({.exhausted = true});
  EXPECT_EQ(NewUndoRecord(&spec, 1, 4, &cursor), nullptr);
  EXPECT_EQ(cursor, nullptr);
}

TEST_F(Undo, UndoAndRedoMoveThePositions) {
  UndoRecord* a = AddRecord({1});
  UndoRecord* b = AddRecord({10, 20});
  ASSERT_EQ(PushUndoRecord(a, false), kResultOk);
  ASSERT_EQ(PushUndoRecord(b, false), kResultOk);
  EXPECT_EQ(PageLastDone(page()), b);
  EXPECT_EQ(b->older, a);
  EXPECT_EQ(a->newer, b);
  EXPECT_EQ(PageNextRedo(page()), nullptr);

  EXPECT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(PageLastDone(page()), a);
  EXPECT_EQ(PageNextRedo(page()), b);
  EXPECT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(PageLastDone(page()), nullptr);
  EXPECT_EQ(PageNextRedo(page()), a);
  EXPECT_EQ(ReplayUndoRecord(1), kResultDataMissing);  // nothing left to undo
  EXPECT_EQ(ReplayUndoRecord(0), kResultOk);
  EXPECT_EQ(PageLastDone(page()), a);
  EXPECT_EQ(PageNextRedo(page()), b);
  EXPECT_EQ(ReplayUndoRecord(0), kResultOk);
  EXPECT_EQ(ReplayUndoRecord(0), kResultDataMissing);
  // Entries are applied in stored order both ways.
  EXPECT_EQ(g_live.log, (std::vector<std::string>{"-10", "-20", "-1", "+1", "+10", "+20"}));
  EXPECT_EQ(g_live.total, 0);  // the totals of the pushed steps were never applied
  EXPECT_NE(StaleCommandGroups() & 1u << 6, 0u);
}

TEST_F(Undo, AFailedReplayIsTakenBackWhole) {
  ASSERT_EQ(PushUndoRecord(AddRecord({1, 2, 0xBAD, 4}), false), kResultOk);
  UndoRecord* record = PageLastDone(page());
  EXPECT_EQ(ReplayUndoRecord(1), kResultOutOfMemory);
  EXPECT_EQ(g_live.log, (std::vector<std::string>{"-1", "-2", "+2", "+1"}));
  EXPECT_EQ(g_live.total, 0);
  EXPECT_EQ(PageLastDone(page()), record);  // the positions stay
  EXPECT_EQ(PageNextRedo(page()), nullptr);

  g_live.failOn = 0;  // the memory is back: the same record replays once, whole
  g_live.log.clear();
  EXPECT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(g_live.log, (std::vector<std::string>{"-1", "-2", "-2989", "-4"}));
  EXPECT_EQ(PageNextRedo(page()), record);
}

// An entry that fails when undone and also when redone: its record cannot
// be taken back once its first entry was applied.
ResultCode StubbornApply(int32_t undo, uint32_t* payload, uint32_t, uint32_t*, uint32_t) {
  g_live.log.push_back(undo ? "undo" : "redo");
  return g_live.log.size() == 1 ? kResultOk : kResultOutOfMemory;
}

TEST_F(Undo, ARecordThatCannotBeTakenBackIsNeverReplayedAgain) {
  UndoEntryOps stubborn{StubbornApply, nullptr};
  RegisterUndoEntryOps(kUndoEntryPictureFrame, &stubborn);
  UndoSpec spec{kUndoActionConstruct, 6, 0, nullptr};
  uint32_t* cursor;
  UndoRecord* r = NewUndoRecord(&spec, 2, 0, &cursor);
  AppendUndoWord(&cursor, kUndoEntryPictureFrame, 0);
  AppendUndoWord(&cursor, kUndoEntryPictureFrame, 0);
  PushUndoRecord(r, false);
  EXPECT_EQ(ReplayUndoRecord(1), kResultOutOfMemory);
  EXPECT_NE(r->damaged, 0u);
  EXPECT_EQ(ReplayUndoRecord(1), kResultDataMissing);
  EXPECT_EQ(g_live.log.size(), 3u);
  RegisterUndoEntryOps(kUndoEntryPictureFrame, nullptr);
}

TEST_F(Undo, PerformNowDoesTheStepOrLeavesNothing) {
  EXPECT_EQ(PushUndoRecord(AddRecord({5}), true), kResultOk);
  EXPECT_EQ(g_live.total, 5);
  EXPECT_EQ(PageNextRedo(page()), nullptr);
  UndoRecord* done = PageLastDone(page());
  EXPECT_EQ(PushUndoRecord(AddRecord({3, 0xBAD}), true), kResultOutOfMemory);
  EXPECT_EQ(g_live.total, 5);
  EXPECT_EQ(PageLastDone(page()), done);
  EXPECT_EQ(done->newer, nullptr);
  EXPECT_EQ(PageNextRedo(page()), nullptr);
}

TEST_F(Undo, ANewStepAfterUndosDiscardsTheUndoneOnes) {
  ASSERT_EQ(PushUndoRecord(AddRecord({1}), false), kResultOk);
  UndoRecord* first = PageLastDone(page());
  PushUndoRecord(AddRecord({2}), false);
  PushUndoRecord(AddRecord({3}), false);
  MarkUndoPositionSaved(page());  // saved with all three done
  ClearStaleCommandGroups();
  ReplayUndoRecord(1);
  EXPECT_NE(StaleCommandGroups() & 1u << 4, 0u);  // leaving the saved position changes the document
  ReplayUndoRecord(1);
  PushUndoRecord(AddRecord({4}), false);
  EXPECT_EQ(first->newer, PageLastDone(page()));
  EXPECT_EQ(PageNextRedo(page()), nullptr);
  // The saved position went with its record: no record equals it now.
  for (UndoRecord* r = PageLastDone(page()); r; r = r->older) EXPECT_NE(PageUndoAtSave(page()), r);
  EXPECT_NE(PageUndoAtSave(page()), nullptr);

  uint32_t bytes = FreeAllUndo(page());
  EXPECT_EQ(bytes, 2 * (sizeof(UndoRecord) + 4 * 3));
  EXPECT_EQ(PageLastDone(page()), nullptr);
}

TEST_F(Undo, OwnersReleaseTheirEntriesFromTheRightSide) {
  UndoEntryOps counting{nullptr, CountRelease};
  const uint32_t owners[] = {kUndoEntryReparented, kUndoEntryMergedPoints, kUndoEntrySplitPoint,
                             kUndoEntryCaptionText, kUndoEntryCalculationEdit, kUndoEntryObjectLists,
                             kUndoEntryReversed};
  for (uint32_t t : owners) ASSERT_TRUE(RegisterUndoEntryOps(t, &counting));
  EXPECT_FALSE(RegisterUndoEntryOps(kUndoEntryCreated, &counting));  // applied by the undo code itself
  struct Case {
    uint32_t type;
    int done, undone;  // releases when dropped from the done and the undone side
  };
  const Case cases[] = {{kUndoEntryReparented, 1, 0}, {kUndoEntryMergedPoints, 0, 1}, {kUndoEntrySplitPoint, 1, 0},
                        {kUndoEntryCaptionText, 1, 1}, {kUndoEntryCalculationEdit, 1, 1},
                        {kUndoEntryObjectLists, 1, 1}, {kUndoEntryReversed, 0, 0}};
  for (const Case& c : cases) {
    for (bool undone : {false, true}) {
      g_live.releases = 0;
      UndoSpec spec{kUndoActionConstruct, 6, 0, nullptr};
      uint32_t* cursor;
      UndoRecord* r = NewUndoRecord(&spec, 1, 4, &cursor);
      AppendUndoWord(&cursor, c.type, 4);
      FreeUndoRecord(&r, nullptr, true, undone);
      EXPECT_EQ(g_live.releases, undone ? c.undone : c.done) << c.type << " " << undone;
    }
  }
  for (uint32_t t : owners) RegisterUndoEntryOps(t, nullptr);
}

TEST_F(Undo, MenuTextsNameTheStep) {
  struct Case {
    int16_t code, typeWord;
    int32_t flag;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {kUndoActionConstruct, 6, 0, nullptr, "撤销 构造 点(&U)"},    // one point (type 4)
      {kUndoActionConstruct, 7, 0, nullptr, "撤销 构造 点(&U)"},    // points: "点|一些点"
      {kUndoActionDelete, 27, 0, nullptr, "撤销 删除 线段(&U)"},
      {kUndoActionConstruct, kUndoNoType, 0, nullptr, "撤销 构造 (&U)"},
      {kUndoActionConstruct, 6, 1, nullptr, "撤销 构造隐藏 点(&U)"},
      {kUndoActionPaste, kUndoNoType, 0, nullptr, "撤销 Paste (&U)"},
      {kUndoActionConstruct, 6, 0, "拖动", "撤销 拖动 (&U)"},
  };
  for (const Case& c : cases) {
    UndoSpec spec{c.code, c.typeWord, c.flag, c.name};
    uint32_t* cursor;
    PushUndoRecord(NewUndoRecord(&spec, 0, 0, &cursor), false);
    char text[256] = "撤销 ^A^B ^C(&U)";
    UndoMenuText(text, sizeof text, 50);
    EXPECT_STREQ(text, c.text);
  }
  ReplayUndoRecord(1);
  char redo[256] = "重复 ^A^B ^C(&R)";
  UndoMenuText(redo, sizeof redo, 52);
  EXPECT_STREQ(redo, "重复 拖动 (&R)");

  // A name that does not fit is left out; the rest of the template stays.
  std::string longName(300, 'x');
  UndoSpec spec{kUndoActionConstruct, 6, 0, longName.c_str()};
  uint32_t* cursor;
  PushUndoRecord(NewUndoRecord(&spec, 0, 0, &cursor), false);
  char text[256] = "撤销 ^A^B ^C(&U)";
  UndoMenuText(text, sizeof text, 50);
  EXPECT_STREQ(text, "撤销  (&U)");
}

TEST_F(Undo, ListChangesNameTheirObjectsType) {
  SketchObject* points[3];
  for (SketchObject*& p : points) p = page_.MakeBareObject(1, 10);
  points[0]->scratchLink = nullptr;
  UndoSpec spec{kUndoActionHide, kUndoTypeFromSelection, 0, nullptr};
  ASSERT_EQ(RecordListChange(&spec, points[0], false), kResultOk);
  UndoRecord* one = PageLastDone(page());
  EXPECT_EQ(one->typeWord, 2 * 10 - 2);
  EXPECT_EQ(UndoEntries(one)[0], UndoEntryWord(kUndoEntryHidden, 4));
  EXPECT_EQ(UndoEntries(one)[1], points[0]->handle);

  points[0]->scratchLink = points[1];
  points[1]->scratchLink = points[2];
  points[2]->scratchLink = nullptr;
  points[2]->type = 4;  // a point of the general point type: the common type is 4
  ASSERT_EQ(RecordListChange(&spec, points[0], false), kResultOk);
  EXPECT_EQ(PageLastDone(page())->typeWord, 2 * 4 - 1);

  ScopedAllocFaults faults({.exhausted = true});
  EXPECT_EQ(RecordListChange(&spec, points[0], false), kResultOutOfMemory);
  EXPECT_NE(PageLastDone(page()), one);
}

TEST_F(Undo, UndoAllStopsAfterTheStepInHandOnEscape) {
  for (uint32_t v : {1u, 2u, 3u, 4u}) PushUndoRecord(AddRecord({v}), false);
  ui_.QueueAnswerFor("PollUserInterrupt", 0);
  ui_.QueueAnswerFor("PollUserInterrupt", 1);  // Escape during the third step's wait
  g_runningModes = kModeConstruction;
  EXPECT_EQ(UndoCommand(kUndoRepeatBit), kResultOk);
  EXPECT_EQ(g_runningModes, 0);  // the construction ended; motion, pause and text editing would stay
  EXPECT_EQ(g_live.log, (std::vector<std::string>{"-4", "-3"}));
  EXPECT_EQ(ui_.CallsNamed("PollUserInterrupt").size(), 2u);
  EXPECT_EQ(ui_.CallsNamed("RefreshView").size(), 3u);  // one ended mode, two steps shown at once

  g_live.log.clear();
  EXPECT_EQ(UndoCommand(1), kResultOk);  // Redo, one step
  EXPECT_EQ(g_live.log, std::vector<std::string>{"+3"});
  EXPECT_EQ(UndoCommand(kUndoRepeatBit | 1), kResultOk);  // Redo All to the end
  EXPECT_EQ(g_live.log, (std::vector<std::string>{"+3", "+4"}));
  EXPECT_EQ(PageNextRedo(page()), nullptr);
}

}  // namespace
