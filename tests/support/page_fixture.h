// PageFixture: the usual set-up of tests of objects and pages: the recording
// services, the factory preferences, the test constructions and a current
// page, torn down in the reverse order.
#pragma once

#include <gtest/gtest.h>

#include "core/command_state.h"
#include "core/prefs.h"
#include "tests/support/page_invariants.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_constructions.h"
#include "tests/support/test_page.h"

struct FactoryPrefs {
  FactoryPrefs() {
    SetPrefsDefaults(&g_prefs);
    ClearStaleCommandGroups();
  }
};

class PageFixture : public ::testing::Test {
 protected:
  Sketch* page() { return page_.page(); }
  /* Checks the page's invariants (a test failure names the broken ones). */
  void ExpectConsistent() { EXPECT_EQ(CheckPageInvariants(page()), ""); }

  RecordingUi ui_;
  FactoryPrefs prefs_;
  TestConstructions constructions_;
  TestPage page_;
};
