// Closing a document in the running program, offscreen, while the pointer
// rests on the resize handle of the caption being edited (the status line
// says "Drag to resize the caption") and the text palette shows: the line
// keeps no hint of the closed window and the palette goes with the last
// document; closing another document leaves the edit, its hint and the
// palette alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QMdiArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/services/ui_menus.h"
#include "interact/toolbox/toolbox.h"
#include "platform/input_state.h"
#include "shell/app/sketch_app.h"
#include "shell/bars/text_palette_bar.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/child_frame.h"
#include "shell/frames/doc_template.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "tests/shell/dialog_script.h"
#include "tests/support/test_constructions.h"
#include "text/editor/markup_editor.h"
#include "winport/engine_entries.h"
#include "winport/menu_builder_qt.h"
#include "tests/shell/app/program_args.h"

namespace {

const char kResizeHint[] = "Drag to resize the caption";  // string list 16 item 41

class DocumentCloseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QStandardPaths::setTestModeEnabled(true);
    args_ = std::make_unique<ProgramArgs>(std::vector<std::string>{"-pref", dir_.filePath("prefs.dat").toStdString()});
    app_ = std::make_unique<CSketchApp>(args_->argc, args_->argv.data());
    ASSERT_TRUE(app_->InitInstance());
    app_->MainFrame()->resize(900, 640);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app_->MainFrame()));
  }
  void TearDown() override {
    app_.reset();
    InstallEngineEntries({});
    ClearInputOverrides();
  }

  CMainFrame* Frame() { return app_->MainFrame(); }
  std::string Status() { return Frame()->StatusText().toStdString(); }
  bool PaletteShown() { return Frame()->TextPalette()->isVisible(); }
  void Pump() {
    for (int i = 0; i < 3; ++i) {
      app_->OnIdle(i);
      QApplication::processEvents();
    }
  }

  /*
  ** In the active document's view: the text tool begins a caption, text goes
  ** in, and the pointer comes to rest on the editor's resize handle, where
  ** the idle passes' hover shows its hint.
  */
  void EditCaptionWithPointerOnItsHandle(CDVLView* view) {
    {
      ScopedCurrentPage current(view->GetViewPage());
      ASSERT_TRUE(SelectTool(kToolText));
    }
    const QPoint at(150, 120);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at, 600);  // a click inside places the caret
    Pump();
    MarkupEditor* editor = view->GetViewPage()->activeEditor;
    ASSERT_NE(editor, nullptr);
    QInputMethodEvent typed(QString(), {});
    typed.setCommitString(QStringLiteral("abc"));
    QApplication::sendEvent(view, &typed);
    Pump();
    // Inside the 5 by 5 corner of the frame grown by 5 and 3.
    const int16_t x = static_cast<int16_t>(editor->frame.right + 3), y = static_cast<int16_t>(editor->frame.bottom + 1);
    const DcRect client = view->SketchRectToClient({x, y, x, y});
    const QPoint global = view->viewport()->mapToGlobal(QPoint(client.left, client.top));
    OverrideCursorPosition({global.x(), global.y()});
    // The line's refresh waits behind the extent update's group (500 ms).
    for (int waited = 0; waited < 3000 && Status() != kResizeHint; waited += 50) {
      Pump();
      QTest::qWait(50);
    }
    ASSERT_EQ(Status(), kResizeHint);
    ASSERT_TRUE(PaletteShown());  // the page's option shows it while a caption is edited
  }

  QTemporaryDir dir_;
  std::unique_ptr<ProgramArgs> args_;
  std::unique_ptr<CSketchApp> app_;
};

/* File > Close of the engine's menu, or the document window's own close. */
enum CloseWay { kByFileClose, kByWindowClose };

void CloseActiveDocument(CMainFrame* frame, CloseWay way) {
  if (way == kByFileClose) {
    int32_t entry = -1;
    ASSERT_TRUE(FindMenuEntry(kRowClose, &entry));
    FlushCommandState();
    winport::RunMenuModelCommand(entry);
  } else {
    frame->ActiveDocument()->FrameOf(nullptr)->close();
  }
}

TEST_F(DocumentCloseTest, ClosingTheLastDocumentLeavesNoHintAndNoPalette) {
  for (CloseWay way : {kByFileClose, kByWindowClose}) {
    SCOPED_TRACE(way == kByFileClose ? "File > Close" : "the window's close");
    if (DocManager().Documents().empty()) Frame()->OnCommand(kCmdNew);
    CDVLView* view = Frame()->ActiveView();
    ASSERT_NE(view, nullptr);
    EditCaptionWithPointerOnItsHandle(view);
    DialogScript script;
    script.Answer(QMessageBox::No);  // the caption made the document modified
    CloseActiveDocument(Frame(), way);
    EXPECT_EQ(script.boxes.size(), 1u);
    ASSERT_TRUE(DocManager().Documents().empty());
    EXPECT_EQ(FrontPage(), nullptr);
    EXPECT_EQ(Status(), "");  // what the line shows with no document: no provider, an empty pane
    EXPECT_FALSE(PaletteShown());
    Pump();  // idle passes over the empty frame bring neither back
    EXPECT_EQ(Status(), "");
    EXPECT_FALSE(PaletteShown());
  }
  // A new document's edit shows the palette again, by the page's option.
  Frame()->OnCommand(kCmdNew);
  ASSERT_NE(Frame()->ActiveView(), nullptr);
  EditCaptionWithPointerOnItsHandle(Frame()->ActiveView());
}

TEST_F(DocumentCloseTest, ClosingOneOfTwoDocumentsLeavesTheOthersState) {
  CScribbleDoc* editing = Frame()->ActiveDocument();
  ASSERT_NE(editing, nullptr);
  Frame()->OnCommand(kCmdNew);
  CScribbleDoc* other = Frame()->ActiveDocument();
  ASSERT_NE(other, editing);
  SketchObject* point = nullptr;
  {
    ScopedCurrentPage current(other->CurrentPage());
    point = FreePoint(40, 40);
    ASSERT_NE(point, nullptr);
    SelectObject(point);
  }
  // Unmodified, so no save question brings its window to the front as it closes.
  ASSERT_FALSE(other->IsModified());
  Frame()->DocumentArea()->setActiveSubWindow(editing->FrameOf(nullptr));
  ASSERT_EQ(Frame()->ActiveDocument(), editing);
  CDVLView* view = editing->GetActiveView();
  ASSERT_NE(view, nullptr);
  EditCaptionWithPointerOnItsHandle(view);

  // The window in the background goes: the edit, its hint and the palette stay.
  DialogScript script;
  other->FrameOf(nullptr)->close();
  Pump();
  ASSERT_EQ(DocManager().Documents().size(), 1u);
  EXPECT_EQ(Frame()->ActiveDocument(), editing);
  EXPECT_NE(editing->CurrentPage()->activeEditor, nullptr);
  EXPECT_EQ(Status(), kResizeHint);
  EXPECT_TRUE(PaletteShown());

  // Again with the editing window closed and the other left: its page becomes
  // the front one with its selection, the hint goes, the palette stays for it.
  Frame()->OnCommand(kCmdNew);
  other = Frame()->ActiveDocument();
  {
    ScopedCurrentPage current(other->CurrentPage());
    point = FreePoint(40, 40, true);
    ASSERT_NE(point, nullptr);
    SelectObject(point);
  }
  Frame()->DocumentArea()->setActiveSubWindow(editing->FrameOf(nullptr));
  EditCaptionWithPointerOnItsHandle(editing->GetActiveView());
  OverrideCursorPosition({-5000, -5000});  // the pointer away from every view once the window is gone
  script.Answer(QMessageBox::No);
  editing->FrameOf(nullptr)->close();
  ASSERT_EQ(DocManager().Documents().size(), 1u);
  EXPECT_EQ(Status(), "");
  Pump();
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(Frame()->ActiveDocument(), other);
  EXPECT_EQ(FrontPage(), other->CurrentPage());
  EXPECT_EQ(other->CurrentPage()->selectionHead, point);
  EXPECT_TRUE(PaletteShown());
}

}  // namespace
