// The text palette on the shown main frame: the size field read, shown and
// applied by each of its paths (the list's close-up with and without Shift,
// leaving the field), its typing rules and messages; the font field by
// item and by a typed name; the palette following the selection; the colour
// menu; the user hiding the bar.
#include "shell/bars/text_palette_bar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include "core/base/text_style.h"
#include "core/services/colour_values.h"
#include "core/services/font_table.h"
#include "core/services/ui_menus.h"
#include "platform/control_ids_qt.h"
#include "platform/input_state.h"
#include "platform/modal_qt.h"
#include "shell/controls/font_size_field.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "tests/shell/shell_fixture.h"
#include "winport/color_model.h"
#include "winport/engine_entries.h"
#include "winport/shell_services.h"
#include "winport/font_table.h"
#include "winport/menu_builder_qt.h"

namespace {

struct Applied {
  TextStyle style;
  int32_t keepDefaults;
};
std::vector<Applied> g_applied;
TextStyle g_current{};
bool g_haveCurrent = true;

class TextPaletteTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    g_applied.clear();
    g_current = {};
    g_current.size = 12;
    g_haveCurrent = true;
    InstalledEngineEntries().ApplyTextStyle = [](const TextStyle* s, int32_t keep) { g_applied.push_back({*s, keep}); };
    InstalledEngineEntries().GetCurrentTextStyle = [](TextStyle* s) {
      *s = g_current;
      return g_haveCurrent;
    };
    const std::vector<winport::EnumeratedFont> fonts = {
        {"Gamma", 0, 0x22, 400, false, 4}, {"Alpha", 0, 0x22, 400, false, 4}, {"Beta", 0, 0x12, 400, false, 1}};
    ASSERT_TRUE(winport::BuildFontTableFrom(fonts, "Alpha"));
    palette()->FillFontList();
    palette()->show();
    palette()->UpdateFromSelection(true);
    g_applied.clear();
  }
  void TearDown() override {
    winport::FreeFontTable();
    ShellFixture::TearDown();
  }
  CTextPaletteBar* palette() { return frame()->TextPalette(); }
  CFontSizeCombo* sizes() { return palette()->SizeCombo(); }
  CFontNameCombo* fonts() { return palette()->FontCombo(); }
  /* Message boxes are answered, their texts kept in messages. */
  void AnswerMessages() {
    messages.clear();
    SetModalDriver([this](QDialog* d) {
      if (auto* box = qobject_cast<QMessageBox*>(d)) messages.push_back(box->text().toStdString());
      d->accept();
    });
  }
  std::vector<std::string> messages;
  void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
};

TEST_F(TextPaletteTest, TheControlsTakeTheirPlacesAmongTheButtons) {
  const QList<QAction*> list = palette()->actions();
  ASSERT_EQ(list.size(), 11);
  EXPECT_EQ(palette()->widgetForAction(list[0]), fonts());
  EXPECT_EQ(palette()->widgetForAction(list[2]), sizes());
  EXPECT_EQ(palette()->widgetForAction(list[7]), palette()->ColorButton());
  EXPECT_EQ(palette()->widgetForAction(list[8]), palette()->Swatch());
  EXPECT_EQ(list[4]->data().toInt(), 32882);  // Bold, Italic, Underline between them
  EXPECT_EQ(list[10]->data().toInt(), 33910);
  EXPECT_EQ(fonts()->height(), sizes()->height());
  EXPECT_EQ(ControlId(sizes()), kPaletteSizeCombo);
}

// Leaving the field always keeps the preference defaults.
TEST_F(TextPaletteTest, LeavingTheSizeFieldAppliesWholePointsOrShowsItsMessage) {
  // text    applied size (0: nothing)  message
  const struct {
    const char* text;
    int16_t size;
    const char* message;
  } cases[] = {
      {"10", 10, nullptr},
      {"10.5", 10, nullptr},  // pasted: the half point is dropped
      {"1638", 1638, nullptr},
      {"0", 0, "数字必须在1到1638之间。"},
      {"9999", 0, "数字必须在1到1638之间。"},
      {"12 x", 0, "这不是一个有效的数字。"},
      {"", 0, nullptr},
  };
  for (const auto& c : cases) {
    AnswerMessages();
    g_applied.clear();
    frame()->activateWindow();  // back from the last message box
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    sizes()->setFocus();
    sizes()->lineEdit()->setText(QString::fromUtf8(c.text));  // as pasted: no typing rule applies
    frame()->ActiveView()->setFocus();
    Settle();
    if (c.size) {
      ASSERT_EQ(g_applied.size(), 1u) << c.text;
      EXPECT_EQ(g_applied[0].style.size, c.size) << c.text;
      EXPECT_EQ(g_applied[0].keepDefaults, 1) << c.text;
      TextStyle onlySize{};
      onlySize.size = c.size;
      EXPECT_TRUE(TextStylesEqual(g_applied[0].style, onlySize));
    } else {
      EXPECT_TRUE(g_applied.empty()) << c.text;
    }
    EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.text;
  }
}

TEST_F(TextPaletteTest, OnlyDigitsCanBeTypedAndBackspaceStillEdits) {
  sizes()->setFocus();
  sizes()->clearEditText();
  QTest::keyClicks(sizes(), QStringLiteral("1a.2x"));
  EXPECT_EQ(sizes()->currentText(), QStringLiteral("12"));
  QTest::keyClick(sizes(), Qt::Key_Backspace);
  EXPECT_EQ(sizes()->currentText(), QStringLiteral("1"));
  QTest::keyClicks(sizes(), QStringLiteral("2345"));
  EXPECT_EQ(sizes()->currentText(), QStringLiteral("1234"));  // four characters at most
  QTest::keyClick(sizes(), Qt::Key_Home);
  QTest::keyClick(sizes(), Qt::Key_Delete);
  EXPECT_EQ(sizes()->currentText(), QStringLiteral("234"));
}

TEST_F(TextPaletteTest, EnterLeavesTheFieldWhichAppliesTheSizeKeepingTheDefaults) {
  sizes()->setFocus();
  sizes()->clearEditText();
  QTest::keyClicks(sizes(), QStringLiteral("14"));
  QTest::keyClick(sizes(), Qt::Key_Return);
  Settle();
  EXPECT_FALSE(sizes()->hasFocus());
  EXPECT_TRUE(frame()->ActiveView()->hasFocus());  // the main window hands the focus to its document
  ASSERT_EQ(g_applied.size(), 1u);
  EXPECT_EQ(g_applied[0].style.size, 14);
  EXPECT_EQ(g_applied[0].keepDefaults, 1);
  EXPECT_EQ(sizes()->count(), 0);  // nothing inserted into the list
}

TEST_F(TextPaletteTest, EscapePutsTheLastShownSizeBack) {
  sizes()->setFocus();
  sizes()->clearEditText();
  QTest::keyClicks(sizes(), QStringLiteral("30"));
  QTest::keyClick(sizes(), Qt::Key_Escape);
  Settle();
  EXPECT_EQ(sizes()->currentText(), QStringLiteral("12"));
  ASSERT_EQ(g_applied.size(), 1u);  // leaving applies what the field shows again
  EXPECT_EQ(g_applied[0].style.size, 12);
}

TEST_F(TextPaletteTest, ChoosingFromTheListAppliesWithShiftDecidingTheDefaults) {
  for (bool shift : {false, true}) {
    g_applied.clear();
    OverrideKeysDown(shift ? uint32_t{kKeyShift} : 0u);
    sizes()->setFocus();
    sizes()->showPopup();
    ASSERT_EQ(sizes()->count(), 9) << "the list is filled as it opens";
    sizes()->view()->setCurrentIndex(sizes()->model()->index(sizes()->findText(QStringLiteral("14")), 0));
    QTest::keyClick(sizes()->view(), Qt::Key_Return);
    Settle();
    ASSERT_FALSE(g_applied.empty()) << shift;
    EXPECT_EQ(g_applied[0].style.size, 14) << shift;
    EXPECT_EQ(g_applied[0].keepDefaults, shift ? 1 : 0);
    ClearInputOverrides();
  }
}

TEST_F(TextPaletteTest, OpeningTheListAfterAnInvalidEntryFallsBackToTheLastSize) {
  AnswerMessages();
  sizes()->lineEdit()->setText(QStringLiteral("12 x"));
  palette()->FillSizeList();
  EXPECT_EQ(messages, std::vector<std::string>{"这不是一个有效的数字。"});
  EXPECT_EQ(sizes()->currentText(), QStringLiteral("12"));
  EXPECT_EQ(sizes()->currentIndex(), sizes()->findText(QStringLiteral("12")));  // the list item
  sizes()->lineEdit()->setText(QStringLiteral("10.5"));
  palette()->FillSizeList();
  EXPECT_EQ(sizes()->currentText(), QStringLiteral("10.5"));  // a valid half point stays as typed
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(TextPaletteTest, AFontIsAppliedByItsItemOrTheDefaultSlotForANameNotListed) {
  const int beta = fonts()->findText(QStringLiteral("Beta"));
  ASSERT_GE(beta, 0);
  EXPECT_EQ(beta + 1, winport::FindFontByName("Beta"));  // item k is entry k + 1
  fonts()->setCurrentIndex(beta);
  palette()->ApplyFontName(0);
  fonts()->setEditText(QStringLiteral("Nowhere Sans"));
  palette()->ApplyFontName(1);
  fonts()->setEditText(QString());
  palette()->ApplyFontName(0);  // empty: nothing
  ASSERT_EQ(g_applied.size(), 2u);
  EXPECT_EQ(g_applied[0].style.font, beta + 2);
  EXPECT_EQ(g_applied[0].keepDefaults, 0);
  EXPECT_EQ(g_applied[1].style.font, 1);
  EXPECT_EQ(g_applied[1].keepDefaults, 1);
  EXPECT_EQ(fonts()->currentText(), QString());
  // A name typed exactly as listed picks its item.
  fonts()->setEditText(QStringLiteral("Gamma"));
  palette()->ApplyFontName(0);
  EXPECT_EQ(fonts()->currentIndex(), fonts()->findText(QStringLiteral("Gamma")));
  EXPECT_EQ(g_applied.back().style.font, winport::FindFontByName("Gamma") + 1);
}

TEST_F(TextPaletteTest, TheFontItemsMarkTheScalableFonts) {
  const FontComboItem* beta = fonts()->ItemAt(fonts()->findText(QStringLiteral("Beta")));
  const FontComboItem* gamma = fonts()->ItemAt(fonts()->findText(QStringLiteral("Gamma")));
  ASSERT_NE(beta, nullptr);
  ASSERT_NE(gamma, nullptr);
  EXPECT_EQ(beta->flags, 0u);
  EXPECT_EQ(gamma->flags, kFontItemTrueType);
  EXPECT_EQ(gamma->pitchAndFamily, 0x22);
  EXPECT_EQ(fonts()->count(), g_fontTable.count - 1);
}

TEST_F(TextPaletteTest, ThePaletteFollowsTheSelectionsStyle) {
  g_current = {};
  g_current.font = static_cast<int16_t>(winport::FindFontByName("Gamma") + 1);
  g_current.size = 11;
  palette()->UpdateFromSelection(true);
  EXPECT_EQ(fonts()->currentText(), QStringLiteral("Gamma"));
  EXPECT_EQ(sizes()->currentText(), QStringLiteral("11"));
  EXPECT_TRUE(sizes()->isEnabled());
  EXPECT_TRUE(palette()->Swatch()->isEnabled());
  // Font number 1 is the default font's own entry; mixed sizes leave the field empty.
  g_current.font = 1;
  g_current.size = 0;
  palette()->UpdateFromSelection(true);
  EXPECT_EQ(fonts()->currentText(), QStringLiteral("Alpha"));
  EXPECT_EQ(sizes()->currentText(), QString());
  // Nothing to style: all greyed and cleared.
  palette()->UpdateFromSelection(false);
  EXPECT_FALSE(fonts()->isEnabled());
  EXPECT_FALSE(sizes()->isEnabled());
  EXPECT_FALSE(palette()->ColorButton()->isEnabled());
  EXPECT_FALSE(palette()->Swatch()->isEnabled());
  EXPECT_EQ(fonts()->currentIndex(), -1);
  EXPECT_FALSE(palette()->PaletteEnabled());
  // The menu model's size-box entry drives it.
  winport::SetTextSizeBoxState(1);
  EXPECT_TRUE(palette()->PaletteEnabled());
}

TEST_F(TextPaletteTest, TheColourMenuMarksTheStylesColourAndAppliesTheChoice) {
  ColorToTriple(Rgb(0, 128, 0), &g_current);
  QMenu* shown = nullptr;
  ColorRef markedWhileOpen = kNoColour;
  bool marked = false;
  SetPopupDriver([&](QMenu* menu) {
    shown = menu;
    marked = winport::ColorMenuMark(&markedWhileOpen);
    for (QAction* a : menu->actions()) {
      if (a->data().toInt() == winport::kColourItemFirstId + 2) return a;
    }
    return static_cast<QAction*>(nullptr);
  });
  winport::SetColorMenuMark(nullptr);
  OverrideKeysDown(kKeyShift);
  palette()->RunColorMenu();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(marked);
  EXPECT_EQ(markedWhileOpen, Rgb(0, 128, 0));
  ColorRef after = kNoColour;
  EXPECT_FALSE(winport::ColorMenuMark(&after));  // the mark is put back as it was
  ASSERT_EQ(g_applied.size(), 1u);
  TextStyle only{};
  ColorToTriple(ChooserCustomColors()[2], &only);
  EXPECT_TRUE(TextStylesEqual(g_applied[0].style, only));
  EXPECT_EQ(g_applied[0].keepDefaults, 1);
  // A style without colour marks nothing; a disabled palette shows no menu.
  g_current = {};
  shown = nullptr;
  SetPopupDriver([&](QMenu* menu) {
    shown = menu;
    marked = winport::ColorMenuMark(&markedWhileOpen);
    return static_cast<QAction*>(nullptr);
  });
  palette()->RunColorMenu();
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(marked);
  palette()->UpdateFromSelection(false);
  shown = nullptr;
  palette()->RunColorMenu();
  EXPECT_EQ(shown, nullptr);
}

TEST_F(TextPaletteTest, TheSwatchOpensTheChooserOnTheStylesColour) {
  ColorToTriple(Rgb(10, 20, 30), &g_current);
  QColor opened;
  SetModalDriver([&](QDialog* d) {
    auto* chooser = qobject_cast<QColorDialog*>(d);
    ASSERT_NE(chooser, nullptr);
    opened = chooser->currentColor();
    chooser->setCurrentColor(QColor(1, 2, 3));
    chooser->accept();
  });
  QTest::mouseClick(palette()->Swatch(), Qt::LeftButton);
  EXPECT_EQ(opened, QColor(10, 20, 30));
  ASSERT_EQ(g_applied.size(), 1u);
  ColorRef applied = kNoColour;
  TripleToColor(&g_applied[0].style, &applied);
  EXPECT_EQ(applied, Rgb(1, 2, 3));
}

TEST_F(TextPaletteTest, TheUserHidingTheBarTellsTheEngineWhichLeavesTheWindowAlone) {
  ASSERT_TRUE(IsTextPaletteVisible());
  frame()->OnCommand(kCmdSymbolicNotation);  // the notation bar shown, and wanted
  ShowNotationBar(0);                        // a text edit ends
  ShowNotationBar(1);                        // the next begins: wanted, it comes back
  EXPECT_TRUE(frame()->NotationBar()->isVisible());
  ShowNotationBar(0);
  palette()->hide();  // as the bar's own close does
  EXPECT_FALSE(IsTextPaletteVisible());
  EXPECT_FALSE(CTextPaletteBar::PaletteGuard());
  // The engine heard of it: the palette no longer wanted, the notation bar stays away.
  ShowNotationBar(1);
  EXPECT_FALSE(frame()->NotationBar()->isVisible());
}

}  // namespace
