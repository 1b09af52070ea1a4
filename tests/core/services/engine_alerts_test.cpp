// The message table as data, and alerts and questions through the seam.
#include "core/services/engine_alerts.h"

#include <gtest/gtest.h>

#include <set>

#include "core/base/string_lists.h"
#include "tests/support/recording_ui.h"

namespace {

// The messages refer to their captions and texts by index into a string list of 132 items, so each
// index must lie in 0 to 131 and lead to a string that isn't empty. Adding a row or a list item
// means changing the counts here as well.
TEST(MessageTable, HasEightyRowsOfUniqueCodesWhoseTextsExist) {
  std::span<const MessageRow> rows = MessageTable();
  ASSERT_EQ(rows.size(), 80u);
  std::set<int32_t> codes;
  for (const MessageRow& row : rows) {
    SCOPED_TRACE(row.code);
    // insert reports false in second when the code is already in the set, which is how a duplicate
    // shows up.
    EXPECT_TRUE(codes.insert(row.code).second) << "code given twice";
    // Success and the not-shown code must have no row, since alerts and questions answer them
    // without a dialog.
    EXPECT_NE(row.code, kResultOk);
    EXPECT_NE(row.code, kResultNotShown);
    for (int item : {row.captionItem, row.textItem}) {
      EXPECT_GE(item, 0);
      EXPECT_LT(item, 132);
      EXPECT_FALSE(ListString(kMessageList, item).empty());
    }
    EXPECT_TRUE(row.buttonStyle == 0 || row.buttonStyle == 3 || row.buttonStyle == 45 || row.buttonStyle == 46);
    EXPECT_TRUE(row.noticeFlag == 0 || row.noticeFlag == 1);
  }
  EXPECT_EQ(ListItemCount(kMessageList), 132);
}

// Wording is compared character for character, grammar included, so a tidied-up text fails here. A
// code without a row gives null, which callers have to check before using the result.
TEST(MessageTable, KeepsTheShippedTextsVerbatim) {
  EXPECT_EQ(ListString(kMessageList, FindMessageRow(142)->textItem),
            "You cannot rescale that axis because its was defined by a specific unit length. Change the objects "
            "that define the coordinate system to change its unit length.");
  EXPECT_EQ(FindMessageRow(116)->buttonStyle, 3);
  EXPECT_EQ(FindMessageRow(14)->buttonStyle, 46);
  EXPECT_EQ(FindMessageRow(126)->noticeFlag, 1);
  EXPECT_EQ(FindMessageRow(999), nullptr);
}

// What one alert must hand to the platform's dialog: caption, text, button style and notice flag
// for a given code.
struct AlertCase {
  ResultCode code;
  const char* caption;
  const char* text;
  int32_t style;
  int32_t notice;
};

// Code 999 has no row, so it falls back to the generic error with style 0 and notice 0. The other
// cases take all four values from their rows.
TEST(ShowEngineAlert, ShowsTheRowOrTheGenericError) {
  const AlertCase cases[] = {
      {999, "Error", "That operation could not complete because an error occurred.", 0, 0},
      {33, "Document Problem", "That document is not a Dravelin document.", 0, 0},
      {136, "Error", "The selected objects cannot be dragged.", 0, 0},
      {1, "Imported Document", "This document was created by a previous version of Dravelin and will open as a copy.",
       0, 1},
      {16, "JavaDravelin",
       "Some objects in this sketch are not supported by this version of JavaDravelin, and will not appear in your "
       "applet. Also, be sure to move your HTML document to a folder containing the jdv folder before testing it in "
       "a browser.",
       45, 1},
  };
  for (const AlertCase& c : cases) {
    SCOPED_TRACE(c.code);
    RecordingUi ui;
    ui.QueueAnswer(1);
    // The 7 is passed through untouched as the third recorded number, and the result is the queued
    // answer 1.
    EXPECT_EQ(ShowEngineAlert(c.code, 7), 1);
    auto calls = ui.CallsNamed("ShowMessageDialog");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, (std::vector<std::string>{c.caption, c.text}));
    EXPECT_EQ(calls[0].numbers, (std::vector<int64_t>{c.code, c.style, 7, c.notice}));
  }
}

// These codes return 1, the same value as the answered dialogs above, so a caller can't tell from
// the result that nothing was shown.
TEST(ShowEngineAlert, ShowsNothingForSuccessAndTheSilentCodes) {
  RecordingUi ui;
  for (ResultCode code : {kResultOk, kResultNotShown, kResultOtherVariant, kResultValueClamped}) {
    EXPECT_EQ(ShowEngineAlert(code), 1);
  }
  EXPECT_TRUE(ui.Calls().empty());
}

// The short-record result has its own notice, which says that the document will open as a copy,
// instead of the generic error.
TEST(ShowEngineAlert, AShortRecordIsToldAsUnreadableInformation) {
  RecordingUi ui;
  ui.QueueAnswer(1);
  ShowEngineAlert(kResultRecordShort);
  auto calls = ui.CallsNamed("ShowMessageDialog");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text[0], "Document Notice");
  EXPECT_EQ(calls[0].text[1],
            "This document contains some supplemental information that cannot be read by this version of Dravelin. "
            "It will open as a copy.");
}

// Success counts as yes and the not-shown code as no. The second argument differs between the two
// calls, and neither opens a box.
TEST(AskEngineQuestion, AnswersSuccessAndTheSilentCodeWithoutAsking) {
  RecordingUi ui;
  EXPECT_TRUE(AskEngineQuestion(kResultOk, false, 0));
  EXPECT_FALSE(AskEngineQuestion(kResultNotShown, true, 0));
  EXPECT_TRUE(ui.Calls().empty());
}

TEST(AskEngineQuestion, AsksYesNoOrOkCancelAndAnswersTheButton) {
  RecordingUi ui;
  // Queued answers are used in order: the first question gets 1 and returns true, the second gets
  // 0 and returns false.
  ui.QueueAnswer(1);
  ui.QueueAnswer(0);
  EXPECT_TRUE(AskEngineQuestion(127, false, 1));
  EXPECT_FALSE(AskEngineQuestion(13, true, 0));
  auto calls = ui.CallsNamed("ShowMessageBox");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, (std::vector<std::string>{"New Coordinate System",
                                                      "You already have a coordinate system. Do you really want to "
                                                      "construct a new one?"}));
  // The first recorded number is the box style, 12 for the call made with false and 3 for the one
  // made with true. The second number is the caller's last argument, passed on as it is.
  EXPECT_EQ(calls[0].numbers, (std::vector<int64_t>{12, 1}));
  EXPECT_EQ(calls[1].text[0], "JavaDravelin");
  EXPECT_EQ(calls[1].numbers, (std::vector<int64_t>{3, 0}));
}

}  // namespace
