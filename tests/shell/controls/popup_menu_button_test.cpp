// The pop-up menu button: its menu and the commands of its entries, the
// command of a button without items, the mnemonic, the pop-up-open flag,
// and the drop arrow's place.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <vector>

#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/control_host.h"
#include "shell/controls/popup_button_face.h"
#include "shell/controls/popup_menu_button.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Each test gets a button with control id 3015 and a list of the commands it has sent, in order.
// The V marked in its text is what the mnemonic test relies on.
class PopupMenuButtonTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    SetControlId(&button, 3015);
    button.setText(QStringLiteral("&V speed"));
    QObject::connect(&button, &CPopupMenuButton::commandIssued, [this](int32_t id) { issued.push_back(id); });
  }
  CPopupMenuButton button;
  std::vector<int32_t> issued;
};

TEST_F(PopupMenuButtonTest, EntryKIsTheFirstCommandPlusKWithSeparatorsCounted) {
  button.Items() = {"a", "-", "b"};
  button.SetFirstCommand(1000);
  // These are filled while the menu is open, since its entries and the open flag can only be seen
  // from inside the driver. The list is cleared at each opening, so the last menu is the one
  // compared.
  std::vector<std::string> shown;
  bool openFlag = false;
  for (const char* choice : {"a", "b"}) {
    SetPopupDriver([&](QMenu* menu) -> QAction* {
      openFlag = PopupOpen();
      shown.clear();
      QAction* chosen = nullptr;
      for (QAction* a : menu->actions()) {
        shown.push_back(a->isSeparator() ? "-" : a->text().toStdString() + (a->isEnabled() ? "" : " (greyed)"));
        if (a->text() == QLatin1String(choice)) chosen = a;
      }
      return chosen;
    });
    QTest::mouseClick(&button, Qt::LeftButton);
  }
  // The separator takes up number 1, so "b", at index 2, sends 1000 + 2 = 1002. The greyed title
  // and the line under it, which the button puts in front, are not counted.
  EXPECT_EQ(issued, (std::vector<int32_t>{1000, 1002}));
  EXPECT_EQ(shown, (std::vector<std::string>{"&V speed (greyed)", "-", "a", "-", "b"}));
  EXPECT_TRUE(openFlag);
  EXPECT_FALSE(PopupOpen());
}

TEST_F(PopupMenuButtonTest, WithoutItemsAPressSendsItsOwnCommandAndNoMenu) {
  int menus = 0;
  SetPopupDriver([&](QMenu*) -> QAction* {
    ++menus;
    return nullptr;
  });
  QTest::mouseClick(&button, Qt::LeftButton);
  // With no first command set, the command is the control id plus 2000: 3015 gives 5015.
  EXPECT_EQ(issued, (std::vector<int32_t>{5015}));
  EXPECT_EQ(menus, 0);
}

TEST_F(PopupMenuButtonTest, TheMnemonicsKeyReleasedWithTheFocusOpensTheMenu) {
  button.Items() = {"a"};
  EXPECT_EQ(button.Mnemonic(), Qt::Key_V);
  int menus = 0;
  SetPopupDriver([&](QMenu*) -> QAction* {
    ++menus;
    return nullptr;
  });
  button.show();
  button.activateWindow();
  // The key only counts with the focus, and a window that is not active cannot give it, so the
  // test stops here if activation fails.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&button));
  button.setFocus();
  // Another letter first, to show that not just any key release opens the menu.
  QTest::keyRelease(&button, Qt::Key_W);
  EXPECT_EQ(menus, 0);
  QTest::keyRelease(&button, Qt::Key_V);
  EXPECT_EQ(menus, 1);
  EXPECT_TRUE(issued.empty()) << "nothing chosen, nothing sent";
}

TEST(PopupFaceTest, TheArrowSitsByTheRightEdgeAndMovesOutOnANarrowButton) {
  // The arrow starts 15 pixels from the right edge, 40 - 15 = 25, is 8 wide, and has its tip 4
  // lower at the middle, x 29. On the button 18 wide the same rule gives 3, and 2 more are added,
  // so it starts at 5.
  auto arrow = PopupFaceGeometry(QRect(0, 0, 40, 20), false).arrow;
  EXPECT_EQ(arrow[0], QPoint(25, 8));
  EXPECT_EQ(arrow[1], QPoint(33, 8));
  EXPECT_EQ(arrow[2], QPoint(29, 12));
  auto narrow = PopupFaceGeometry(QRect(0, 0, 18, 20), false).arrow;
  EXPECT_EQ(narrow[0].x(), 18 - 15 + 2) << "2 pixels further right than its edge gives";
  EXPECT_EQ(PopupFaceGeometry(QRect(0, 0, 40, 20), false).text, QRect(20, 4, 19, 15));
}

}  // namespace
