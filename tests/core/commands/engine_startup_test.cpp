// Engine start-up and shut-down: the order of the steps, the failure path,
// the exit request and when the preferences file is written.
#include "core/commands/engine_startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/engine_memory.h"
#include "core/commands/status_line.h"
#include "core/prefs/prefs.h"
#include "core/services/colour_values.h"
#include "core/services/host_settings.h"
#include "core/storage/record_stream.h"
#include "tests/support/prefs_files.h"
#include "tests/support/recording_ui.h"

namespace {

class EngineStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_.SetStandingAnswer("InitDisplayMetrics", 1);
    SetPreferencesPath(Prefs());
    // A stream table other fixtures left is the start-up's to make and the
    // shut-down's to free, so the count starts without it.
    StreamTableFree();
    baseline_ = EngineLiveBlocks();
  }
  void TearDown() override {
    EngineShutdown();
    SetStartupStringCheck(nullptr);
    SetPreferencesPath("");
    ClearExitRequest();
  }
  std::string Prefs() const { return folder_.Path("Dravelin Preferences.dat"); }
  bool PrefsWritten() const { return std::filesystem::exists(Prefs()); }

  /* Nothing the engine made is left: no blocks, no reserve, no streams. */
  void ExpectNothingLeft() {
    EXPECT_EQ(EngineLiveBlocks(), baseline_);
    MemoryReserveState reserve = GetMemoryReserveState();
    EXPECT_FALSE(reserve.small || reserve.large);
    EXPECT_EQ(GetCustomColorTable(), nullptr);
    EXPECT_EQ(OpenStreamCount(), 0);
  }

  RecordingUi ui_;
  ScratchFolder folder_;
  int64_t baseline_ = 0;
};

TEST_F(EngineStartup, StartsInOrderOnceAndShutsDownOnce) {
  ASSERT_EQ(EngineInit(), 1);
  EXPECT_TRUE(EngineStarted());
  std::vector<std::string> order;
  for (const RecordedCall& c : ui_.Calls()) order.push_back(c.name);
  // Defaults (window colour, display resolution), the preferences' stored
  // form kept for shut-down (the fonts of the text styles), the display
  // metrics, the print scale.
  std::vector<std::string> expected = {"GetSystemWindowColor", "GetScreenPixelsPerInch"};
  expected.insert(expected.end(), 5, "GetFontEntry");
  expected.insert(expected.end(), {"InitDisplayMetrics", "SetPrintScale"});
  EXPECT_EQ(order, expected);
  MemoryReserveState reserve = GetMemoryReserveState();
  EXPECT_TRUE(reserve.small && reserve.large);
  EXPECT_NE(GetCustomColorTable(), nullptr);

  ui_.ClearCalls();
  EXPECT_EQ(EngineInit(), 1);  // already running: nothing again
  EXPECT_TRUE(ui_.Calls().empty());

  EXPECT_TRUE(EngineShutdown());
  EXPECT_FALSE(EngineStarted());
  ExpectNothingLeft();
  EXPECT_TRUE(EngineShutdown());  // a second shut-down frees nothing twice
  ExpectNothingLeft();
  EXPECT_FALSE(PrefsWritten());
}

TEST_F(EngineStartup, FailsWithoutDisplayMetricsAndUndoesEverything) {
  // A preferences file with a custom colour list: what it made goes too.
  WriteFileBytes(Prefs(), PrefsFile({{kPrefsCustomColours, {1, 0, 0, 0, 9, 8, 7, 0}}}));
  ui_.SetStandingAnswer("InitDisplayMetrics", 0);
  EXPECT_EQ(EngineInit(), 0);
  EXPECT_FALSE(EngineStarted());
  ExpectNothingLeft();
}

TEST_F(EngineStartup, FailsForStringsOfAnotherBuild) {
  SetStartupStringCheck([] { return false; });
  EXPECT_EQ(EngineInit(), 0);
  ExpectNothingLeft();
  EXPECT_TRUE(ui_.CallsNamed("InitDisplayMetrics").empty());
}

TEST_F(EngineStartup, EveryAllocationFailureEitherFailsCleanlyOrStarts) {
  WriteFileBytes(Prefs(), PrefsFile({{kPrefsCustomColours, {1, 0, 0, 0, 9, 8, 7, 0}},
                                     {kPrefsDistanceUnit, U16(2)}}));
  int started = 0, failed = 0;
  for (int64_t n = 0; n < 40; ++n) {
    SCOPED_TRACE(n);
    int32_t result;
    {
      ScopedAllocFaults faults({.succeedFirst = n});
      result = EngineInit();
    }
    if (result) {
      ++started;
      EXPECT_TRUE(EngineShutdown());
    } else {
      ++failed;
    }
    ExpectNothingLeft();
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(started, 0);
}

TEST_F(EngineStartup, QuitMakesShutDownWriteThePreferences) {
  ASSERT_EQ(EngineInit(), 1);
  EXPECT_FALSE(TakeExitRequest(nullptr, nullptr));
  QuitCommand(0);
  int32_t code = 0, value = 0;
  ASSERT_TRUE(TakeExitRequest(&code, &value));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(value, 1);
  ClearExitRequest();  // the idle handler closes the frame and clears the pending flag
  EXPECT_FALSE(TakeExitRequest(&code, &value));
  EXPECT_TRUE(EngineShutdown());
  EXPECT_TRUE(PrefsWritten());
}

TEST_F(EngineStartup, ClosingWithoutQuitWritesOnlyChangedPreferences) {
  ASSERT_EQ(EngineInit(), 1);
  EXPECT_TRUE(EngineShutdown());
  EXPECT_FALSE(PrefsWritten());  // nothing changed: nothing written

  ASSERT_EQ(EngineInit(), 1);
  g_prefs.document.angleUnit = 0;  // changed in the Preferences sheet, then the window closed
  EXPECT_TRUE(EngineShutdown());
  ASSERT_TRUE(PrefsWritten());
  ASSERT_EQ(EngineInit(), 1);
  EXPECT_EQ(g_prefs.document.angleUnit, 0);
}

TEST_F(EngineStartup, AFailedPreferencesWriteIsReported) {
  ASSERT_EQ(EngineInit(), 1);
  SetPreferencesPath(folder_.Path("gone/Dravelin Preferences.dat"));
  QuitCommand(0);
  EXPECT_FALSE(EngineShutdown());
  ExpectNothingLeft();
}

TEST_F(EngineStartup, APreferencesFileDamagedThroughoutStartsWithTheDefaults) {
  ASSERT_EQ(EngineInit(), 1);
  int32_t length = 0;
  uint8_t* block = PrefsStoredForm(&g_prefs, &length);
  Bytes defaults(block, block + length);
  EngineFree(block);
  EngineShutdown();

  // Every item of the file has a wrong length or a value out of range.
  std::vector<std::pair<uint32_t, Bytes>> items;
  for (uint32_t id : {10002u, 10003u, 10004u, 10022u, 10041u, 10042u, 20002u, 20014u, 20015u, 20016u}) {
    items.push_back({id, Bytes(3, 1)});
  }
  items.push_back({kPrefsColour, U16(12)});
  items.push_back({kPrefsPrecision, U16(0x0500)});
  items.push_back({kPrefsDistanceUnit, U16(7)});
  items.push_back({kPrefsResolution, U16(0)});
  items.push_back({kPrefsMotionSpeed, Bytes(8, 0xFF)});
  items.push_back({kPrefsTextStyle, Bytes(20, 0)});
  items.push_back({kPrefsTextStyle, U16(9)});
  items.push_back({kPrefsCustomColours, U32(16)});
  items.push_back({kPrefsNewLocusSamples, U16(1)});
  items.push_back({kPrefsSymbolFont, Bytes(100, 'x')});
  items.push_back({kPrefsTraceFading, U32(1)});
  Bytes file = PrefsFile(items);
  file.insert(file.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0x27, 0x27, 0, 0});  // a last chunk past the end
  WriteFileBytes(Prefs(), file);

  ASSERT_EQ(EngineInit(), 1);
  block = PrefsStoredForm(&g_prefs, &length);
  EXPECT_EQ(Bytes(block, block + length), defaults);
  EngineFree(block);
}

}  // namespace
