// The status-line provider: one current provider, a cached text rebuilt only
// when stale, and a refresh only when the provider or its id changes.
#include "core/commands/status_line.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/base/engine_memory.h"
#include "tests/support/recording_ui.h"

namespace {

int g_built = 0;

// The text comes from EngineAlloc because the status line keeps it and frees it later. The 16
// bytes just hold "text 2147483647" with its NUL. If the allocation fails the text stays null, yet
// the call is counted.
void BuildText(char** text, StatusProvider* provider) {
  ++g_built;
  *text = static_cast<char*>(EngineAlloc(16, kAllocZeroFill));
  if (*text) std::snprintf(*text, 16, "text %d", provider->id);
}

// Gives no text; it serves as a provider function different from BuildText.
void OtherText(char** text, StatusProvider*) { *text = nullptr; }

class StatusLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStatusProvider();
    FreeStatusText();
    g_built = 0;
  }
  void TearDown() override {
    ResetStatusProvider();
    FreeStatusText();
  }
  RecordingUi ui_;
};

TEST_F(StatusLine, TheSameProviderTwiceRefreshesOnce) {
  StatusProvider p{BuildText, 3};
  SetStatusProvider(&p, 0);
  SetStatusProvider(&p, 0);
  auto calls = ui_.CallsNamed("ScheduleStatusLineUpdate");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].numbers[0], 0);
  // The struct is changed in place and its address stays the same, so the id last seen has to be
  // remembered apart from the pointer for this to count as a change.
  p.id = 4;  // the text must be rebuilt: a new id refreshes
  SetStatusProvider(&p, 1);
  calls = ui_.CallsNamed("ScheduleStatusLineUpdate");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].numbers[0], 1);
  // The id is 4 again but the provider is another one, which is enough for a third refresh.
  StatusProvider other{OtherText, 4};
  SetStatusProvider(&other, 0);
  EXPECT_EQ(ui_.CallsNamed("ScheduleStatusLineUpdate").size(), 3u);
  EXPECT_EQ(CurrentStatusProvider(), &other);
}

TEST_F(StatusLine, TheProviderIsAskedOnlyWhenTheTextIsStale) {
  StatusProvider p{BuildText, 7};
  SetStatusProvider(&p, 0);
  const char* text = nullptr;
  // True means the text was rebuilt by this call. The next call returns false and still hands out
  // the cached text.
  EXPECT_TRUE(GetStatusText(&text));
  EXPECT_STREQ(text, "text 7");
  EXPECT_FALSE(GetStatusText(&text));
  EXPECT_STREQ(text, "text 7");
  EXPECT_EQ(g_built, 1);
}

TEST_F(StatusLine, ClearingDropsTheTextAndResettingDoesNotRefresh) {
  StatusProvider p{BuildText, 1};
  SetStatusProvider(&p, 0);
  const char* text = nullptr;
  GetStatusText(&text);
  // Clearing counts as a change, so it refreshes and makes the text stale; the next request
  // returns true with a null text.
  ClearStatusProvider(1);
  EXPECT_EQ(ui_.CallsNamed("ScheduleStatusLineUpdate").size(), 2u);
  EXPECT_TRUE(GetStatusText(&text));
  EXPECT_EQ(text, nullptr);
  ClearStatusProvider(0);  // no provider: nothing
  EXPECT_EQ(ui_.CallsNamed("ScheduleStatusLineUpdate").size(), 2u);
  SetStatusProvider(&p, 0);
  // The third call comes from setting the provider just above; the reset adds none.
  ResetStatusProvider();
  EXPECT_EQ(ui_.CallsNamed("ScheduleStatusLineUpdate").size(), 3u);
  EXPECT_EQ(CurrentStatusProvider(), nullptr);
}

}  // namespace
