// The Preferences command's model, headless: the sheet is a scripted dialog
// that edits the page records and answers OK or Cancel. Every preference of
// every page applied in each scope and cancelled; the page table and the
// active-page rules; the units, fade, export and sampling rules; the system
// page's speed, resolution and symbol font; Reset; the menu state; the
// start-up prompt; the file written and read back; and a speed typed in the
// sheet moving a point at that speed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/idle_tasks.h"
#include "core/base/units.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "core/services/colour_values.h"
#include "core/services/host_settings.h"
#include "core/storage/record_stream.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_controller.h"
#include "interact/preferences/preference_pages.h"
#include "interact/preferences/preferences.h"
#include "kinds/data/object_values.h"
#include "tests/support/prefs_files.h"
#include "tests/support/sketch_harness.h"

namespace {

// The sheet while it is open: the script edits the block, then OK (1) or Cancel (0).
std::function<int32_t(PreferencePageBlock*)> g_sheet;
// Kept from the latest run so that a script can apply its edits in the middle of the dialog, as
// the sheet does when a field changes.
FieldChangeCallback g_apply = nullptr;
// What the latest run was opened with, and how many runs there were; the count shows whether a
// prompt opened the sheet at all.
int32_t g_kind = -1, g_topic = -1, g_runs = 0;

// Takes the place of the modal dialog service, so RunPreferences gets its answer at once. With no
// script set it answers 0, which is Cancel, and a sheet that opens unexpectedly changes nothing.
int32_t PlaySheet(int32_t kind, void* data, FieldChangeCallback onChange, int32_t topic, int32_t) {
  g_kind = kind;
  g_topic = topic;
  g_apply = onChange;
  ++g_runs;
  return g_sheet ? g_sheet(static_cast<PreferencePageBlock*>(data)) : 0;
}

/* A field saved as the sheet saves it: the record, then the apply callback. */
void Save(PreferencePageBlock* block) {
  if (g_apply) g_apply(block);
}

// Gives the record as the bytes that would be stored, which makes two records comparable as a
// whole. The block belongs to the caller, so it is copied and then given back with EngineFree.
Bytes StoredForm(const PrefsRecord& record) {
  int32_t length = 0;
  uint8_t* block = PrefsStoredForm(&record, &length);
  Bytes bytes(block, block + length);
  EngineFree(block);
  return bytes;
}

class PreferencesModelTest : public ::testing::Test {
 protected:
  // Gives the harness page a document, because the tests check the document's changed mark. The
  // page is made current afresh after it has been attached, and the preferences path points into a
  // scratch folder so that no real file is touched.
  PreferencesModelTest() {
    StreamTableCreate();
    h.ui().Services().RunModalDialog = PlaySheet;
    g_sheet = nullptr;
    g_runs = 0;
    NewSketchDocument(&doc, nullptr);
    AttachDocumentItem(doc, h.page(), kDocumentPages);
    SetCurrentPage(nullptr);
    SetCurrentPage(h.page());
    ActivateCurrentPage();
    SetPreferencesPath(folder.Path("Dravelin Preferences.dat"));
  }
  // Undoes the constructor in a safe order: the pending prompt and motion stop first, then the
  // page leaves the document and loses its pointer to it before the document is freed. The page
  // belongs to the harness, which is destroyed after this body and must not find a dangling
  // document. The script is dropped as well, since it may refer to locals of the finished test.
  ~PreferencesModelTest() override {
    CancelSymbolFontPrompt();
    StopMotion(0);
    RemoveDocumentItem(doc, 0, kDocumentPages, false);
    h.page()->document = nullptr;
    FreeSketchDocument(doc);
    SetCurrentPage(h.page());
    ActivateCurrentPage();
    SetPreferencesPath("");
    StreamTableFree();
    SetCustomColorTable(nullptr);
    g_sheet = nullptr;
  }
  /* Runs the sheet in a form with a script that sets the scope and edits. */
  bool Run(int32_t form, int32_t scope, std::function<void(PreferencePageBlock*)> edit, bool ok = true) {
    // Captures by copy, so the script holds its own scope, edit and answer. The edits are saved
    // even when the answer is Cancel, as in a sheet that applies each field at once; Cancel
    // therefore has to discard changes already applied to the working copy.
    g_sheet = [=](PreferencePageBlock* block) {
      SetPrefsApplyScope(scope);
      if (edit) edit(block);
      Save(block);
      return ok ? 1 : 0;
    };
    return RunPreferences(form);
  }
  std::vector<RecordedCall> Alerts() { return h.ui().CallsNamed("ShowMessageDialog"); }

  SketchHarness h;
  SketchDocument* doc = nullptr;
  ScratchFolder folder;
};

// One preference: where it is in the sheet, how the script changes it, and how to read it back.
struct Preference {
  const char* name;
  int32_t page;
  // Has to give a value that differs from the factory setting, or the scope test could not see
  // that anything was stored.
  std::function<void(FieldRecord*)> edit;
  // Reads any preference as a double from a whole record, so page preferences must first be put
  // into the document part of such a record.
  std::function<double(const PrefsRecord&)> read;
};

const std::vector<Preference>& EveryPreference() {
  static const std::vector<Preference> all = {
      {"distance unit", kPrefPageUnits, [](FieldRecord* r) { r[kUnitRecordDistance].value.integer = kUnitInches; },
       [](const PrefsRecord& p) { return p.document.distanceUnit; }},
      {"distance precision", kPrefPageUnits, [](FieldRecord* r) { r[kUnitRecordDistancePrecision].value.integer = 5; },
       [](const PrefsRecord& p) { return p.document.precisions[0]; }},
      {"angle unit", kPrefPageUnits, [](FieldRecord* r) { r[kUnitRecordAngle].value.integer = kAngleRadians; },
       [](const PrefsRecord& p) { return p.document.angleUnit; }},
      {"angle precision", kPrefPageUnits, [](FieldRecord* r) { r[kUnitRecordAnglePrecision].value.integer = 0; },
       [](const PrefsRecord& p) { return p.document.precisions[1]; }},
      {"other precision", kPrefPageUnits, [](FieldRecord* r) { r[kUnitRecordOtherPrecision].value.integer = 4; },
       [](const PrefsRecord& p) { return p.document.precisions[2]; }},
      {"fading", kPrefPageColour, [](FieldRecord* r) { r[kColourRecordFading].value.integer = 1; },
       [](const PrefsRecord& p) { return p.document.traceFading; }},
      {"fade time", kPrefPageColour,
       [](FieldRecord* r) {
         // Fading is switched on together with the slider because one stored number holds both:
         // its size is the time, and a negative sign means off.
         r[kColourRecordFading].value.integer = 1;
         r[kColourRecordFadeTime].value.integer = 2;
       },
       [](const PrefsRecord& p) { return p.document.traceFading; }},
      {"new colours update defaults", kPrefPageColour, [](FieldRecord* r) { r[kColourRecordUpdate].value.integer = 0; },
       [](const PrefsRecord& p) { return p.document.newObjectsTakeLastColour; }},
      {"label measured objects", kPrefPageText, [](FieldRecord* r) { r[kTextRecordLabelMeasured].value.integer = 0; },
       [](const PrefsRecord& p) { return p.document.labelMeasuredParents; }},
      {"label new points", kPrefPageText, [](FieldRecord* r) { r[kTextRecordLabelPoints].value.integer = 1; },
       [](const PrefsRecord& p) { return p.document.labelNewPoints; }},
      {"text bar while editing", kPrefPageText, [](FieldRecord* r) { r[kTextRecordTextBar].value.integer = 0; },
       [](const PrefsRecord& p) { return p.document.textBarWhileEditing; }},
      {"arrows", kPrefPageExport, [](FieldRecord* r) { r[kExportRecordArrows].value.integer = 0; },
       [](const PrefsRecord& p) { return p.arrows; }},
      {"locus quality", kPrefPageExport, [](FieldRecord* r) { r[kExportRecordQuality].value.integer = 2; },
       [](const PrefsRecord& p) { return p.oversampling; }},
      {"clipboard scale", kPrefPageExport, [](FieldRecord* r) { r[kExportRecordScale].value.integer = 3; },
       [](const PrefsRecord& p) { return p.pictureEnlargement; }},
      {"new locus samples", kPrefPageSampling, [](FieldRecord* r) { r[kSampleRecordLocus].value.integer = 300; },
       [](const PrefsRecord& p) { return p.newLocusSamples; }},
      {"new plot samples", kPrefPageSampling, [](FieldRecord* r) { r[kSampleRecordPlot].value.integer = 11; },
       [](const PrefsRecord& p) { return p.newPlotSamples; }},
      {"maximum locus samples", kPrefPageSampling, [](FieldRecord* r) { r[kSampleRecordMaxLocus].value.integer = 5000; },
       [](const PrefsRecord& p) { return p.maxLocusSamples; }},
      {"maximum iteration samples", kPrefPageSampling,
       [](FieldRecord* r) { r[kSampleRecordMaxIteration].value.integer = 700; },
       [](const PrefsRecord& p) { return p.maxIterationSamples; }},
      {"speed", kPrefPageSystem, [](FieldRecord* r) { r[kSystemRecordSpeed].value.real *= 2; },
       [](const PrefsRecord& p) { return p.motionSpeed; }},
      {"resolution", kPrefPageSystem, [](FieldRecord* r) { r[kSystemRecordResolution].value.real = 200; },
       [](const PrefsRecord& p) { return p.screenResolution; }},
      {"symbol font", kPrefPageSystem, [](FieldRecord* r) { StoreFieldText(&r[kSystemRecordSymbolFont], "Symbol"); },
       [](const PrefsRecord& p) { return p.symbolFont[0]; }},
  };
  return all;
}

// Runs each preference through Cancel and the three scopes, starting from factory settings each
// time, and compares the program's record, the page's record and the document's changed mark with
// what the scope allows.
TEST_F(PreferencesModelTest, EveryPreferenceGoesWhereTheScopeSaysAndCancelChangesNothing) {
  std::vector<Preference> cases = EveryPreference();
  for (int32_t i = 0; i < kPrefColourCount; ++i) {
    // The index is captured by value because the lambdas are called after this loop has ended.
    cases.push_back({"colour", kPrefPageColour,
                     [i](FieldRecord* r) { r[kColourRecordFirst + i].value.integer = static_cast<int32_t>(Rgb(1, 2, 3)); },
                     [i](const PrefsRecord& p) { return p.document.colours.colours[i]; }});
  }
  for (const Preference& c : cases) {
    SCOPED_TRACE(c.name);
    // Pages before the export page hold preferences that each sketch page has a copy of; those
    // from the export page on exist once for the program. The second kind needs the advanced form
    // to be reachable.
    const bool documentPart = c.page < kPrefPageExport;
    const int32_t form = documentPart ? kPrefsBasicForm : kPrefsAdvancedForm;
    auto edit = [&c](PreferencePageBlock* block) {
      ASSERT_NE(block->pages[c.page], nullptr);
      c.edit(block->pages[c.page]);
    };
    for (int32_t scope : {-1, 0, 1, 2}) {  // -1: Cancel
      SCOPED_TRACE("scope " + std::to_string(scope));
      // Both records go back to the same settings before each run; otherwise the value stored by
      // one scope would hide a missing change in the next.
      SetPrefsDefaults(&g_prefs);
      CopyDocumentPrefs(&h.page()->prefs, &g_prefs.document);
      doc->changed = 0;
      const Bytes global = StoredForm(g_prefs);
      const DocumentPrefs page = h.page()->prefs;
      // The reader wants a whole record, so the page's part is placed in a copy of the program's
      // record; the same is done again after the run.
      PrefsRecord pageRecord = g_prefs;
      pageRecord.document = page;
      const double before = c.read(g_prefs);

      // For Cancel the scope is set to 0, a valid one, so that it is the answer alone that
      // prevents the change.
      EXPECT_EQ(Run(form, scope < 0 ? 0 : scope, edit, scope >= 0), scope >= 0);
      EXPECT_EQ(g_kind, kDialogPreferences);
      EXPECT_EQ(g_topic, 20);
      PrefsRecord nowPage = g_prefs;
      nowPage.document = h.page()->prefs;
      const bool globalChanged = c.read(g_prefs) != before;
      // A program preference cannot be read from the page, so there the page's whole block is
      // compared instead: not one byte of it may change.
      const bool pageChanged = documentPart ? c.read(nowPage) != c.read(pageRecord)
                                            : std::memcmp(&h.page()->prefs, &page, sizeof page) != 0;
      if (scope < 0) {
        EXPECT_EQ(StoredForm(g_prefs), global) << "Cancel leaves the program's preferences as they were";
        EXPECT_EQ(std::memcmp(&h.page()->prefs, &page, sizeof page), 0) << "and the page's";
        EXPECT_EQ(doc->changed, 0);
        continue;
      }
      // The scope matters for page preferences alone. A program preference such as the arrows goes
      // to the program's record even when the scope names the current page.
      const bool toGlobal = scope != kApplyCurrentPage || !documentPart;
      const bool toPage = documentPart && scope != kApplyNewPages;
      EXPECT_EQ(globalChanged, toGlobal);
      EXPECT_EQ(pageChanged, toPage);
      // The mark depends on the scope and not on what was edited: changing the arrows with the
      // current-page scope marks the document although the page's own preferences stay the same.
      EXPECT_EQ(doc->changed, scope != kApplyNewPages ? 1 : 0);
    }
  }
}

TEST_F(PreferencesModelTest, ThePageTableAndTheFormsPagesAndActivePage) {
  const int32_t counts[kPrefPageCount] = {5, 12, 3, 3, 4, 6};
  for (int32_t kind = 0; kind < kPrefPageCount; ++kind) EXPECT_EQ(PreferencePageItemCount(kind), counts[kind]);
  // Kinds on either side of the table, 6 and -1, give zero items instead of reading outside it.
  EXPECT_EQ(PreferencePageItemCount(6), 0);
  EXPECT_EQ(PreferencePageItemCount(-1), 0);

  // The last page shown is kept if it suits the form. Basic keeps 2 but falls back from 4 to 0;
  // advanced keeps 4 but moves from 1 to 3, although it has page 1 too; the system form goes to 5
  // whatever was shown.
  struct Case {
    int32_t form, shownBefore, opensOn;
  } cases[] = {
      {kPrefsBasicForm, 2, 2},    {kPrefsBasicForm, 4, 0},    {kPrefsAdvancedForm, 1, 3},
      {kPrefsAdvancedForm, 4, 4}, {kPrefsSystemForm, 0, 5},   {kPrefsSystemForm, 3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("form " + std::to_string(c.form) + " after page " + std::to_string(c.shownBefore));
    // The block outlives the sheet, which is how the page shown last is remembered; here it is set
    // by hand.
    PreferencesPageBlock()->activePage = c.shownBefore;
    int32_t opensOn = -1;
    bool advancedShown = false, basicShown = true;
    g_sheet = [&](PreferencePageBlock* block) {
      opensOn = block->activePage;
      advancedShown = block->pages[kPrefPageExport] && block->pages[kPrefPageSampling] && block->pages[kPrefPageSystem];
      basicShown = block->pages[kPrefPageUnits] && block->pages[kPrefPageColour] && block->pages[kPrefPageText];
      return 0;
    };
    RunPreferences(c.form);
    EXPECT_EQ(opensOn, c.opensOn);
    EXPECT_EQ(advancedShown, c.form != kPrefsBasicForm);
    EXPECT_TRUE(basicShown);
    // A script must not keep these pointers for use after RunPreferences returns; what is needed
    // later has to be copied out while the sheet is open.
    for (FieldRecord* page : PreferencesPageBlock()->pages) EXPECT_EQ(page, nullptr) << "the arrays go with the sheet";
  }
  // The page the sheet showed last is where it opens next time.
  Run(kPrefsBasicForm, 0, [](PreferencePageBlock* block) { block->activePage = kPrefPageText; });
  int32_t opensOn = -1;
  g_sheet = [&](PreferencePageBlock* block) { opensOn = block->activePage; return 0; };
  RunPreferences(kPrefsBasicForm);
  EXPECT_EQ(opensOn, kPrefPageText);
}

TEST_F(PreferencesModelTest, NewPagesOnlyLeavesThisPageAndThisPageOnlyLeavesTheProgram) {
  Run(kPrefsBasicForm, kApplyNewPages, [](PreferencePageBlock* b) {
    b->pages[kPrefPageUnits][kUnitRecordDistance].value.integer = kUnitInches;
  });
  EXPECT_EQ(g_prefs.document.distanceUnit, kUnitInches);
  EXPECT_EQ(h.page()->prefs.distanceUnit, kUnitCentimetres);
  // After OK for new pages the two document parts are equal byte for byte.
  EXPECT_EQ(std::memcmp(&g_prefs.document, &PreferencesWorkingCopy()->document, sizeof(DocumentPrefs)), 0)
      << "the program's preferences are the working copy";

  // Puts the program's unit back to centimetres, so that the last check can tell that the run for
  // this page left it alone.
  SetPrefsDefaults(&g_prefs);
  Run(kPrefsBasicForm, kApplyCurrentPage, [](PreferencePageBlock* b) {
    b->pages[kPrefPageUnits][kUnitRecordDistance].value.integer = kUnitPixels;
  });
  EXPECT_EQ(h.page()->prefs.distanceUnit, kUnitPixels);
  EXPECT_EQ(g_prefs.document.distanceUnit, kUnitCentimetres);
}

TEST_F(PreferencesModelTest, MeasurementsFollowTheUnitsAndPrecisionOfTheirPage) {
  SketchObject* a = h.Point(100, 100);
  SketchObject* b = h.Point(196, 100);  // 96 pixels: one inch at 96 pixels per inch
  SketchObject* ab = h.Build(kCodeSegment, {a, b});
  SketchObject* length = h.Build(kCodeMeasureLength, {ab});
  double cm = 0, inches = 0;
  ASSERT_TRUE(ObjectValue(length, &cm));
  Run(kPrefsBasicForm, kApplyCurrentPage, [](PreferencePageBlock* b) {
    b->pages[kPrefPageUnits][kUnitRecordDistance].value.integer = kUnitInches;
  });
  ASSERT_TRUE(ObjectValue(length, &inches));
  // Nothing is rebuilt between the two readings: the same measurement changes from centimetres to
  // inches because its page's unit changed.
  EXPECT_NEAR(cm / inches, 2.54, 1e-9);
  // Turning the value back into pixels must give the 96 between the two points, whatever the
  // resolution is.
  EXPECT_NEAR(inches * g_prefs.pixelsPerUnit[kUnitInches], 96, 1e-9);
}

TEST_F(PreferencesModelTest, TheSystemPageShowsItsNumbersInTheDistanceUnit) {
  g_prefs.screenResolution = g_prefs.workingResolution = 100;
  // The pixels per unit are derived from the resolution, so they have to be worked out again after
  // it is set by hand; with the old ones the speeds below would not match.
  DerivePrefs(&g_prefs);
  // The factory speed is 112.5 pixels per second. At 100 pixels per inch that is 1.125 inches, or
  // about 2.86 centimetres, per second. The resolution becomes about 39.37 pixels per centimetre,
  // while a page in pixels shows it per inch.
  struct Case {
    int32_t unit;
    double speed, resolution;
    const char *speedUnit, *resolutionUnit;
  } cases[] = {
      {kUnitPixels, 112.5, 100, "pix/sec", "pix/inch"},
      {kUnitCentimetres, 112.5 / (100 * kInchesPerCentimetre), 100 * kInchesPerCentimetre, "厘米/秒", "像素/厘米"},
      {kUnitInches, 1.125, 100, "inches/sec", "pix/inch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speedUnit);
    h.page()->prefs.distanceUnit = c.unit;
    FieldRecord shown[kSystemRecordCount] = {};
    g_sheet = [&](PreferencePageBlock* b) {
      // The numbers are compared after the sheet has closed, when its arrays are gone, so they are
      // copied here. The texts are compared while the sheet is still open.
      std::memcpy(shown, b->pages[kPrefPageSystem], sizeof shown);
      EXPECT_EQ(SystemPageUnit(), c.unit);
      EXPECT_EQ(std::string(FieldText(&shown[kSystemRecordSpeedUnit])), c.speedUnit);
      EXPECT_EQ(std::string(FieldText(&shown[kSystemRecordResolutionUnit])), c.resolutionUnit);
      return 0;
    };
    RunPreferences(kPrefsAdvancedForm);
    EXPECT_NEAR(shown[kSystemRecordSpeed].value.real, c.speed, 1e-9);
    EXPECT_NEAR(shown[kSystemRecordResolution].value.real, c.resolution, 1e-9);
  }

  // Choosing centimetres on the units page converts them while the sheet is open.
  h.page()->prefs.distanceUnit = kUnitPixels;
  g_sheet = [&](PreferencePageBlock* b) {
    b->pages[kPrefPageUnits][kUnitRecordDistance].value.integer = kUnitCentimetres;
    // Applying the changed unit rewrites the numbers and unit names on the system page at once,
    // before OK.
    EXPECT_EQ(g_apply(b), 0) << "the callback never asks for a reload";
    const FieldRecord* s = b->pages[kPrefPageSystem];
    EXPECT_NEAR(s[kSystemRecordSpeed].value.real, 112.5 / (100 * kInchesPerCentimetre), 1e-9);
    EXPECT_NEAR(s[kSystemRecordResolution].value.real, 100 * kInchesPerCentimetre, 1e-9);
    EXPECT_EQ(std::string(FieldText(&s[kSystemRecordSpeedUnit])), "厘米/秒");
    EXPECT_EQ(std::string(FieldText(&s[kSystemRecordResolutionUnit])), "像素/厘米");
    return 1;
  };
  const double speed = g_prefs.motionSpeed;
  EXPECT_TRUE(RunPreferences(kPrefsAdvancedForm));
  // Compared exactly on purpose: converting to centimetres and back could change the last digits,
  // so a speed nobody typed must keep its stored value.
  EXPECT_EQ(g_prefs.motionSpeed, speed) << "an untouched speed is stored as it was";
  EXPECT_EQ(g_prefs.screenResolution, 100);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(PreferencesModelTest, AResolutionIsStoredWithItsRestartAlertOnlyWhenItMovesByMoreThanOne) {
  g_prefs.screenResolution = g_prefs.workingResolution = 100;
  DerivePrefs(&g_prefs);
  h.page()->prefs.distanceUnit = kUnitInches;
  // Measured from the stored 100: 100.5 and 99.2 are within one and change nothing, 120 is stored
  // as typed, and 10 is raised to the minimum, which is still a move large enough for the alert.
  struct Case {
    double typed;
    int32_t stored;
    bool alert;
  } cases[] = {{100.5, 100, false}, {99.2, 100, false}, {120, 120, true}, {10, kMinResolution, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case starts again from 100 with an empty call list, so neither the distance nor the
    // number of alerts depends on the case before.
    g_prefs.screenResolution = 100;
    h.ui().ClearCalls();
    Run(kPrefsAdvancedForm, kApplyCurrentPage,
        [&](PreferencePageBlock* b) { b->pages[kPrefPageSystem][kSystemRecordResolution].value.real = c.typed; });
    EXPECT_EQ(g_prefs.screenResolution, c.stored);
    EXPECT_EQ(g_prefs.workingResolution, 100) << "the resolution in effect waits for the next start";
    auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u);
    if (c.alert) EXPECT_EQ(alerts[0].numbers[0], 137);
  }
}

TEST_F(PreferencesModelTest, AnotherSymbolFontAsksForARestart) {
  // The first run accepts the sheet as it was loaded, which shows that saving the same name again
  // does not count as another font.
  Run(kPrefsAdvancedForm, kApplyCurrentPage, [](PreferencePageBlock* b) {
    EXPECT_EQ(std::string(FieldText(&b->pages[kPrefPageSystem][kSystemRecordSymbolFont])), "符号");
  });
  EXPECT_TRUE(Alerts().empty()) << "the font kept asks nothing";
  Run(kPrefsAdvancedForm, kApplyCurrentPage, [](PreferencePageBlock* b) {
    StoreFieldText(&b->pages[kPrefPageSystem][kSystemRecordSymbolFont], "Symbol");
  });
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].numbers[0], 138);
  EXPECT_STREQ(g_prefs.symbolFont, "Symbol");
}

TEST_F(PreferencesModelTest, TheColourMenusCopyIsInstalledOnOkAndDroppedOnCancel) {
  // Cancel comes first because a table installed by OK stays installed, and the check for no table
  // would then fail.
  for (bool ok : {false, true}) {
    Run(kPrefsAdvancedForm, kApplyCurrentPage, [](PreferencePageBlock* b) {
      // The sheet hands out a copy of the colour table, so the edit can be dropped without
      // touching a table in use.
      auto* copy = static_cast<CustomColorTable*>(b->pages[kPrefPageSystem][kSystemRecordColours].value.pointer);
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->count, kCustomColourCount);
      copy->colours[3] = Rgb(9, 8, 7);
    }, ok);
    ASSERT_EQ(GetCustomColorTable() != nullptr, ok);
    if (ok) EXPECT_EQ(GetCustomColorTable()->colours[3], Rgb(9, 8, 7));
  }
}

TEST_F(PreferencesModelTest, FadingOffKeepsItsTime) {
  h.page()->prefs.traceFading = 5;
  // The stored size is 16 less the slider: slider 11 is 5 and slider 3 is 13, with the sign
  // negative while fading is off. The steps depend on their order, since each loads what the one
  // before it stored.
  struct Step {
    int32_t check;    // -1: as loaded
    int32_t slider;   // -1: as loaded
    int32_t loadedCheck, loadedSlider, stored;
  } steps[] = {
      {0, -1, 1, 11, -5},   // off keeps the time
      {-1, -1, 0, 11, -5},  // shown off at the same time
      {1, -1, 0, 11, 5},    // and on again
      {0, 3, 1, 11, -13},   // off with the slider moved keeps the slider's time
      {-1, -1, 0, 3, -13},
  };
  for (const Step& s : steps) {
    int32_t check = -1, slider = -1;
    Run(kPrefsBasicForm, kApplyCurrentPage, [&](PreferencePageBlock* b) {
      FieldRecord* r = b->pages[kPrefPageColour];
      check = r[kColourRecordFading].value.integer;
      slider = r[kColourRecordFadeTime].value.integer;
      // A step value of -1 leaves the field as it was loaded, so that step checks what OK does
      // with an untouched field.
      if (s.check >= 0) r[kColourRecordFading].value.integer = s.check;
      if (s.slider >= 0) r[kColourRecordFadeTime].value.integer = s.slider;
    });
    EXPECT_EQ(check, s.loadedCheck);
    EXPECT_EQ(slider, s.loadedSlider);
    EXPECT_EQ(h.page()->prefs.traceFading, s.stored);
  }
  h.page()->prefs.traceFading = 0;  // traces stay: the slider shows 9, and OK keeps 0
  int32_t slider = -1;
  // By the rule above slider 9 would be stored as 7; OK keeps 0 because neither the check nor the
  // slider was touched.
  Run(kPrefsBasicForm, kApplyCurrentPage,
      [&](PreferencePageBlock* b) { slider = b->pages[kPrefPageColour][kColourRecordFadeTime].value.integer; });
  EXPECT_EQ(slider, 9);
  EXPECT_EQ(h.page()->prefs.traceFading, 0);
}

TEST_F(PreferencesModelTest, ExportFactorsAreListIndexes) {
  // The sheet holds positions in two lists and the record holds the factors themselves. Quality 5
  // loads as position 1 and 10 as position 2, and choosing position 0 stores 1. For the scale, 2
  // loads as position 1, and position 3 stores 8.
  struct Case {
    int32_t oversampling, enlargement;      // stored
    int32_t qualityIndex, scaleIndex;       // loaded
    int32_t chooseQuality, chooseScale;     // chosen
    int32_t storedQuality, storedScale;     // stored again
  } cases[] = {
      {5, 2, 1, 1, 0, 3, 1, 8},
      {7, 3, 0, 0, 9, 9, 10, 8},     // factors not in the lists load index 0; indexes past the end give the last
      {10, 8, 2, 3, -1, -1, 10, 8},  // nothing chosen keeps the factors
  };
  for (const Case& c : cases) {
    g_prefs.oversampling = c.oversampling;
    g_prefs.pictureEnlargement = c.enlargement;
    // Starts at -2, since -1 already means that nothing is chosen; a script that did not run would
    // be noticed.
    int32_t quality = -2, scale = -2;
    Run(kPrefsAdvancedForm, kApplyNewPages, [&](PreferencePageBlock* b) {
      FieldRecord* r = b->pages[kPrefPageExport];
      quality = r[kExportRecordQuality].value.integer;
      scale = r[kExportRecordScale].value.integer;
      r[kExportRecordQuality].value.integer = c.chooseQuality;
      r[kExportRecordScale].value.integer = c.chooseScale;
    });
    EXPECT_EQ(quality, c.qualityIndex);
    EXPECT_EQ(scale, c.scaleIndex);
    EXPECT_EQ(g_prefs.oversampling, c.storedQuality);
    EXPECT_EQ(g_prefs.pictureEnlargement, c.storedScale);
  }
}

TEST_F(PreferencesModelTest, TheTypedMaximumLimitsTheSampleCountsAtOnce) {
  Run(kPrefsAdvancedForm, kApplyNewPages, [](PreferencePageBlock* b) {
    FieldRecord* s = b->pages[kPrefPageSampling];
    EXPECT_EQ(s[kSampleRecordLocus].max, 10000);
    EXPECT_EQ(s[kSampleRecordLocus].min, 10);
    // The maximum is lowered from 10000 to 300 while the sheet is open. Saving has to carry it
    // over to the limits of both new-sample fields straight away, or a count above it could still
    // be typed.
    s[kSampleRecordMaxLocus].value.integer = 300;
    Save(b);  // the sheet saves as the maximum is typed
    EXPECT_EQ(s[kSampleRecordLocus].max, 300);
    EXPECT_EQ(s[kSampleRecordPlot].max, 300);
    // The lowest count the field accepts; Run saves once more after the script, so this and the
    // next line are applied as well.
    s[kSampleRecordLocus].value.integer = 10;
    s[kSampleRecordPlot].value.integer = 11;
  });
  EXPECT_EQ(g_prefs.maxLocusSamples, 300);
  EXPECT_EQ(g_prefs.newLocusSamples, 10) << "the sheet's minimum is the program's";
  EXPECT_EQ(g_prefs.newPlotSamples, 11);
}

TEST_F(PreferencesModelTest, ResetGivesTheFactorySettingsToBothScopes) {
  // Changes one program preference and two page preferences away from the factory settings, so
  // that a reset of one side alone would be noticed.
  g_prefs.arrows = 0;
  h.page()->prefs.labelNewPoints = 1;
  h.page()->prefs.distanceUnit = kUnitPixels;
  Run(kPrefsAdvancedForm, kApplyCurrentPage, [](PreferencePageBlock* b) {
    // Run has set the scope to the current page; Reset changes it to both and refills the open
    // page arrays, and OK then stores them.
    ResetAllPreferences(b);
    EXPECT_EQ(GetPrefsApplyScope(), kApplyBoth);
    EXPECT_EQ(b->pages[kPrefPageExport][kExportRecordArrows].value.integer, 1);
    EXPECT_EQ(b->pages[kPrefPageText][kTextRecordLabelPoints].value.integer, 0);
    EXPECT_EQ(b->pages[kPrefPageUnits][kUnitRecordDistance].value.integer, kUnitCentimetres);
    // The colour table copy must still be there after the arrays are refilled, because OK takes
    // the table from this field.
    EXPECT_NE(b->pages[kPrefPageSystem][kSystemRecordColours].value.pointer, nullptr);
  });
  EXPECT_EQ(g_prefs.arrows, 1);
  EXPECT_EQ(h.page()->prefs.labelNewPoints, 0);
  EXPECT_EQ(h.page()->prefs.distanceUnit, kUnitCentimetres);
}

TEST_F(PreferencesModelTest, TheMenuItemReadsAdvancedWithShift) {
  // Starting values that a correct call replaces, so an output left unwritten fails its check.
  int32_t text = 0, marks = -1, handler = 0;
  uint32_t parameter = 9;
  for (int32_t shift : {0, 1}) {
    SetCommandMode(shift);
    EXPECT_EQ(PreferencesMenuState(0, 0, &text, &marks, &handler, &parameter), 1);
    EXPECT_EQ(text, shift ? 126 : 125);
    // The parameter is what the menu passes on to the command's handler, where it chooses the
    // form.
    EXPECT_EQ(parameter, static_cast<uint32_t>(shift));
    EXPECT_EQ(handler, 35);
    EXPECT_EQ(marks, 0);
  }
  SetCommandMode(0);
  // With no current page the state is 0; the guard puts the page back when the test ends.
  ScopedCurrentPage none(nullptr);
  EXPECT_EQ(PreferencesMenuState(0, 0, &text, &marks, &handler, &parameter), 0);
}

TEST_F(PreferencesModelTest, TheCommandOpensTheFormTheItemPasses) {
  int32_t shown = -1;
  g_sheet = [&](PreferencePageBlock* b) {
    // The system page exists only when the form is not the basic one, which makes it a sign of
    // which form was opened.
    shown = b->pages[kPrefPageSystem] ? 1 : 0;
    return 0;
  };
  ASSERT_NE(GetCommandHandler(35), nullptr);
  // The handler number and both arguments are those reported by the menu state: 1 with Shift opens
  // a form with the system page, 0 opens the basic one.
  GetCommandHandler(35)(1);
  EXPECT_EQ(shown, 1);
  GetCommandHandler(35)(0);
  EXPECT_EQ(shown, 0);
}

TEST_F(PreferencesModelTest, TheSymbolFontPromptWaitsForAPageThenOpensTheSystemPage) {
  // Remembered before it is deactivated, because the prompt is to run over this page later.
  Sketch* front = FrontPage();
  SetCurrentPage(nullptr);
  ActivateCurrentPage();
  ScheduleSymbolFontPrompt(true);
  bool withAlert = false;
  EXPECT_TRUE(SymbolFontPromptScheduled(&withAlert));
  EXPECT_TRUE(withAlert);
  int32_t opensOn = -1;
  Sketch* current = nullptr;
  g_sheet = [&](PreferencePageBlock* b) {
    opensOn = b->activePage;
    current = CurrentPage();
    return 0;
  };
  auto settle = [] {
    // Bounded at 100 rounds: a prompt still waiting for a page keeps its idle task, and a loop
    // until none is left would not end.
    for (int i = 0; i < 100 && FirstIdleTask(); ++i) RunIdleTasks();
  };
  settle();
  EXPECT_EQ(g_runs, 0) << "no page yet";
  // Running the idle tasks without a page must leave the prompt pending instead of using it up.
  EXPECT_TRUE(SymbolFontPromptScheduled(nullptr));
  SetCurrentPage(front);
  ActivateCurrentPage();
  // Leaves a front page but no current page. The prompt has to make the front page current for the
  // sheet and clear it again afterwards.
  SetCurrentPage(nullptr);
  settle();
  EXPECT_EQ(g_runs, 1);
  EXPECT_EQ(opensOn, kPrefPageSystem);
  EXPECT_EQ(current, front) << "the sheet runs over the front page";
  EXPECT_EQ(CurrentPage(), nullptr) << "which stops being current afterwards";
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].numbers[0], 139);
  EXPECT_FALSE(SymbolFontPromptScheduled(nullptr));

  ScheduleSymbolFontPrompt(false);
  // Removes the first prompt's alert from the list, so an empty list means that the second prompt
  // showed none.
  h.ui().ClearCalls();
  SetCurrentPage(front);
  settle();
  EXPECT_EQ(g_runs, 2);
  EXPECT_TRUE(Alerts().empty()) << "without its alert";
}

TEST_F(PreferencesModelTest, WhatOkGaveIsWhatTheFileGivesBack) {
  Run(kPrefsAdvancedForm, kApplyBoth, [](PreferencePageBlock* b) {
    // The units first, as the user would: the system page then shows inches.
    for (const Preference& p : EveryPreference()) {
      // Pages other than the system page are edited first and saved, which turns the system page's
      // numbers into inches. If the 200 were typed before that, it would be read as pixels per
      // centimetre.
      if (p.page != kPrefPageSystem) p.edit(b->pages[p.page]);
    }
    Save(b);
    for (const Preference& p : EveryPreference()) {
      if (p.page == kPrefPageSystem) p.edit(b->pages[p.page]);
    }
  });
  const Bytes stored = StoredForm(g_prefs);
  ASSERT_EQ(WritePrefsFile(), 1);
  // Wipes the record in memory, so the values checked below can come from nowhere but the file.
  SetPrefsDefaults(&g_prefs);
  ReadPrefsFile();
  EXPECT_EQ(StoredForm(g_prefs), stored);
  EXPECT_EQ(g_prefs.document.distanceUnit, kUnitInches);
  EXPECT_EQ(g_prefs.newPlotSamples, 11);
  EXPECT_EQ(g_prefs.screenResolution, 200);
}

TEST_F(PreferencesModelTest, ASpeedTypedInTheSheetMovesAPointAtThatSpeed) {
  // 4 centimetres per second: the sheet's number in the page's unit.
  const double typed = 4;
  Run(kPrefsAdvancedForm, kApplyCurrentPage,
      [&](PreferencePageBlock* b) { b->pages[kPrefPageSystem][kSystemRecordSpeed].value.real = typed; });
  const double pixelsPerSecond = typed * g_prefs.pixelsPerUnit[kUnitCentimetres];
  // 187.5 turns the stored speed into pixels per second; the factory speed of 112.5 is thus stored
  // as 0.6.
  EXPECT_NEAR(g_prefs.motionSpeed * 187.5, pixelsPerSecond, 1e-9);

  SketchObject* p = h.Point(0, 300);
  // Far enough away not to be reached: at 96 pixels per inch, 4 centimetres per second is about
  // 151 pixels, so two seconds cover about 302 of the 2000.
  SketchObject* far = h.Point(2000, 300);
  MotionController* c = NewMotionController(p, far, kMotionTowardTarget, 0, 1, nullptr);
  ASSERT_NE(c, nullptr);
  int32_t started = 0;
  ASSERT_EQ(StartMotionController(c, nullptr, &started), 0);
  const double x0 = SketchHarness::PositionOf(p).x;
  h.Wait(2000);
  const double moved = SketchHarness::PositionOf(p).x - x0;
  // Three times the stored speed for each step. Against 187.5 per second that makes 62.5 steps a
  // second, or one every 16 ms.
  const double perFrame = 3 * g_prefs.motionSpeed;
  // The tolerance is two steps, because the wait need not begin or end exactly on a step.
  EXPECT_NEAR(moved, 2 * pixelsPerSecond, 2 * perFrame) << "two seconds at the speed shown, within a frame";
}

}  // namespace
