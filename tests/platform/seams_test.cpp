// The shell's seams in the platform layer: the idle pump inside nested
// loops and its guard, the modal runner with its drivers, message-box
// answers, control ids and the input state tests can set.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>
#include <vector>

#include "platform/control_ids_qt.h"
#include "platform/idle_pump.h"
#include "platform/input_events_qt.h"
#include "platform/input_state.h"
#include "platform/message_box.h"
#include "platform/modal_qt.h"

namespace {

// Installs a modal driver for the test's scope and puts the old one back.
struct ScopedModalDriver {
  explicit ScopedModalDriver(ModalDriver driver) : previous(SetModalDriver(std::move(driver))) {}
  ~ScopedModalDriver() { SetModalDriver(previous); }
  ModalDriver previous;
};

// Spins the event loop until done() holds or a second has gone by.
void SpinUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  poll.start(1);
  QTimer::singleShot(1000, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(IdlePumpTest, PassesRunInsideAModalDialogOpenedOutsideAPass) {
  int passes = 0;
  StartIdlePump([&](int32_t) {
    ++passes;
    return true;
  });
  int passesInDialog = -1;
  {
    ScopedModalDriver driver([&](QDialog* dialog) {
      int before = passes;
      SpinUntil([&] { return passes >= before + 3; });
      passesInDialog = passes - before;
      dialog->accept();
    });
    QDialog dialog;
    EXPECT_EQ(RunModal(&dialog), QDialog::Accepted);
  }
  StopIdlePump();
  EXPECT_GE(passesInDialog, 3);
}

TEST(IdlePumpTest, APassThatOpensAModalLoopIsNotReentered) {
  int depth = 0, deepest = 0, calls = 0;
  bool opened = false, nestedRan = true;
  StartIdlePump([&](int32_t) {
    ++calls;
    deepest = std::max(deepest, ++depth);
    if (!opened) {
      opened = true;
      ScopedModalDriver driver([&](QDialog* dialog) {
        QEventLoop loop;
        QTimer::singleShot(3 * kIdleHeartbeatMs, &loop, &QEventLoop::quit);
        loop.exec();
        nestedRan = RunIdlePass();  // a pass asked for from inside is refused too
        dialog->reject();
      });
      QDialog dialog;
      RunModal(&dialog);
    }
    --depth;
    return false;
  });
  SpinUntil([&] { return opened && depth == 0 && calls >= 2; });
  int64_t skipped = IdlePassesSkipped();
  StopIdlePump();
  EXPECT_EQ(deepest, 1);
  EXPECT_GE(calls, 2);  // passes go on once the loop has ended
  EXPECT_FALSE(nestedRan);
  EXPECT_GE(skipped, 1);
  EXPECT_FALSE(IdlePassRunning());
}

TEST(IdlePumpTest, TheIdleCountGrowsAndStartsAgainAtInput) {
  std::vector<int32_t> counts;
  StartIdlePump([&](int32_t count) {
    counts.push_back(count);
    return true;
  });
  QTimer::singleShot(0, [] {});  // the pump's first pass comes from the loop
  SpinUntil([&] { return counts.size() >= 3; });
  NoteUserInput();
  size_t mark = counts.size();
  SpinUntil([&] { return counts.size() >= mark + 1; });
  StopIdlePump();
  ASSERT_GE(counts.size(), mark + 1);
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[2], 2);
  EXPECT_EQ(counts[mark], 0);
  EXPECT_FALSE(RunIdlePass());  // a stopped pump has no step
}

// The pump sleeps unless work waits: at once while the step answers true,
// at the time the step says its work is due, not at all when it answers
// false; input, a wake or a pass skipped inside a pass sets it again.
TEST(IdlePumpTest, TheTimerFollowsWhatTheStepSaysAndSleepsWithoutWork) {
  int32_t dueIn = -1;
  bool more = true, wakeInside = false;
  StartIdlePump([&](int32_t) {
    if (dueIn >= 0) IdleWorkDueIn(dueIn);
    if (wakeInside) WakeIdlePump();
    return more;
  });
  struct Case {
    bool more;
    int32_t dueIn;
    bool wakeInside;
    bool timerSet;
    int32_t interval;
  };
  const Case cases[] = {
      // more   dueIn  wake   timer  interval
      {true,   -1,    false, true,  0},
      {true,   16,    false, true,  16},
      {true,   0,     false, true,  0},
      {false,  -1,    false, false, -1},
      {false,  16,    false, false, -1},  // no work: the said time does not count
      {false,  -1,    true,  true,  0},   // woken during the pass: owed at once
      {true,   16,    true,  true,  0},
  };
  for (const Case& c : cases) {
    more = c.more;
    dueIn = c.dueIn;
    wakeInside = c.wakeInside;
    ASSERT_TRUE(RunIdlePass());
    EXPECT_EQ(IdlePumpTimerSet(), c.timerSet) << c.more << " " << c.dueIn;
    if (c.timerSet) EXPECT_EQ(IdlePumpInterval(), c.interval) << c.more << " " << c.dueIn;
  }
  more = false;
  dueIn = -1;
  wakeInside = false;
  RunIdlePass();
  EXPECT_FALSE(IdlePumpTimerSet());
  NoteUserInput();
  EXPECT_TRUE(IdlePumpTimerSet());
  EXPECT_EQ(IdlePumpInterval(), 0);
  RunIdlePass();
  WakeIdlePump();
  EXPECT_TRUE(IdlePumpTimerSet());
  EXPECT_EQ(IdlePumpInterval(), 0);
  // A wake brings a pass that waits for its time forward to now.
  more = true;
  dueIn = 30;
  RunIdlePass();
  EXPECT_EQ(IdlePumpInterval(), 30);
  WakeIdlePump();
  EXPECT_EQ(IdlePumpInterval(), 0);
  StopIdlePump();
  EXPECT_FALSE(IdlePumpTimerSet());
}

// A pass skipped while passes are held comes as soon as the last hold goes.
TEST(IdlePumpTest, APassSkippedWhileHeldComesWhenTheLastHoldGoes) {
  int passes = 0;
  StartIdlePump([&](int32_t) {
    ++passes;
    return false;
  });
  ASSERT_TRUE(RunIdlePass());
  EXPECT_FALSE(IdlePumpTimerSet());
  HoldIdlePasses(true);
  HoldIdlePasses(true);
  EXPECT_FALSE(RunIdlePass());
  HoldIdlePasses(false);
  EXPECT_FALSE(IdlePumpTimerSet());  // one hold still stands
  HoldIdlePasses(false);
  EXPECT_TRUE(IdlePumpTimerSet());
  EXPECT_EQ(IdlePumpInterval(), 0);
  EXPECT_TRUE(RunIdlePass());
  EXPECT_EQ(passes, 2);
  StopIdlePump();
}

// A step that waits for its work's time runs once per period, not in a spin.
TEST(IdlePumpTest, AStepThatWaitsRunsAtItsPeriod) {
  int passes = 0;
  StartIdlePump([&](int32_t) {
    ++passes;
    IdleWorkDueIn(50);
    return true;
  });
  QEventLoop loop;
  QTimer::singleShot(230, &loop, &QEventLoop::quit);
  loop.exec();
  StopIdlePump();
  EXPECT_GE(passes, 3);
  EXPECT_LE(passes, 6);  // a spinning pump would have run thousands
}

TEST(ModalRunnerTest, TheDriverSeesTheShownDialogAndItsResultComesBack) {
  bool shownWhenDriven = false;
  int depthWhenDriven = 0;
  ScopedModalDriver driver([&](QDialog* dialog) {
    shownWhenDriven = dialog->isVisible();
    depthWhenDriven = ModalDepth();
    dialog->done(7);
  });
  QDialog dialog;
  EXPECT_EQ(RunModal(&dialog), 7);
  EXPECT_TRUE(shownWhenDriven);
  EXPECT_EQ(depthWhenDriven, 1);
  EXPECT_EQ(ModalDepth(), 0);
}

TEST(ModalRunnerTest, MessageBoxesGiveTheButtonsAndTheAnswers) {
  struct Case {
    int buttons;
    std::vector<QMessageBox::StandardButton> shown;
    QMessageBox::StandardButton press;
    int answer;
    bool yes;
  };
  const Case cases[] = {
      {kButtonsOk, {QMessageBox::Ok}, QMessageBox::Ok, kAnswerOk, true},
      {kButtonsOkCancel, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Cancel, kAnswerCancel, false},
      {kButtonsYesNo, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::No, kAnswerNo, false},
      {kButtonsYesNoCancel, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, QMessageBox::Yes,
       kAnswerYes, true},
  };
  for (const Case& c : cases) {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    bool allShown = true;
    ScopedModalDriver driver([&](QDialog* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      caption = box->windowTitle();
      text = box->text();
      icon = box->icon();
      buttonCount = static_cast<int>(box->buttons().size());
      for (QMessageBox::StandardButton b : c.shown) allShown = allShown && box->button(b) != nullptr;
      box->button(c.press)->click();
    });
    EXPECT_EQ(PlatformMessageBoxAnswer("标题", "正文", c.buttons), c.answer) << c.buttons;
    EXPECT_EQ(caption.toStdString(), "标题");
    EXPECT_EQ(text.toStdString(), "正文");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttonCount, static_cast<int>(c.shown.size())) << c.buttons;
    EXPECT_TRUE(allShown) << c.buttons;
  }
  ScopedModalDriver yes([](QDialog* dialog) { qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Yes)->click(); });
  EXPECT_TRUE(PlatformMessageBox("c", "t", kButtonsYesNo));
}

TEST(ModalRunnerTest, APopupDriverChoosesWithoutShowingThePopup) {
  QMenu menu;
  QAction* first = menu.addAction("first");
  QAction* second = menu.addAction("second");
  bool visible = true;
  PopupDriver previous = SetPopupDriver([&](QMenu* m) {
    visible = m->isVisible();
    return m->actions().at(1);
  });
  EXPECT_EQ(RunPopupMenu(&menu, QPoint(10, 10)), second);
  EXPECT_NE(first, second);
  EXPECT_FALSE(visible);
  SetPopupDriver(previous);
  EXPECT_EQ(RunPopupMenu(nullptr, QPoint()), nullptr);
}

TEST(ControlIdTest, WidgetsAndActionsAreFoundByTheirIds) {
  QWidget root;
  auto* button = new QPushButton(&root);
  auto* action = new QAction(&root);
  auto* plain = new QPushButton(&root);
  plain->setObjectName("ok");
  SetControlId(button, 1248);
  SetControlId(action, 32782);
  EXPECT_EQ(button->objectName().toStdString(), "ctl1248");
  EXPECT_EQ(FindControl<QPushButton>(&root, 1248), button);
  EXPECT_EQ(FindControl<QAction>(&root, 32782), action);
  EXPECT_EQ(FindControl<QPushButton>(&root, 32782), nullptr);  // an action is no button
  EXPECT_EQ(ControlId(action), 32782);
  EXPECT_EQ(ControlId(plain), -1);
  EXPECT_EQ(ControlId(nullptr), -1);
}

TEST(InputStateTest, OverridesStandUntilCleared) {
  OverrideCursorPosition({123, -45});
  OverrideKeysDown(kKeyShift | kKeyAlt);
  OverridePrimaryButton(true);
  EXPECT_EQ(CursorPosition().x, 123);
  EXPECT_EQ(CursorPosition().y, -45);
  EXPECT_EQ(KeysDown(), kKeyShift | kKeyAlt);
  EXPECT_TRUE(PrimaryButtonDown());
  ClearInputOverrides();
  EXPECT_EQ(KeysDown(), 0u);  // the offscreen platform holds no keys
  EXPECT_FALSE(PrimaryButtonDown());
}

// The state kept from the events given to a window: the pointer's position
// and the widget under it found without asking the display server, the
// modifier keys from pointer events and from the modifier keys' own events.
TEST(InputStateTest, TheStateComesFromTheEventsTheWindowsReceived) {
  QWidget top;
  top.setGeometry(100, 100, 300, 200);
  QWidget child(&top);
  child.setGeometry(50, 40, 100, 60);
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  QWindow* window = top.windowHandle();
  ASSERT_NE(window, nullptr);
  QPoint inChild = top.mapToGlobal(QPoint(60, 50));
  QMouseEvent move(QEvent::MouseMove, QPointF(60, 50), QPointF(inChild), Qt::NoButton, Qt::NoButton,
                   Qt::ShiftModifier);
  EXPECT_TRUE(RecordInputEvent(window, &move));
  EXPECT_EQ(CursorPosition().x, inChild.x());
  EXPECT_EQ(CursorPosition().y, inChild.y());
  EXPECT_EQ(WidgetUnderPointer(), &child);
  EXPECT_EQ(KeysDown(), static_cast<uint32_t>(kKeyShift));
  QPoint inTop = top.mapToGlobal(QPoint(5, 5));
  QMouseEvent moveOut(QEvent::MouseMove, QPointF(5, 5), QPointF(inTop), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
  RecordInputEvent(window, &moveOut);
  EXPECT_EQ(WidgetUnderPointer(), &top);
  EXPECT_EQ(KeysDown(), 0u);
  // A modifier key's own events set and clear its bit, whatever their modifiers say.
  QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
  RecordInputEvent(window, &altDown);
  EXPECT_EQ(KeysDown(), static_cast<uint32_t>(kKeyAlt));
  QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
  RecordInputEvent(window, &altUp);
  EXPECT_EQ(KeysDown(), 0u);
  // Leaving the window leaves no widget under the pointer; events for widgets are not the window's.
  QEvent leave(QEvent::Leave);
  RecordInputEvent(window, &leave);
  EXPECT_EQ(WidgetUnderPointer(), nullptr);
  EXPECT_FALSE(RecordInputEvent(&child, &move));
  EXPECT_EQ(WidgetUnderPointer(), nullptr);
  // A position set by a test stands over the received one.
  OverrideCursorPosition({inChild.x(), inChild.y()});
  EXPECT_EQ(WidgetUnderPointer(), &child);
  ClearInputOverrides();
  ForgetReceivedInput();
}

// The widget found under a place is kept while the pointer stays there and
// no widget moved, showed, hid or was restacked; any of those finds it again.
TEST(InputStateTest, TheWidgetUnderAStillPointerFollowsTheWidgets) {
  WatchWidgetLayout();
  QWidget top;
  top.setGeometry(100, 100, 300, 200);
  QWidget below(&top);
  below.setGeometry(50, 40, 100, 60);
  QWidget above(&top);
  above.setGeometry(200, 40, 60, 60);
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  QPoint place = top.mapToGlobal(QPoint(60, 50));
  QMouseEvent move(QEvent::MouseMove, QPointF(60, 50), QPointF(place), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  RecordInputEvent(top.windowHandle(), &move);
  EXPECT_EQ(WidgetUnderPointer(), &below);
  EXPECT_EQ(WidgetUnderPointer(), &below);
  above.move(55, 45);  // now over the place
  EXPECT_EQ(WidgetUnderPointer(), &above);
  below.raise();
  EXPECT_EQ(WidgetUnderPointer(), &below);
  below.hide();
  EXPECT_EQ(WidgetUnderPointer(), &above);
  {
    QWidget inner(&above);
    inner.setGeometry(0, 0, 20, 20);
    inner.show();
    EXPECT_EQ(WidgetUnderPointer(), &inner);
  }
  EXPECT_EQ(WidgetUnderPointer(), &above);
  ForgetReceivedInput();
}

// A widget's point of a screen point is what mapFromGlobal says, before and
// after each change of the widgets' places (the kept shift must follow a
// move of the widget, of its parent or of the window, a resize, a new
// parent, a hide and show), and for a second widget asked in turn.
TEST(InputStateTest, ScreenPointsMapAsTheWidgetMapsThemAfterEveryChange) {
  WatchWidgetLayout();
  QWidget top;
  top.setGeometry(100, 100, 400, 300);
  QWidget holder(&top);
  holder.setGeometry(20, 30, 300, 200);
  QWidget other(&top);  // before view, which it holds at the end
  other.setGeometry(330, 10, 50, 50);
  QWidget view(&holder);
  view.setGeometry(10, 15, 200, 150);
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  const QPoint places[] = {{0, 0}, {135, 150}, {-20, 7}, {2000, -300}, {131, 146}};
  auto check = [&](const char* after) {
    for (QWidget* w : {&view, &other, &view}) {
      for (QPoint p : places) EXPECT_EQ(MapFromScreen(w, p), w->mapFromGlobal(p)) << after << " " << p.x() << "," << p.y();
    }
  };
  check("shown");
  view.move(40, 5);
  check("the widget moved");
  holder.move(0, 60);
  check("its parent moved");
  top.move(250, 180);
  check("the window moved");
  holder.resize(280, 190);
  view.setGeometry(3, 4, 100, 100);
  check("resized");
  view.setParent(&other);
  view.move(1, 2);
  view.show();
  check("a new parent");
  other.hide();
  other.move(5, 5);
  other.show();
  check("hidden, moved and shown");
  ForgetReceivedInput();
}

}  // namespace
