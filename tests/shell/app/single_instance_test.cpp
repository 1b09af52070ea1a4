// The one running copy: a later copy's documents go to the running one,
// which comes forward and opens them, or holds them while a modal dialog is
// up, unless the later copy takes them back to run as a second copy.
#include "shell/app/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <thread>

namespace {

struct App {
  int argc = 1;
  char name[16] = "shell_app_tests";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
};

QString UniqueName() { return QStringLiteral("dravelin-test-%1").arg(QCoreApplication::applicationPid()); }

// Runs a later copy's request on a thread of its own while this thread's loop serves it.
RunningCopyAnswer AskFromAnotherThread(const QString& name, const QStringList& paths, bool takeBack) {
  std::atomic<int> answer{-1};
  std::thread later([&] {
    RunningCopyRequest request(name);
    RunningCopyAnswer a = request.Send(paths, 3000);
    if (takeBack && a == RunningCopyAnswer::kBusy) request.TakeBack();
    answer = static_cast<int>(a);
  });
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (answer >= 0) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  later.join();
  // Let the server read what came after the answer.
  QEventLoop settle;
  QTimer::singleShot(100, &settle, &QEventLoop::quit);
  settle.exec();
  return static_cast<RunningCopyAnswer>(answer.load());
}

TEST(RunningCopyTest, AnIdleCopyComesForwardAndOpensTheDocuments) {
  App app;
  bool busy = false;
  int activated = 0;
  QStringList opened;
  RunningCopyServer server(UniqueName(), {[&] { return busy; }, [&] { ++activated; },
                                          [&](const QString& p) { opened << p; }});
  ASSERT_TRUE(server.Listen());
  EXPECT_EQ(AskFromAnotherThread(UniqueName(), {"/d/one.dvl", "/d/两.dvl"}, false), RunningCopyAnswer::kOpened);
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(opened, (QStringList{"/d/one.dvl", "/d/两.dvl"}));
}

TEST(RunningCopyTest, ABusyCopyKeepsTheDocumentsUntilTheDialogGoesOrTheyAreTakenBack) {
  App app;
  bool busy = true;
  QStringList opened;
  RunningCopyServer server(UniqueName(), {[&] { return busy; }, [] {}, [&](const QString& p) { opened << p; }});
  ASSERT_TRUE(server.Listen());
  EXPECT_EQ(AskFromAnotherThread(UniqueName(), {"/d/a.dvl"}, false), RunningCopyAnswer::kBusy);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(server.WaitingDocuments(), 1);
  EXPECT_EQ(AskFromAnotherThread(UniqueName(), {"/d/b.dvl"}, true), RunningCopyAnswer::kBusy);
  EXPECT_EQ(server.WaitingDocuments(), 1);  // b was taken back: a second copy opens it
  busy = false;
  server.OpenWaitingDocuments();
  EXPECT_EQ(opened, (QStringList{"/d/a.dvl"}));
}

TEST(RunningCopyTest, NoRunningCopyAnswersNone) {
  App app;
  RunningCopyRequest request(UniqueName() + "-nobody");
  EXPECT_EQ(request.Send({"/x.dvl"}, 200), RunningCopyAnswer::kNone);
}

TEST(RunningCopyTest, NamesAreTheUsersAndThoseOfAPreferencesFileDiffer) {
  QString plain = RunningCopySocketName();
  EXPECT_TRUE(plain.startsWith("dravelin-"));
  EXPECT_NE(RunningCopySocketName("/tmp/a/prefs.dat"), plain);
  EXPECT_NE(RunningCopySocketName("/tmp/a/prefs.dat"), RunningCopySocketName("/tmp/b/prefs.dat"));
  EXPECT_EQ(RunningCopySocketName("/tmp/a/prefs.dat"), RunningCopySocketName("/tmp/a/prefs.dat"));
}

}  // namespace
