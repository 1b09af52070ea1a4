// The text style dialog over a working style: the lists filled from it (the
// style's own size in its place, no font for an unset one), the three-state
// boxes' clicks, digits-only size typing, sizes refused on OK (never
// converted out of range), the colour menu, and what OK leaves unset.
#include "shell/dialogs/text_style_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "core/base/text_style.h"
#include "core/services/colour_values.h"
#include "core/services/field_record.h"
#include "core/services/font_table.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "tests/shell/dialogs/dialog_steps.h"
#include "tests/shell/shell_fixture.h"
#include "winport/menu_builder_qt.h"
#include "winport/resource_strings.h"

namespace {

// Runs the dialog over a TextStyle owned by the test and looks at that style after OK, where 0 in
// a field means that it is unset. Run builds the field block, queues the step for the dialog and
// then the steps for the dialogs opened on top of it, and blocks until the dialog ends. The steps
// are used up in that order, and the texts of the dialogs met stay in steps_ for the test to
// compare.
class TextStyleDlgTest : public ShellFixture {
 protected:
  /* Runs the dialog over the style with the step (then the steps of the dialogs it opens); answers its end code. */
  int Run(TextStyle* style, DialogSteps::Step step, std::vector<DialogSteps::Step> then = {}) {
    // The first field points at the caller's style, so what OK writes can be read there directly.
    // The second stays zeroed apart from its type.
    FieldRecord fields[2] = {};
    fields[0].type = kFieldCustom;
    fields[0].value.pointer = style;
    fields[1].type = kFieldCustom;
    CTextStyleDlg dialog(fields);
    // Queued before RunModal, which does not return until these steps have closed the dialog.
    steps_.Add(std::move(step));
    for (DialogSteps::Step& s : then) steps_.Add(std::move(s));
    return RunModal(&dialog);
  }
  static CTextStyleDlg* Dlg(QDialog* d) { return qobject_cast<CTextStyleDlg*>(d); }
  static QCheckBox* Box(QDialog* d, int32_t id) { return FindControl<QCheckBox>(d, id); }
  static QStringList Items(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }
  static void SetSize(QDialog* d, const char* text) {
    QLineEdit* edit = Dlg(d)->SizeBox()->lineEdit();
    // Selecting all makes the first key replace the old size. Keys are used because setText would
    // put in any text without asking the edit's input check.
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(text));
  }
  static void Ok(QDialog* d) { FindControl<QPushButton>(d, kIdOk)->click(); }

  DialogSteps steps_;
};

TEST_F(TextStyleDlgTest, TheStylesOwnSizeIsListedInItsPlaceAndAnUnsetFontSelectsNone) {
  TextStyle style{};
  // 11 is not one of the usual sizes and has to appear between 10 and 12 rather than at the end.
  style.size = 11;
  QStringList sizes;
  QString shown;
  // Starts at 0, a valid index, so the -1 expected below must come from the list.
  int font = 0;
  const int end = Run(&style, [&](QDialog* d) {
    sizes = Items(Dlg(d)->SizeBox());
    shown = Dlg(d)->SizeBox()->currentText();
    font = Dlg(d)->FontList()->currentIndex();
    Ok(d);
  });
  EXPECT_EQ(end, kEndOk);
  EXPECT_EQ(sizes, (QStringList{"9", "10", "11", "12", "14", "16", "18", "24", "36", "48"}));
  EXPECT_EQ(shown, "11");
  EXPECT_EQ(font, -1);
  EXPECT_EQ(style.font, 0) << "OK leaves an unset font unset";
  EXPECT_EQ(style.size, 11);
}

TEST_F(TextStyleDlgTest, AClickTogglesASetBoxAndCyclesAnUndecidedOne) {
  // field (the style's), shown state -> the state a click gives (0 undecided, 1 off, 2 on)
  const struct { int32_t field, shown, next; } cases[] = {
      {kStylePlain, kStylePlain, kStyleOn}, {kStylePlain, kStyleOn, kStylePlain}, {kStyleOn, kStyleOn, kStylePlain},
      {0, kStylePlain, kStyleOn},           {0, kStyleOn, 0},                     {0, 0, kStylePlain},
  };
  for (const auto& c : cases) EXPECT_EQ(NextStyleBoxState(c.field, c.shown), c.next) << c.field << " " << c.shown;

  // In the dialog: mixed bold starts undecided; the first click decides it (the sample stores the
  // value), so later clicks only toggle. Italic, never touched, stays unset on OK.
  TextStyle style{};
  style.underline = kStyleOn;
  std::vector<Qt::CheckState> bold;
  const int end = Run(&style, [&](QDialog* d) {
    QCheckBox* b = Box(d, kStyleBoldBox);
    bold.push_back(b->checkState());
    for (int i = 0; i < 3; ++i) {
      QTest::mouseClick(b, Qt::LeftButton);
      // After the first click this stores 1 in the style, so the field counts as set and the
      // clicks give 2 and then 1. Without it the field would stay 0 and the third click would lead
      // back to undecided.
      Dlg(d)->ReadBackSilently();  // as the sample's drawing does
      bold.push_back(b->checkState());
    }
    QTest::mouseClick(Box(d, kStyleUnderlineBox), Qt::LeftButton);
    Ok(d);
  });
  EXPECT_EQ(end, kEndOk);
  EXPECT_EQ(bold, (std::vector<Qt::CheckState>{Qt::PartiallyChecked, Qt::Unchecked, Qt::Checked, Qt::Unchecked}));
  EXPECT_EQ(style.bold, kStylePlain);
  // The italic box was left undecided, and OK must not turn that into plain.
  EXPECT_EQ(style.italic, 0);
  EXPECT_EQ(style.underline, kStylePlain);
}

TEST_F(TextStyleDlgTest, OnlyDigitsCanBeTypedAndAnEmptySizeStaysUnset) {
  TextStyle style{};
  QString typed, pasted;
  const int end = Run(&style, [&](QDialog* d) {
    SetSize(d, "12a");
    typed = Dlg(d)->SizeBox()->currentText();
    // Pasting does not come in key by key, so it is tried separately. The letter is dropped and
    // the 5 stays; the paste is not refused as a whole.
    QApplication::clipboard()->setText("5e");
    QLineEdit* edit = Dlg(d)->SizeBox()->lineEdit();
    edit->selectAll();
    edit->paste();
    pasted = Dlg(d)->SizeBox()->currentText();
    // An empty size is a valid answer that leaves the size at 0, unlike a typed 0, which is
    // refused.
    edit->clear();
    Ok(d);
  });
  EXPECT_EQ(end, kEndOk);
  EXPECT_EQ(typed, "12");
  EXPECT_EQ(pasted, "5");
  EXPECT_EQ(style.size, 0);
}

TEST_F(TextStyleDlgTest, ASizeOutsideTheTextRangeIsRefusedAndTheDialogStaysOpen) {
  TextStyle style{};
  style.size = 14;
  std::vector<int16_t> sizesAfterRefusals;
  bool stayedOpen = false;
  const int end = Run(&style, [&](QDialog* d) {
    // The first is too large even for 32 bits, so it has to be refused before it is narrowed to
    // the style's 16-bit size. The second is the value for an unset size and may not be typed as
    // one.
    for (const char* refused : {"99999999999", "0"}) {
      SetSize(d, refused);
      // The refusal opens a message inside this call. One of the two Press steps closes it, so the
      // style is read after the message is gone.
      Ok(d);
      sizesAfterRefusals.push_back(style.size);
    }
    QWidget* focus = d->focusWidget();
    // An editable combo box may hold the focus itself or through its inner edit, so both count as
    // the size box.
    stayedOpen = d->isVisible() && focus && (focus == Dlg(d)->SizeBox() || Dlg(d)->SizeBox()->isAncestorOf(focus));
    SetSize(d, "1638");
    Ok(d);
  }, {Press(kIdOk), Press(kIdOk)});  // the two refusals' messages
  EXPECT_EQ(end, kEndOk);
  ASSERT_EQ(steps_.texts.size(), 2u);
  const std::string message = winport::ResourceString(winport::kStringSizeOutOfRange);
  EXPECT_EQ(steps_.texts[0], message);
  EXPECT_EQ(steps_.texts[1], message);
  EXPECT_EQ(sizesAfterRefusals, (std::vector<int16_t>{14, 14})) << "a refused size changes nothing";
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(style.size, 1638);
}

TEST_F(TextStyleDlgTest, TheColourMenusChoiceIsLaidOverTheStyleAlone) {
  TextStyle style{};
  style.bold = kStyleOn;
  // The entry is found by its id and not by its place in the menu. Offset 2 from the first colour
  // id goes with ChooserCustomColors()[2], as both count from 0. A null answer would mean that
  // nothing was chosen.
  PopupDriver previous = SetPopupDriver([](QMenu* menu) -> QAction* {
    for (QAction* a : menu->actions()) {
      if (a->data().toInt() == winport::kColourItemFirstId + 2) return a;
    }
    return nullptr;
  });
  const int end = Run(&style, [&](QDialog* d) {
    Dlg(d)->RunColorMenu();
    Ok(d);
  });
  // The driver is global to the process, so the earlier one is put back before the checks.
  SetPopupDriver(previous);
  EXPECT_EQ(end, kEndOk);
  // Starts as no colour, so a style that was given none cannot match by accident.
  ColorRef colour = kNoColour;
  TripleToColor(&style, &colour);
  EXPECT_EQ(colour, ChooserCustomColors()[2]);
  // The other fields must come through as they were: bold still on, size still unset.
  EXPECT_EQ(style.bold, kStyleOn);
  EXPECT_EQ(style.size, 0);
}

TEST_F(TextStyleDlgTest, TheSwatchOpensTheChooserOnTheStylesColour) {
  TextStyle style{};
  ColorToTriple(Rgb(10, 20, 30), &style);
  QColor opened;
  const int end = Run(&style, [&](QDialog* d) {
    // The colour chooser opens and runs within this click. The second step works it, and OK is
    // pressed in the style dialog after the chooser has closed.
    QTest::mouseClick(FindControl<QPushButton>(d, kStyleSwatch), Qt::LeftButton);
    Ok(d);
  }, {[&](QDialog* chooser) {
    auto* colours = qobject_cast<QColorDialog*>(chooser);
    ASSERT_NE(colours, nullptr);
    // Read before the new colour is set, since this is what shows that the chooser opened on the
    // style's own 10, 20, 30.
    opened = colours->currentColor();
    colours->setCurrentColor(QColor(1, 2, 3));
    colours->accept();
  }});
  EXPECT_EQ(end, kEndOk);
  EXPECT_EQ(opened, QColor(10, 20, 30));
  ColorRef colour = kNoColour;
  TripleToColor(&style, &colour);
  EXPECT_EQ(colour, Rgb(1, 2, 3));
}

}  // namespace
