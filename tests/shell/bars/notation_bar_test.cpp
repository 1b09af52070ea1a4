// The notation bar on the shown main frame: the Symbol button opens the
// symbol pop-up on the press, and the bar keeps a place the user gave it.
#include "shell/bars/notation_bar.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "core/model/sketch.h"
#include "core/services/ui_menus.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/frames/main_frame.h"
#include "tests/shell/shell_fixture.h"

namespace {

class NotationBarTest : public ShellFixture {
 protected:
  CNotationBar* bar() { return frame()->NotationBar(); }
  QToolButton* SymbolButton() {
    QAction* symbol = FindControl<QAction>(bar(), kNotationSymbolCommand);
    return symbol ? qobject_cast<QToolButton*>(bar()->widgetForAction(symbol)) : nullptr;
  }
};

TEST_F(NotationBarTest, TheSymbolPopupOpensOnThePressNotTheRelease) {
  frame()->OnCommand(kCmdSymbolicNotation);
  ASSERT_TRUE(bar()->isVisible());
  int editorStandIn = 0;
  page()->activeEditor = reinterpret_cast<MarkupEditor*>(&editorStandIn);
  frame()->UpdateNotationCommands();
  QToolButton* button = SymbolButton();
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  int popups = 0;
  SetModalDriver([&](QDialog* popup) {
    ++popups;
    QToolButton* cell = FindControl<QToolButton>(popup, kFirstSymbolItem + 94);
    ASSERT_NE(cell, nullptr);
    cell->click();
  });
  QTest::mousePress(button, Qt::LeftButton);
  EXPECT_EQ(popups, 1);  // before any release
  EXPECT_EQ(Take(), (std::vector<EntryCall>{{"EditorKey", 94 | 0x800, 0, 0}}));
  QTest::mouseRelease(button, Qt::LeftButton);
  EXPECT_EQ(popups, 1);  // the release adds no second pop-up
  EXPECT_TRUE(Take().empty());
  page()->activeEditor = nullptr;
}

TEST_F(NotationBarTest, ABarTheUserMovedIsLeftWhereItIsWhenShownAgain) {
  ShowTextPalette(1);
  EXPECT_FALSE(bar()->MovedByUser());
  frame()->OnCommand(kCmdSymbolicNotation);  // placed beside the palette
  EXPECT_EQ(frame()->toolBarArea(bar()), frame()->toolBarArea(frame()->TextPalette()));
  EXPECT_FALSE(bar()->MovedByUser()) << "the frame's own placement is not the user's";
  frame()->OnCommand(kCmdSymbolicNotation);
  // The user drags the bar by its handle to the left edge.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), bar()->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar(), &press);
  frame()->addToolBar(Qt::LeftToolBarArea, bar());
  bar()->show();
  bar()->move(bar()->pos() + QPoint(0, 30));
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), bar()->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(bar(), &release);
  EXPECT_TRUE(bar()->MovedByUser());
  bar()->hide();
  frame()->OnCommand(kCmdSymbolicNotation);
  EXPECT_TRUE(bar()->isVisible());
  EXPECT_EQ(frame()->toolBarArea(bar()), Qt::LeftToolBarArea);
  EXPECT_TRUE(bar()->MovedByUser());
  // A move of the frame's layout alone is no move of the user's.
  bar()->SetMovedByUser(false);
  bar()->move(bar()->pos() + QPoint(0, 5));
  EXPECT_FALSE(bar()->MovedByUser());
}

}  // namespace
