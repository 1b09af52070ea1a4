// The recent-file list: four entries, newest first, kept in the profile.
#include "shell/app/recent_files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Checks the recent-file list in memory, through a settings file and as shown text. Adding puts a
// path in front, moves a repeat there instead of doubling it, and drops the oldest beyond four.
// Saving numbers the keys from File1 for the newest, and loading restores that order. The tests
// share no list or file, so they can run in any order.
TEST(RecentFileListTest, KeepsFourNewestFirstWithoutRepeats) {
  RecentFileList list;
  for (const char* p : {"/a.dvl", "/b.dvl", "/c.dvl", "/d.dvl", "/e.dvl"}) list.Add(p);
  EXPECT_EQ(list.Paths(), (QStringList{"/e.dvl", "/d.dvl", "/c.dvl", "/b.dvl"}));
  list.Add("/c.dvl");
  EXPECT_EQ(list.Paths(), (QStringList{"/c.dvl", "/e.dvl", "/d.dvl", "/b.dvl"}));
  list.Add("/C.dvl");  // another file: names are case-sensitive
  EXPECT_EQ(list.Paths().first().toStdString(), "/C.dvl");
  // The list was /C, /c, /e, /d by now, /b having dropped out, so one removal leaves three.
  list.Remove("/e.dvl");
  EXPECT_EQ(list.Paths().size(), 3);
}

TEST(RecentFileListTest, TheProfileKeepsTheListUnderItsNames) {
  QTemporaryDir dir;
  QString file = dir.filePath("profile.ini");
  {
    QSettings settings(file, QSettings::IniFormat);
    RecentFileList list;
    list.Add("/x/one.dvl");
    list.Add("/x/two.dvl");
    list.Save(settings);
    EXPECT_EQ(settings.value("Recent File List/File1").toString().toStdString(), "/x/two.dvl");
    EXPECT_EQ(settings.value("Recent File List/File2").toString().toStdString(), "/x/one.dvl");
    EXPECT_FALSE(settings.contains("Recent File List/File3"));
  }
  QSettings settings(file, QSettings::IniFormat);
  // File3 is still absent, so loading has to get past a gap as well as keep only the first of the
  // two equal paths.
  settings.setValue("Recent File List/File4", "/x/two.dvl");  // a repeat read from outside
  RecentFileList list;
  list.Load(settings);
  EXPECT_EQ(list.Paths(), (QStringList{"/x/two.dvl", "/x/one.dvl"}));
}

TEST(RecentFileListTest, LongPathsShowThirtyCharactersWithTheFileName) {
  EXPECT_EQ(RecentFileList::DisplayName("/short/a.dvl").toStdString(), "/short/a.dvl");
  QString shown = RecentFileList::DisplayName("/home/someone/documents/geometry/triangles.dvl");
  EXPECT_EQ(shown.size(), kRecentFileWidth);
  EXPECT_TRUE(shown.endsWith("/triangles.dvl"));
  EXPECT_TRUE(shown.contains("..."));
  // The name alone has 44 characters, more than fit, so the name itself loses its beginning.
  QString longName = RecentFileList::DisplayName("/p/" + QString(40, 'n') + ".dvl");
  EXPECT_EQ(longName.size(), kRecentFileWidth);
  EXPECT_TRUE(longName.startsWith("..."));
}

}  // namespace
