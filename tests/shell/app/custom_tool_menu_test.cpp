// The Toolbox's custom-tool menu in the running program: a tool created
// from the selection through the menu and the New Tool dialog, used from
// the menu with clicks in the sketch view, saved in a document that then
// lends its tool from the Tool Folder of the next start. With
// DRAVELIN_SHOT_DIR set, the menus and the main window are also written
// there as pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/idle_tasks.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "interact/toolbox/toolbox.h"
#include "interact/tools/tool_list.h"
#include "platform/control_ids_qt.h"
#include "platform/input_state.h"
#include "platform/modal_qt.h"
#include "shell/app/sketch_app.h"
#include "shell/dialogs/commands/new_tool_dlg.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "tests/shell/dialog_script.h"
#include "tests/support/test_constructions.h"
#include "winport/engine_entries.h"
#include "winport/menu_builder_qt.h"
#include "tests/shell/app/program_args.h"

namespace {

using Lines = std::vector<std::string>;

/* Writes the widget's picture into DRAVELIN_SHOT_DIR when that is set. */
void Shoot(QWidget* widget, const char* name) {
  const char* dir = std::getenv("DRAVELIN_SHOT_DIR");
  if (!dir || !widget) return;
  if (!widget->isVisible()) widget->adjustSize();  // a pop-up the driver answered without showing it
  widget->grab().save(QDir(QString::fromUtf8(dir)).filePath(QString::fromUtf8(name) + QStringLiteral(".png")));
}

/* The menu's items as lines: "(text)" greyed, "[x] text" checked, "> title" a submenu with its items indented. */
void Describe(QMenu* menu, const std::string& indent, Lines* out) {
  for (QAction* a : menu->actions()) {
    std::string text = a->text().toStdString();
    if (a->isSeparator()) {
      out->push_back(indent + "-");
    } else if (a->menu()) {
      out->push_back(indent + "> " + text);
      Describe(a->menu(), indent + "  ", out);
    } else {
      out->push_back(indent + (a->isChecked() ? "[x] " : "") + (a->isEnabled() ? text : "(" + text + ")"));
    }
  }
}

QAction* Find(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions()) {
    if (a->menu()) {
      if (QAction* found = Find(a->menu(), text)) return found;
    } else if (a->text() == text) {
      return a;
    }
  }
  return nullptr;
}

/* Opens the Toolbox's custom-tool menu, keeps its lines and chooses the item of the text (none: nothing). */
Lines ChooseFromToolMenu(CMainFrame* frame, const QString& choice, const char* shot = nullptr) {
  Lines lines;
  SetPopupDriver([&](QMenu* menu) -> QAction* {
    Describe(menu, "", &lines);
    if (shot) {
      Shoot(menu, shot);
      for (QAction* a : menu->actions()) {
        if (a->menu()) Shoot(a->menu(), (std::string(shot) + "_" + a->text().toStdString()).c_str());
      }
    }
    return choice.isEmpty() ? nullptr : Find(menu, choice);
  });
  winport::TrackCustomToolMenu(10, 10, frame);
  SetPopupDriver({});
  return lines;
}

/* The pointer moves to the client point of the view (from a few pixels off) and clicks there. */
void ClickInView(CDVLView* view, QPoint at) {
  for (QPoint p : {at - QPoint(12, 12), at}) {
    QPoint g = view->viewport()->mapToGlobal(p);
    OverrideCursorPosition({g.x(), g.y()});
    QTest::mouseMove(view->viewport(), p);
  }
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void RunIdleWork() {
  for (int i = 0; i < 500 && IdleTasksActive(); ++i) IdleTick();
}

class CustomToolMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QStandardPaths::setTestModeEnabled(true);
    QDir(dir_.path()).mkpath(QStringLiteral("tools"));
  }
  void TearDown() override {
    SetModalDriver({});
    InstallEngineEntries({});
    ClearInputOverrides();
  }
  std::string Prefs() { return dir_.filePath("Dravelin Preferences.dat").toStdString(); }
  std::string Tools() { return dir_.filePath("tools").toStdString(); }
  QTemporaryDir dir_;
};

TEST_F(CustomToolMenuTest, AToolMadeFromTheMenuIsUsedSavedAndListedFromTheToolFolder) {
  {
    ProgramArgs args({"-pref", Prefs(), "-t", Tools()});
    CSketchApp app(args.argc, args.argv.data());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    frame->resize(900, 620);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));  // moves reach the view of the active window only
    CScribbleDoc* doc = frame->ActiveDocument();
    CDVLView* view = doc->GetActiveView();
    Sketch* page = doc->CurrentPage();
    {
      ScopedCurrentPage current(page);
      PointerPoint a = view->ClientToSketch(80, 80), b = view->ClientToSketch(260, 120);
      SketchObject* p = FreePoint(a.x, a.y);
      SketchObject* q = FreePoint(b.x, b.y);
      SketchObject* pq = Construct(kCodeSegment, {p, q});
      for (SketchObject* o : {p, q, pq}) SelectObject(o);
    }
    EXPECT_EQ(ChooseFromToolMenu(frame, QString()),
              (Lines{"创建新工具...", "(工具选项...)", "(显示脚本视图)", "-", "(-- 这篇文档 --)"}));

    // Create New Tool: the New Tool dialog proposes the name, the user types one.
    std::string proposed;
    SetModalDriver([&](QDialog* d) {
      auto* name = FindControl<QLineEdit>(d, kIdToolName);
      ASSERT_NE(name, nullptr);
      proposed = name->text().toStdString();
      name->setText(QStringLiteral("Segment & more"));
      d->accept();
    });
    ChooseFromToolMenu(frame, QStringLiteral("创建新工具..."));
    SetModalDriver({});
    EXPECT_EQ(proposed, "工具 #1");
    SketchDocument* engineDoc = doc->EngineDocument();
    ASSERT_EQ(ToolCount(engineDoc->tools), 1);
    EXPECT_STREQ(engineDoc->tools->entries[0].tool->name, "Segment & more");

    // Chosen from the menu, the tool constructs with two clicks in the view.
    // A menu item's "&" is shown as it is (doubled in the item's text).
    Lines menu = ChooseFromToolMenu(frame, QStringLiteral("Segment && more"), "toolbox_menu_own_tool");
    EXPECT_EQ(menu, (Lines{"创建新工具...", "工具选项...", "显示脚本视图", "-", "(-- 这篇文档 --)",
                           "[x] Segment && more"}))
        << "the new tool is the current custom tool";
    EXPECT_EQ(ActiveTool(), kToolCustomInUse);
    int32_t before = 0;
    for (SketchObject* o = page->firstObject; o; o = o->orderNext) before += o->constructionCode == kCodeSegment;
    ClickInView(view, QPoint(100, 300));
    ClickInView(view, QPoint(320, 260));
    int32_t after = 0;
    for (SketchObject* o = page->firstObject; o; o = o->orderNext) after += o->constructionCode == kCodeSegment;
    EXPECT_EQ(after, before + 1);
    Lines again = ChooseFromToolMenu(frame, QString());
    EXPECT_NE(std::find(again.begin(), again.end(), "[x] Segment && more"), again.end()) << "the tool in use is checked";
    Shoot(frame, "main_window_tool_used");

    DialogScript script;
    script.TypeNames({dir_.filePath("tools/Segments").toStdString()});
    frame->OnCommand(kCmdSave);
    ASSERT_EQ(doc->PathName(), dir_.filePath("tools/Segments.dvl"));
  }
  {
    // The next start lends the saved document's tool from the Tool Folder.
    ProgramArgs args({"-pref", Prefs(), "-t", Tools()});
    CSketchApp app(args.argc, args.argv.data());
    ASSERT_TRUE(app.InitInstance());
    RunIdleWork();
    Lines menu = ChooseFromToolMenu(app.MainFrame(), QStringLiteral("Segment && more"), "toolbox_menu_folder");
    EXPECT_EQ(menu, (Lines{"(创建新工具...)", "工具选项...", "显示脚本视图", "-", "(-- 这篇文档 --)", "-",
                           "(-- 工具文件夹 --)", "> Segments", "  Segment && more"}));
    EXPECT_EQ(ActiveTool(), kToolCustomInUse);
  }
}

}  // namespace
