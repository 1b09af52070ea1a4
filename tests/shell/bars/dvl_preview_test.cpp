// The print preview of the fixture's view: one page or two side by side by
// the page count, the scale field clamped when editing ends, fit to page,
// the zoom cycling on clicks, and the application's flag while it is open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QTest>

#include "core/model/sketch.h"
#include "core/services/print_settings.h"
#include "core/services/ui_services.h"
#include "platform/modal_qt.h"
#include "shell/bars/dvl_preview.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Runs the print preview against the fixture's view and compares its widgets with the print
// settings stored in the page. The test class swaps the installed UI services for its own copy,
// whose beep counts into g_beeps, and Flag keeps the preview's open state in g_flag. Both globals
// are zeroed in SetUp because they outlive a single test. The copy belongs to the test object, so
// TearDown puts the previous services back before the base class tears down.
int g_beeps = 0;
int32_t g_flag = 0;

class PreviewTest : public ShellFixture {
 protected:
  void SetUp() override {
    // The base goes first: the next line dereferences the installed services, so some must be in
    // place by then.
    ShellFixture::SetUp();
    services_ = *InstalledUiServices();
    services_.AlertBeep = [] { ++g_beeps; };
    previous_ = InstallUiServices(&services_);
    g_beeps = 0;
    g_flag = 0;
    answers.printable = true;
  }
  void TearDown() override {
    InstallUiServices(previous_);
    ShellFixture::TearDown();
  }
  // Stores the new state and returns the old one. A static function has no test object to write
  // to, hence the global.
  static int32_t Flag(int32_t open) { return std::exchange(g_flag, open); }
  UiServices services_{};
  const UiServices* previous_ = nullptr;
};

TEST_F(PreviewTest, OnePageAloneSeveralSideBySideAndTheScrollRangeFromPageOne) {
  answers.printPages = 1;
  {
    // The inner block destroys the preview before the last check of g_flag.
    CDvlPreview preview(view(), Flag);
    EXPECT_EQ(g_flag, 1) << "the application knows a preview is open";
    EXPECT_EQ(preview.PageCount(), 1);
    EXPECT_EQ(preview.Preview()->viewMode(), QPrintPreviewWidget::SinglePageView);
    EXPECT_EQ(preview.LastStartPage(), 1);
    answers.printPages = 4;
    // The earlier count was 1; the changed answer shows in the layout after a recount.
    preview.CountPages();
    EXPECT_EQ(preview.Preview()->viewMode(), QPrintPreviewWidget::FacingPagesView);
    EXPECT_EQ(preview.LastStartPage(), 3) << "pages 1 to 4 - 2 + 1";
    preview.SetZoomState(1);
    EXPECT_EQ(preview.Preview()->viewMode(), QPrintPreviewWidget::SinglePageView) << "zoomed: one page";
  }
  EXPECT_EQ(g_flag, 0) << "the flag goes back when the preview closes";
}

TEST_F(PreviewTest, TheScaleIsClampedWhenEditingEndsWithABeep) {
  CDvlPreview preview(view(), Flag);
  struct Case { const char* typed; const char* shown; int beeps; };
  // Zero and an empty field both give 100 rather than a nearest limit, 6000 comes down to 5000,
  // and 250 passes without a beep.
  const Case cases[] = {{"0", "100", 1}, {"6000", "5000", 1}, {"250", "250", 0}, {"", "100", 1}};
  for (const Case& c : cases) {
    g_beeps = 0;
    preview.ScaleField()->setText(QString::fromLatin1(c.typed));
    EXPECT_EQ(g_beeps, 0) << "nothing happens while typing";
    preview.OnScaleEdited();
    EXPECT_EQ(preview.ScaleField()->text().toStdString(), c.shown) << c.typed;
    EXPECT_EQ(g_beeps, c.beeps) << c.typed;
    EXPECT_EQ(page()->printSettings.scalePercent, QString::fromLatin1(c.shown).toDouble());
    EXPECT_EQ(page()->printSettings.fitToPage, 0);
  }
}

TEST_F(PreviewTest, FitToPageStoresTheFlagAndShowsTheRoundedScaleAndClicksCycleTheZoom) {
  CDvlPreview preview(view(), Flag);
  preview.OnFitToPage();
  EXPECT_EQ(page()->printSettings.fitToPage, 1);
  EXPECT_EQ(preview.ScaleField()->text().toDouble(), page()->printSettings.scalePercent);
  EXPECT_EQ(view()->Settings().fitToPage, 1);

  preview.show();
  // The clicks go to a child of the preview widget. For an empty list value(0) gives null, which
  // the assertion catches.
  QWidget* pages = preview.Preview()->findChildren<QWidget*>().value(0);
  ASSERT_NE(pages, nullptr);
  std::vector<int32_t> states;
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    states.push_back(preview.ZoomState());
  }
  // The third click wraps round to state 0.
  EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 0}));
  EXPECT_FALSE(preview.LargeLociBox()->isEnabled()) << "an empty page: both extents are the same";
}

TEST_F(PreviewTest, ThePreviewCommandOpensThePreviewOverTheFrame) {
  std::vector<std::string> seen;
  // The driver stands in for the user and rejects the dialog. It captures a local by reference, so
  // it is cleared before the test ends.
  SetModalDriver([&](QDialog* d) {
    seen.push_back(d->metaObject()->className());
    d->reject();
  });
  view()->OnFilePrintPreview();
  SetModalDriver({});
  EXPECT_EQ(seen, (std::vector<std::string>{"CDvlPreview"}));
}

}  // namespace
