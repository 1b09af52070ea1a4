// The program's menus as a person sees them: the application started as the
// program starts, objects on its first page, and the items of the engine's
// menus enabled for nothing, one point, two points and a segment selected.
// With DRAVELIN_MENU_SHOTS naming a folder, each menu is drawn into a PNG
// there for every selection (the offscreen platform draws them as on screen).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/model/construction_codes.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "core/services/ui_menus.h"
#include "shell/app/sketch_app.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/main_frame.h"
#include "tests/support/test_constructions.h"
#include "winport/engine_entries.h"
#include "winport/menu_builder_qt.h"

namespace {

// Starts the whole application on a throwaway preferences file, puts free points and a segment on
// the first page, and checks for several selections which menu items are enabled. A command row is
// turned into the action built for it, so the test reads the same actions that a person would
// click. Each round selects inside a page scope, flushes the command state and only then reads the
// actions, because the menus follow the selection through that flush. The last part triggers one
// item and finds its effect in the Undo text.
struct Args {
  explicit Args(std::vector<std::string> list) : strings(std::move(list)) {
    strings.insert(strings.begin(), "shell_app_tests");
    // The pointers are taken after the insertion, which may move the strings. The list must not
    // change afterwards, or argv would point at old storage.
    for (auto& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    argc = static_cast<int>(strings.size());
  }
  std::vector<std::string> strings;
  std::vector<char*> argv;
  int argc;
};

class ProgramMenusTest : public ::testing::Test {
 protected:
  void SetUp() override { QStandardPaths::setTestModeEnabled(true); }
  // The entries are set outside the application object, so they are emptied here, after the test
  // body has destroyed its application.
  void TearDown() override { InstallEngineEntries({}); }
  QTemporaryDir dir_;
};

// Goes from row to menu entry to command id: entry 7, for example, is looked up as
// kFirstMenuCommandId + 7. A row without an entry gives null.
QAction* ItemOfRow(int32_t row) {
  int32_t entry = -1;
  return FindMenuEntry(row, &entry) ? winport::FindMenuCommand(kFirstMenuCommandId + entry) : nullptr;
}

/* Draws every menu of the bar into the shots folder, when one is named. */
void Shoot(QMenuBar* bar, const std::string& selection) {
  const char* folder = std::getenv("DRAVELIN_MENU_SHOTS");
  // An unset or empty variable means an ordinary run, which writes no pictures.
  if (!folder || !*folder) return;
  QDir().mkpath(folder);
  int index = 0;
  for (QAction* top : bar->actions()) {
    QMenu* menu = top->menu();
    if (!menu) continue;
    menu->ensurePolished();
    menu->adjustSize();
    // The number counts only real menus, padded to two digits: the first one for "one-point"
    // becomes one-point-00.png.
    QString name = QString("%1/%2-%3.png").arg(folder, QString::fromStdString(selection)).arg(index++, 2, 10, QChar('0'));
    menu->grab().save(name);
  }
}

TEST_F(ProgramMenusTest, TheConstructionMenusEnableWhatTheSelectionAllows) {
  std::string prefs = dir_.filePath("Dravelin Preferences.dat").toStdString();
  Args args({"-pref", prefs});
  CSketchApp app(args.argc, args.argv.data());
  ASSERT_TRUE(app.InitInstance());
  CMainFrame* frame = app.MainFrame();
  CScribbleDoc* doc = frame->ActiveDocument();
  ASSERT_NE(doc, nullptr);
  Sketch* page = doc->CurrentPage();
  SketchObject *a, *b, *segment;
  {
    ScopedCurrentPage current(page);
    a = FreePoint(100, 100);
    b = FreePoint(300, 120);
    // The segment gets end points of its own, so a and b stay without parents and children; the
    // one-point case relies on this when it expects both Select rows disabled.
    segment = Construct(kCodeSegment, {FreePoint(120, 300), FreePoint(320, 260)});
  }
  // Rows in neither list are not checked for that selection.
  struct Case {
    const char* name;
    std::vector<SketchObject*> selection;
    std::vector<int32_t> enabled, disabled;
  };
  const Case cases[] = {
      {"nothing", {},
       {kRowToolbox, kRowMotionController, kRowSelectAll, kRowQuit, kRowOpen, kRowNew, kRowSaveAs},
       {kRowSegment, kRowMidpoint, kRowHide, kRowDistance, kRowTranslate, kRowMark, kRowClear}},
      {"one-point", {a},
       {kRowTranslate, kRowRotate, kRowDilate, kRowReflect, kRowMark, kRowHide, kRowClear, kRowTrace,
        kRowShowLabels, kRowMarkCentre, kRowAbscissa, kRowCoordinates},
       {kRowSegment, kRowMidpoint, kRowDistance, kRowPointOnObject, kRowSelectParents, kRowSelectChildren}},
      {"two-points", {a, b},
       {kRowSegment, kRowRay, kRowLine, kRowCircleByCentrePoint, kRowDistance, kRowMark, kRowMarkVector,
        kRowHide},
       {kRowMidpoint, kRowLength, kRowPointOnObject, kRowAngle, kRowInterior}},
      {"segment", {segment},
       {kRowMidpoint, kRowPointOnObject, kRowLength, kRowHide, kRowMark, kRowMarkMirror, kRowSlope,
        kRowSelectParents, kRowReflect, kRowDashed, kRowThin, kRowThick},
       {kRowSegment, kRowDistance, kRowIntersection, kRowMarkCentre}},
  };
  // The segment case has to stay last, since the Hide text read after the loop describes the
  // selection it leaves behind.
  for (const Case& c : cases) {
    {
      ScopedCurrentPage current(page);
      // Without this the selections would add up, and the segment case would still hold both
      // points.
      DeselectAll();
      for (SketchObject* o : c.selection) SelectObject(o);
    }
    FlushCommandState();
    for (int32_t row : c.enabled) {
      QAction* item = ItemOfRow(row);
      ASSERT_NE(item, nullptr) << "row " << row;
      EXPECT_TRUE(item->isEnabled()) << c.name << ": row " << row << " " << item->text().toStdString();
    }
    for (int32_t row : c.disabled) {
      QAction* item = ItemOfRow(row);
      ASSERT_NE(item, nullptr) << "row " << row;
      EXPECT_FALSE(item->isEnabled()) << c.name << ": row " << row << " " << item->text().toStdString();
    }
    Shoot(frame->menuBar(), c.name);
  }
  // The texts name what is selected.
  EXPECT_EQ(ItemOfRow(kRowHide)->text().toStdString().substr(0, 10), "隐藏 线");
  // A segment made from the menu: one step, which Undo names.
  {
    ScopedCurrentPage current(page);
    DeselectAll();
    SelectObject(a);
    SelectObject(b);
  }
  FlushCommandState();
  ItemOfRow(kRowSegment)->trigger();
  FlushCommandState();
  EXPECT_TRUE(ItemOfRow(kRowUndo)->isEnabled());
  EXPECT_EQ(ItemOfRow(kRowUndo)->text().toStdString(), "撤销 构造 线段(&U)\tCtrl+Z");
  Shoot(frame->menuBar(), "after-segment");
}

}  // namespace
