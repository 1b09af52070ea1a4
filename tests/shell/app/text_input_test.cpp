// Text typed into a caption in the running program, offscreen: the text
// tool's double click opens an editor, an input method's pre-edit string
// stays out of the text, its commit goes in as one edit, keys and key
// presses with text reach the editor, the candidate window is placed at the
// caret, and the caption draws its Chinese text. With DRAVELIN_SHOTS naming
// a folder, the main window is saved there as a picture at each step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "interact/toolbox/toolbox.h"
#include "platform/input_state.h"
#include "shell/app/sketch_app.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "tests/support/markup_test_util.h"
#include "text/editor/markup_editor.h"
#include "text/labels/object_text.h"
#include "text/markup/markup_node.h"
#include "text/sketch/text_styles.h"
#include "winport/engine_entries.h"
#include "winport/menu_builder_qt.h"
#include "tests/shell/app/program_args.h"

namespace {

class TextInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QStandardPaths::setTestModeEnabled(true);
    args_ = std::make_unique<ProgramArgs>(std::vector<std::string>{"-pref", dir_.filePath("prefs.dat").toStdString()});
    app_ = std::make_unique<CSketchApp>(args_->argc, args_->argv.data());
    ASSERT_TRUE(app_->InitInstance());
    app_->MainFrame()->resize(900, 640);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app_->MainFrame()));
    view_ = app_->MainFrame()->ActiveView();
    ASSERT_NE(view_, nullptr);
    view_->setFocus();
    {
      ScopedCurrentPage current(Page());
      ASSERT_TRUE(SelectTool(kToolText));
    }
  }
  void TearDown() override {
    app_.reset();
    InstallEngineEntries({});
    ClearInputOverrides();
  }

  Sketch* Page() { return view_->GetViewPage(); }
  MarkupEditor* Editor() { return Page() ? Page()->activeEditor : nullptr; }
  std::string Text() { return Editor() ? PlainTextOf(Editor()->root) : ""; }
  void Pump() {
    for (int i = 0; i < 3; ++i) {
      app_->OnIdle(i);
      QApplication::processEvents();
    }
  }
  void Shot(const char* name) {
    Pump();
    if (const char* folder = std::getenv("DRAVELIN_SHOTS")) {
      app_->MainFrame()->grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
    }
  }
  void SendIm(const QString& preedit, const QString& commit) {
    QInputMethodEvent event(preedit, {});
    if (!commit.isNull()) event.setCommitString(commit);
    QApplication::sendEvent(view_, &event);
  }
  void Key(int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(view_, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(view_, &release);
  }
  /* The first action of the menu bar's menus (and their submenus) that the test accepts. */
  template <class Accept>
  QAction* MenuAction(Accept accept) {
    std::vector<QMenu*> menus;
    for (QAction* a : app_->MainFrame()->menuBar()->actions()) {
      if (a->menu()) menus.push_back(a->menu());
    }
    while (!menus.empty()) {
      QMenu* m = menus.back();
      menus.pop_back();
      emit m->aboutToShow();  // the menu's items take their state as it opens
      for (QAction* a : m->actions()) {
        if (accept(a)) return a;
        if (a->menu()) menus.push_back(a->menu());
      }
    }
    return nullptr;
  }

  /* Dark pixels of the viewport's picture inside a sketch rectangle. */
  int32_t InkIn(const Rect16& r) {
    Pump();
    const QImage image = view_->viewport()->grab().toImage();
    const DcRect client = view_->SketchRectToClient(r);
    int32_t ink = 0;
    for (int y = std::max(0, client.top); y < std::min(image.height(), client.bottom); ++y) {
      for (int x = std::max(0, client.left); x < std::min(image.width(), client.right); ++x) {
        if (qGray(image.pixel(x, y)) < 128) ++ink;
      }
    }
    return ink;
  }

  QTemporaryDir dir_;
  std::unique_ptr<ProgramArgs> args_;
  std::unique_ptr<CSketchApp> app_;
  CDVLView* view_ = nullptr;
};

TEST_F(TextInputTest, ChineseThroughTheInputMethodAndKeysGoIntoTheCaption) {
  const QPoint at(150, 120);
  EXPECT_FALSE(app_->MainFrame()->TextPalette()->isVisible());
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, at);
  Pump();
  ASSERT_NE(Editor(), nullptr);
  EXPECT_TRUE(app_->MainFrame()->TextPalette()->isVisible());  // the page's option shows it while a caption is edited
  EXPECT_TRUE(view_->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_TRUE(view_->inputMethodQuery(Qt::ImEnabled).toBool());
  Shot("1_new_caption");

  // The pre-edit string is the window's alone.
  SendIm(QStringLiteral("ni"), QString());
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Editor()->selectionStart, 0);
  EXPECT_EQ(view_->Preedit(), QStringLiteral("ni"));
  Shot("2_preedit");

  // The commit goes in whole: two positions, the caret after them, one step of the editor's undo.
  SendIm(QString(), QStringLiteral("你好"));
  EXPECT_EQ(Text(), "你好");
  EXPECT_EQ(Editor()->root->positions, 2);
  EXPECT_EQ(Editor()->selectionStart, 2);
  EXPECT_TRUE(view_->Preedit().isEmpty());
  ASSERT_TRUE(EditorCanUndo(Editor(), false));
  Shot("3_committed");

  // The candidate window goes by the caret's line.
  QRect caret;
  ASSERT_TRUE(view_->CaretRect(&caret));
  EXPECT_EQ(view_->inputMethodQuery(Qt::ImCursorRectangle).toRect(), caret);
  EXPECT_GT(caret.height(), 8);

  // Backspace removes the last character alone; a key press's text is typed.
  Key(Qt::Key_Backspace);
  Pump();
  EXPECT_EQ(Text(), "你");
  Key(Qt::Key_A, QStringLiteral("a"));
  Pump();
  EXPECT_EQ(Text(), "你a");
  {
    ScopedCurrentPage current(Page());
    EditorUndo(Editor(), true);
  }
  EXPECT_EQ(Text(), "");  // the whole run of edits since the editor opened
  SendIm(QString(), QStringLiteral("你好 世界"));
  Shot("4_typed");
  const Rect16 frame = Editor()->frame;
  EXPECT_GT(InkIn(frame), 40);  // the Chinese characters drawn in the editor

  // A click outside ends the edit: the caption draws its text itself.
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, QPoint(600, 450));
  Pump();
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_FALSE(view_->testAttribute(Qt::WA_InputMethodEnabled));
  SketchObject* caption = nullptr;
  for (SketchObject* o = Page()->firstObject; o; o = o->orderNext) {
    if (o->kind == kKindCaption) caption = o;
  }
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(PlainTextOf(caption->textTree), "你好 世界");
  EXPECT_GT(InkIn(caption->bounds), 40);
  Shot("5_caption");

  // The text bar, shown since the edit began (the page's option), its Bold button, and Increase
  // Size from the Text submenu; the Display menu offers to hide the bar.
  ASSERT_TRUE(app_->MainFrame()->TextPalette()->isVisible());
  EXPECT_NE(MenuAction([](QAction* a) { return a->text().startsWith(QStringLiteral("隐藏文本栏")); }), nullptr);
  QAction* bold = nullptr;
  for (QAction* a : app_->MainFrame()->TextPalette()->actions()) {
    if (a->data().toInt() == 32882) bold = a;
  }
  ASSERT_NE(bold, nullptr);
  bold->trigger();
  Pump();
  EXPECT_EQ(ResolvedObjectTextStyle(caption).bold, kStyleOn);
  const int16_t size = ResolvedObjectTextStyle(caption).size;
  QAction* larger = MenuAction([](QAction* a) { return a->data().toInt() == winport::kIncreaseSizeId; });
  ASSERT_NE(larger, nullptr);
  ASSERT_TRUE(larger->isEnabled());
  larger->trigger();
  Pump();
  EXPECT_GT(ResolvedObjectTextStyle(caption).size, size);
  Shot("6_bold_larger");

  // The arrow drags the selected caption's width handle: the text wraps to the new width.
  {
    ScopedCurrentPage current(Page());
    ASSERT_TRUE(SelectTool(kToolTranslateArrow));
  }
  const DcRect handleBox = view_->SketchRectToClient(caption->bounds);
  const QPoint handle(handleBox.right - 2, handleBox.bottom - 2);
  const int32_t wideBefore = caption->bounds.right - caption->bounds.left;
  QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, handle);
  const QPoint narrower(handle.x() - 35, handle.y());
  const QPoint global = view_->viewport()->mapToGlobal(narrower);
  OverrideCursorPosition({global.x(), global.y()});
  QTest::mouseMove(view_->viewport(), narrower);
  QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, narrower);
  Pump();
  EXPECT_LT(caption->bounds.right - caption->bounds.left, wideBefore);
  EXPECT_GT(caption->bounds.bottom - caption->bounds.top, 20);  // two lines now
  Shot("6b_width_dragged");
  {
    ScopedCurrentPage current(Page());
    ASSERT_TRUE(SelectTool(kToolText));
  }

  // A double click of the text tool on it edits it again: the word under the pointer selected.
  const DcRect box = view_->SketchRectToClient(caption->bounds);
  const QPoint word(box.left + 8, (box.top + box.bottom) / 2);
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, word);
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, word);
  Pump();
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(caption->hidden, kHiddenBySystem);
  Shot("7_editing_again");
}

}  // namespace
