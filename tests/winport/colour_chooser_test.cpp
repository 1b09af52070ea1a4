// The colour chooser on the platform's colour dialog: its texts, its custom
// colours, OK and Cancel, and the Help button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "winport/color_chooser.h"

namespace {

// Runs fn on the chooser once it is open.
template <class Fn>
void WhenOpen(Fn fn) {
  // The timer fires once an event loop runs, which happens inside the modal chooser. WhenOpen must
  // therefore be called before ChooseColorDialog, which blocks until fn closes the dialog.
  QTimer::singleShot(0, [fn] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    fn(dialog);
  });
}

int g_helpTopic = 0;

TEST(ColourChooser, OkTakesTheColourAndKeepsTheCustomColours) {
  // Set before the dialog opens, to show that the stored custom colours are loaded into it; slot 5
  // below checks the way back after OK.
  ChooserCustomColors()[3] = Rgb(1, 2, 3);
  ColorRef colour = Rgb(10, 20, 30);
  WhenOpen([](QColorDialog* d) {
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("颜色选区器"));
    EXPECT_EQ(d->currentColor(), QColor(10, 20, 30));
    bool label = false, add = false;
    // Searches by text because the dialog's child widgets have no fixed order to rely on.
    for (QLabel* l : d->findChildren<QLabel*>()) label |= l->text() == QString::fromUtf8("菜单颜色(&M):");
    for (QPushButton* b : d->findChildren<QPushButton*>()) add |= b->text() == QString::fromUtf8("把颜色添加到菜单(&A)");
    EXPECT_TRUE(label);
    EXPECT_TRUE(add);
    EXPECT_EQ(QColorDialog::customColor(3), QColor(1, 2, 3));
    QColorDialog::setCustomColor(5, QColor(9, 8, 7));  // the user edits a custom colour
    d->setCurrentColor(QColor(200, 100, 50));
    d->accept();
  });
  EXPECT_TRUE(winport::ChooseColorDialog(&colour));
  EXPECT_EQ(colour, Rgb(200, 100, 50));
  EXPECT_EQ(ChooserCustomColors()[5], Rgb(9, 8, 7));
}

TEST(ColourChooser, CancelLeavesTheColourAndHelpOpensItsTopic) {
  winport::SetHelpTopicHandler([](int32_t topic) { g_helpTopic = topic; });
  ColorRef colour = Rgb(10, 20, 30);
  WhenOpen([](QColorDialog* d) {
    // Found by its object name. Clicking it leaves the dialog open, so the colour can still be
    // changed and rejected afterwards.
    QPushButton* help = d->findChild<QPushButton*>(QStringLiteral("help"));
    ASSERT_NE(help, nullptr);
    help->click();
    // Picks another colour before rejecting, so that the unchanged value below shows Cancel
    // discarding a real choice.
    d->setCurrentColor(QColor(1, 1, 1));
    d->reject();
  });
  EXPECT_FALSE(winport::ChooseColorDialog(&colour));
  EXPECT_EQ(colour, Rgb(10, 20, 30));
  EXPECT_EQ(g_helpTopic, 47);
  EXPECT_FALSE(winport::ColorChooserHook(1));
  winport::SetHelpTopicHandler(nullptr);
}

}  // namespace
