// The Preferences sheet run by the engine's command: its pages by form,
// the units page's lists, the shared apply-to boxes, the sampling page's
// live maximum (quiet while typing, checked on OK), the page shown kept
// for the next opening, and the system page's symbol font list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/base/units.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "core/services/colour_values.h"
#include "interact/preferences/preference_pages.h"
#include "interact/preferences/preferences.h"
#include "platform/control_ids_qt.h"
#include "shell/dialogs/dialog_run.h"
#include "shell/options/pref_dlg.h"
#include "shell/options/pref_pages.h"
#include "tests/shell/dialogs/dialog_steps.h"
#include "winport/font_table.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Each test queues one step per dialog, in the order they open, and RunPreferences returns only
// when the sheet is closed. It gives true after OK and false after Cancel. Controls of a page are
// looked up on the page shown, OK on the sheet itself.
class PrefDlgTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // The page shown last and the apply-to scope outlive a sheet, so both are set here; otherwise
    // the result of a test would depend on the tests before it.
    PreferencesPageBlock()->activePage = kPrefPageUnits;
    SetPrefsApplyScope(kApplyBoth);
  }

  // The cast is unchecked, so this and the helpers built on it may be given only the preferences
  // sheet, not a message box or the colour chooser.
  static QTabWidget* Tabs(QDialog* d) { return static_cast<CPrefDlg*>(d)->Tabs(); }
  static QWidget* Shown(QDialog* d) { return Tabs(d)->currentWidget(); }
  static std::vector<std::string> Titles(QDialog* d) {
    std::vector<std::string> out;
    for (int i = 0; i < Tabs(d)->count(); ++i) out.push_back(Tabs(d)->tabText(i).toStdString());
    return out;
  }
  // Keeps the order of the list, which matters because the tests choose entries by index.
  static std::vector<std::string> Items(QComboBox* combo) {
    std::vector<std::string> out;
    for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
    return out;
  }
};

TEST_F(PrefDlgTest, TheBasicFormShowsThreePagesTheAdvancedSix) {
  std::vector<std::string> basic, advanced, caption;
  // The first step serves the basic form and the second the advanced one. Only the first records
  // the caption, so one entry is expected for two openings.
  DialogSteps steps({[&](QDialog* d) {
                       caption.push_back(d->windowTitle().toStdString());
                       basic = Titles(d);
                       d->reject();
                     },
                     [&](QDialog* d) {
                       advanced = Titles(d);
                       // SetUp left the units page active, which both forms have, so landing on
                       // the export page is the choice of the advanced form and not a remembered
                       // page.
                       EXPECT_EQ(Tabs(d)->currentIndex(), kPrefPageExport);  // the advanced form opens on an advanced page
                       d->reject();
                     }});
  EXPECT_FALSE(RunPreferences(kPrefsBasicForm));
  EXPECT_FALSE(RunPreferences(kPrefsAdvancedForm));
  EXPECT_EQ(steps.classes, (std::vector<std::string>{"CPrefDlg", "CPrefDlg"}));
  EXPECT_EQ(caption, std::vector<std::string>{"参数选项"});
  EXPECT_EQ(basic, (std::vector<std::string>{"单位", "颜色", "文本"}));
  EXPECT_EQ(advanced, (std::vector<std::string>{"单位", "颜色", "文本", "导出", "采样", "系统"}));
}

TEST_F(PrefDlgTest, TheUnitsListsHoldTheUnitsAndPrecisionsAndOkStoresTheChoice) {
  std::vector<std::string> distance, angle, precision;
  DialogSteps steps({[&](QDialog* d) {
    QWidget* page = Shown(d);
    distance = Items(FindControl<QComboBox>(page, 1110));
    angle = Items(FindControl<QComboBox>(page, 1111));
    precision = Items(FindControl<QComboBox>(page, 1115));
    // The index in the list is also the stored unit code, so the order of the entries must match
    // the unit constants.
    FindControl<QComboBox>(page, 1110)->setCurrentIndex(kUnitInches);
    // The index is stored as it is: entry 4 comes back as precisions[0] equal to 4.
    FindControl<QComboBox>(page, 1108)->setCurrentIndex(4);
    FindControl<QCheckBox>(page, kIdApplyNewPages)->click();  // this page and new pages
    FindControl<QAbstractButton>(d, kIdOk)->click();
  }});
  // The sheet reads and writes the settings of the current page, so the fixture's page stays
  // current until the checks are done.
  ScopedCurrentPage on(page());
  ASSERT_TRUE(RunPreferences(kPrefsBasicForm));
  EXPECT_EQ(distance, (std::vector<std::string>{"pixels", "厘米", "英寸"}));
  EXPECT_EQ(angle, (std::vector<std::string>{"弧度", "度", "directed degrees"}));
  EXPECT_EQ(precision, (std::vector<std::string>{"单位", "十分之一", "百分之一", "千分之一", "万分之一", "十万分之一"}));
  EXPECT_EQ(page()->prefs.distanceUnit, kUnitInches);
  EXPECT_EQ(g_prefs.document.distanceUnit, kUnitInches);
  EXPECT_EQ(page()->prefs.precisions[0], 4);
}

TEST_F(PrefDlgTest, OneApplyToBoxAlwaysStaysCheckedAndTheyGiveTheScope) {
  struct Case {
    bool current, newPages;  // what the user leaves checked
    int32_t scope;
  } cases[] = {{true, true, kApplyBoth}, {true, false, kApplyCurrentPage}, {false, true, kApplyNewPages}};
  for (const Case& c : cases) {
    // The round before ended with OK and left its own scope, so each case starts again with both
    // boxes checked.
    SetPrefsApplyScope(kApplyBoth);
    bool bothAfterUncheckingTheOnly = false;
    DialogSteps steps({[&](QDialog* d) {
      auto* current = FindControl<QCheckBox>(Shown(d), kIdApplyCurrentPage);
      auto* newPages = FindControl<QCheckBox>(Shown(d), kIdApplyNewPages);
      // Written as current and new pages, the boxes go from (on, on) to (on, off) with the first
      // click. Unchecking the one left would give none, so the second click ends at (off, on).
      newPages->click();  // only "当前画板" is left
      current->click();   // unchecking it checks the other one
      bothAfterUncheckingTheOnly = !current->isChecked() && newPages->isChecked();
      // From (off, on) the current box is set first. The case (on, off) then passes through (on,
      // on), so no case here unchecks the only box left.
      current->setChecked(c.current);
      newPages->setChecked(c.newPages);
      FindControl<QAbstractButton>(d, kIdOk)->click();
    }});
    ASSERT_TRUE(RunPreferences(kPrefsBasicForm));
    EXPECT_TRUE(bothAfterUncheckingTheOnly);
    EXPECT_EQ(GetPrefsApplyScope(), c.scope);
  }
}

// The first step drives the sheet and the second answers the message that OK brings up. The count
// of recorded texts shows when a message came and that there was just one.
TEST_F(PrefDlgTest, TheTypedMaximumLimitsTheCountsAtOnceQuietlyAndOkChecksThem) {
  std::vector<std::string> whileTyping;
  int32_t locusMaximum = 0;
  bool stayedOpen = false;
  DialogSteps steps({[&](QDialog* d) {
                       Tabs(d)->setCurrentIndex(kPrefPageSampling);
                       QWidget* page = Shown(d);
                       auto* maximum = FindControl<QLineEdit>(page, kIdMaxLocusSamples);
                       maximum->selectAll();
                       // The keys arrive one by one, so the field passes through "3" and "30"
                       // before the maximum of the locus record is read as 300.
                       QTest::keyClicks(maximum, "300");
                       locusMaximum = PreferencesPageBlock()->pages[kPrefPageSampling][kSampleRecordLocus].max;
                       maximum->selectAll();
                       QTest::keyClicks(maximum, "5");  // a first digit: no message
                       // The lambda uses the object it is handed to, which works because steps run
                       // only after that object is complete. The texts are copied here, before OK
                       // adds one.
                       whileTyping = steps.texts;
                       maximum->setText(QStringLiteral("300"));
                       // 400 is above the typed maximum of 300 and 200 is below it, so OK has one
                       // value to complain about.
                       FindControl<QLineEdit>(page, 1256)->setText(QStringLiteral("400"));
                       FindControl<QLineEdit>(page, 1257)->setText(QStringLiteral("200"));
                       // The click returns only after the message box has been answered by the
                       // second step. The line after it then tells whether the sheet is still
                       // open.
                       FindControl<QAbstractButton>(d, kIdOk)->click();
                       stayedOpen = d->isVisible();
                       d->reject();
                     },
                     Press(kIdOk)});
  EXPECT_FALSE(RunPreferences(kPrefsAdvancedForm));
  EXPECT_EQ(locusMaximum, 300);
  EXPECT_TRUE(whileTyping.empty());
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(steps.texts, std::vector<std::string>{"请输入一个在10于300之间的值"});
}

TEST_F(PrefDlgTest, TheNextOpeningShowsThePageShownLast) {
  // No page has index -1, so a second opening that never happened cannot pass for the right one.
  int reopened = -1;
  DialogSteps steps({[&](QDialog* d) {
                       // SetUp made the units page active, so finding the text page at the next
                       // opening means that this change was kept.
                       Tabs(d)->setCurrentIndex(kPrefPageText);
                       FindControl<QAbstractButton>(d, kIdOk)->click();
                     },
                     [&](QDialog* d) {
                       reopened = Tabs(d)->currentIndex();
                       d->reject();
                     }});
  ASSERT_TRUE(RunPreferences(kPrefsBasicForm));
  RunPreferences(kPrefsBasicForm);
  EXPECT_EQ(reopened, kPrefPageText);
}

// The chooser opens inside the swatch's click, so the second step runs in the middle of the first.
// The sheet's OK is pressed only after the chooser has been accepted.
TEST_F(PrefDlgTest, ASwatchOpensTheChooserAndOkKeepsTheColour) {
  const ColorRef chosen = Rgb(10, 200, 30);
  DialogSteps steps({[&](QDialog* d) {
                       Tabs(d)->setCurrentIndex(kPrefPageColour);
                       FindControl<QAbstractButton>(Shown(d), 1008)->click();  // points: record 3
                       FindControl<QAbstractButton>(d, kIdOk)->click();
                     },
                     [&](QDialog* d) {
                       // A checked cast, since the dialog here is another class than the sheet and
                       // could be something else if the swatch opened the wrong one.
                       auto* chooser = qobject_cast<QColorDialog*>(d);
                       ASSERT_NE(chooser, nullptr);
                       chooser->setCurrentColor(QColor(10, 200, 30));
                       chooser->accept();
                     }});
  ScopedCurrentPage on(page());
  ASSERT_TRUE(RunPreferences(kPrefsBasicForm));
  // The chosen colour must reach the first entry of the current page's colours, through both the
  // chooser's OK and the sheet's.
  EXPECT_EQ(page()->prefs.colours.colours[0], chosen);
}

TEST_F(PrefDlgTest, TheSymbolFontListPrefersSymbol) {
  // Another symbol font stored: "Symbol" is selected; the built-in font
  // stored under its other name keeps it, and OK asks for no restart.
  std::vector<winport::EnumeratedFont> fonts = {{"DejaVu Sans", 0, 0, 400, false, 4},
                                                {"Dingbats", 2, 0, 400, false, 4}};
  ASSERT_TRUE(winport::BuildFontTableFrom(fonts, "Sans Serif"));
  struct Case {
    const char* stored;
    const char* selected;
  } cases[] = {{"Dingbats", "Symbol"}, {"符号", "符号"}};
  for (const Case& c : cases) {
    // Writes the stored name into the fixed buffer, cut to its size and always terminated.
    std::snprintf(g_prefs.symbolFont, sizeof g_prefs.symbolFont, "%s", c.stored);
    std::string selected;
    std::vector<std::string> listed;
    DialogSteps steps({[&](QDialog* d) {
      EXPECT_EQ(Tabs(d)->currentIndex(), kPrefPageSystem);
      auto* list = FindControl<QComboBox>(Shown(d), kIdSymbolFont);
      selected = list->currentText().toStdString();
      listed = Items(list);
      FindControl<QAbstractButton>(d, kIdOk)->click();
    }});
    RunPreferences(kPrefsSystemForm);
    EXPECT_EQ(selected, c.selected) << c.stored;
    // The stored font is still on offer in the list; it is just not the one selected.
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Dingbats"), listed.end());
    EXPECT_EQ(std::string(g_prefs.symbolFont), c.selected);
    // A changed font asks for a restart (alert 138, a message box here); the same font does not.
    EXPECT_EQ(steps.classes.size(), std::string(c.stored) == c.selected ? 1u : 2u) << c.stored;
  }
  // The table is global and the fixture does not free it, so it is released here before another
  // test can see it.
  winport::FreeFontTable();
}

TEST_F(PrefDlgTest, TheColourMenuIsEditedOnACopyThatOkInstalls) {
  for (bool ok : {false, true}) {
    // The colour in effect is that of the custom table if there is one and otherwise the chooser's
    // own. It is looked up again after the run, because OK may have installed a table.
    const ColorRef before = GetCustomColorTable() ? GetCustomColorTable()->colours[0] : ChooserCustomColors()[0];
    const ColorRef chooserBefore = ChooserCustomColors()[0];
    // The two rounds want different colours, so a colour left by one cannot satisfy the other.
    const QColor wanted = ok ? QColor(1, 2, 3) : QColor(4, 5, 6);
    DialogSteps steps({[&](QDialog* d) {
                         FindControl<QAbstractButton>(Shown(d), kIdEditColourMenu)->click();
                         if (ok) {
                           FindControl<QAbstractButton>(d, kIdOk)->click();
                         } else {
                           d->reject();
                         }
                       },
                       [&](QDialog* d) {
                         // Qt keeps the custom colours for the whole process, so this changes them
                         // even though the sheet may still be cancelled. That is why the chooser's
                         // own colour is checked after the cancelled round.
                         QColorDialog::setCustomColor(0, wanted);
                         d->accept();
                       }});
    RunPreferences(kPrefsSystemForm);
    const ColorRef after = GetCustomColorTable() ? GetCustomColorTable()->colours[0] : ChooserCustomColors()[0];
    EXPECT_EQ(after, ok ? Rgb(1, 2, 3) : before) << ok;
    if (!ok) EXPECT_EQ(ChooserCustomColors()[0], chooserBefore) << "a cancelled edit leaves the chooser's colours";
  }
}

TEST_F(PrefDlgTest, ResetShowsTheFactorySettingsAtOnce) {
  // A speed set by hand, so that Reset has something to change and the two texts can differ.
  g_prefs.motionSpeed = 1.2;
  std::string before, after;
  DialogSteps steps({[&](QDialog* d) {
    auto* speed = FindControl<QLineEdit>(Shown(d), 1252);
    before = speed->text().toStdString();
    FindControl<QAbstractButton>(Shown(d), kIdResetAll)->click();
    // Read right after the click and before the sheet closes, since Reset must show in the field
    // without an OK.
    after = speed->text().toStdString();
    d->reject();
  }});
  RunPreferences(kPrefsSystemForm);
  EXPECT_NE(before, after);
  PrefsRecord factory;
  SetPrefsDefaults(&factory);
  EXPECT_EQ(g_prefs.motionSpeed, 1.2) << "Cancel after Reset keeps the preferences";
  const double shown = std::stod(after);
  // The field shows the speed in the page's distance unit, so it is turned back before comparing.
  // A speed of 1.2 would be shown as 1.2 * 187.5 = 225 divided by the pixels per unit, and this
  // line undoes that. The tolerance allows for the rounding of the text.
  EXPECT_NEAR(shown * g_prefs.pixelsPerUnit[page()->prefs.distanceUnit] / 187.5, factory.motionSpeed, 1e-3);
}

}  // namespace
