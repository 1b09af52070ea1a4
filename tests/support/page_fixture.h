// PageFixture: the usual set-up of tests of objects and pages: the recording
// services, the factory preferences, the test constructions and a current
// page, torn down in the reverse order.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/commands/command_state.h"
#include "core/model/object_handle.h"
#include "core/prefs/prefs.h"
#include "tests/support/page_invariants.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_constructions.h"
#include "tests/support/test_page.h"

struct FactoryPrefs {
  FactoryPrefs() {
    SetPrefsDefaults(&g_prefs);
    ClearStaleCommandGroups();
  }
  // The menu refresh that the test's changes queued goes with the test.
  ~FactoryPrefs() { ClearStaleCommandGroups(); }
};

// Checks, when the test's page is gone, that every object made on it was
// freed (objects left outside the order are otherwise still reachable
// through the handle table, so the leak checker would not see them).
struct NoObjectLeft {
  uint32_t before = LiveObjectHandles();
  ~NoObjectLeft() { EXPECT_EQ(LiveObjectHandles(), before) << "objects left behind"; }
};

class PageFixture : public ::testing::Test {
 protected:
  Sketch* page() { return page_.page(); }
  std::vector<SketchObject*> Order() { return OrderOf(page()); }
  std::vector<SketchObject*> Selection() { return SelectionOf(page()); }
  /* Checks the page's invariants (a test failure names the broken ones). */
  void ExpectConsistent() { EXPECT_EQ(CheckPageInvariants(page()), ""); }

  NoObjectLeft noObjectLeft_;
  RecordingUi ui_;
  FactoryPrefs prefs_;
  TestConstructions constructions_;
  TestPage page_;
};
