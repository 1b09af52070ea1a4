// The program with a picture: a PNG put on the clipboard is pasted through
// Edit > Paste, resized by dragging its handle with Shift held, saved and
// opened again; a picture and a construction copied through Edit > Copy are
// pasted in another document. The main window is written as PNG files along
// the way (picture_paste_*.png in the test's folder) for looking at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/command_refresh.h"
#include "kinds/data/picture_kind_data.h"
#include "platform/input_state.h"
#include "kinds/pictures/pictures.h"
#include "core/model/construction_codes.h"
#include "core/model/selection.h"
#include "tests/support/test_constructions.h"
#include "shell/app/sketch_app.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "winport/engine_entries.h"
#include "tests/shell/app/program_args.h"

namespace {

/* A 120 x 80 picture: a blue frame, a red disc and a transparent hole in the middle. */
QByteArray Png() {
  QImage image(120, 80, QImage::Format_ARGB32);
  image.fill(qRgba(255, 255, 255, 255));
  QPainter p(&image);
  p.fillRect(0, 0, 120, 8, QColor(0, 0, 200));
  p.fillRect(0, 72, 120, 8, QColor(0, 0, 200));
  p.setBrush(QColor(220, 0, 0));
  p.setPen(Qt::NoPen);
  p.drawEllipse(10, 14, 50, 50);
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.fillRect(75, 25, 30, 30, Qt::transparent);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

/* The pictures of a page in construction order. */
std::vector<SketchObject*> Pictures(const Sketch* page) {
  std::vector<SketchObject*> found;
  for (SketchObject* o = page ? page->firstObject : nullptr; o; o = o->orderNext) {
    if (o->kind == kKindPicture) found.push_back(o);
  }
  return found;
}

/* The bytes of a block. */
std::vector<uint8_t> BytesOf(GlobalHandle block) {
  return {GlobalHandleData(block), GlobalHandleData(block) + GlobalHandleSize(block)};
}

/* The menu action whose text starts with the text, in the menu bar's menus. */
QAction* FindAction(QMenuBar* bar, const QString& start) {
  for (QAction* top : bar->actions()) {
    if (!top->menu()) continue;
    for (QAction* a : top->menu()->actions()) {
      if (a->text().startsWith(start)) return a;
    }
  }
  return nullptr;
}

class PicturePasteTest : public ::testing::Test {
 protected:
  void SetUp() override { QStandardPaths::setTestModeEnabled(true); }
  void TearDown() override {
    InstallEngineEntries({});
    ClearInputOverrides();
  }
  void Shot(CSketchApp& app, const char* name) {
    app.MainFrame()->grab().save(QString("picture_paste_%1.png").arg(name));
  }
  QTemporaryDir dir_;
};

TEST_F(PicturePasteTest, APastedPictureIsResizedSavedAndOpenedAgain) {
  ProgramArgs args({"-pref", dir_.filePath("Dravelin Preferences.dat").toStdString()});
  CSketchApp app(args.argc, args.argv.data());
  ASSERT_TRUE(app.InitInstance());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app.MainFrame()));
  QTest::qWait(50);  // the views take their sizes
  auto* data = new QMimeData;
  data->setData("image/png", Png());
  QApplication::clipboard()->setMimeData(data);
  for (int i = 0; i < 4; ++i) app.OnIdle(i);
  FlushCommandState();

  QAction* paste = FindAction(app.MainFrame()->menuBar(), QString::fromUtf8("粘贴图片"));
  ASSERT_NE(paste, nullptr) << "Edit > Paste names a picture";
  ASSERT_TRUE(paste->isEnabled());
  paste->trigger();
  app.OnIdle(0);
  CScribbleDoc* doc = app.MainFrame()->ActiveDocument();
  ASSERT_NE(doc, nullptr);
  std::vector<SketchObject*> pictures = Pictures(doc->CurrentPage());
  ASSERT_EQ(pictures.size(), 1u);
  SketchObject* picture = pictures[0];
  EXPECT_EQ(picture->bounds.right - picture->bounds.left, 120);
  EXPECT_EQ(picture->bounds.bottom - picture->bounds.top, 80);
  EXPECT_TRUE(IsSelected(picture));
  Shot(app, "1_pasted");

  // Drag the bottom-right handle 60 pixels on with Shift held: the proportions of 120 x 80 stay.
  CDVLView* view = app.MainFrame()->ActiveView();
  ASSERT_NE(view, nullptr);
  const QPoint corner(picture->bounds.right - 2, picture->bounds.bottom - 2);  // client = sketch here
  const PointerPoint at = view->ClientToSketch(corner.x(), corner.y());
  ASSERT_EQ(at.x, corner.x());
  QWidget* viewport = view->viewport();
  OverrideKeysDown(kKeyShift);  // held through the drag, for the idle passes' pointer events too
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, corner);
  for (int step = 1; step <= 6; ++step) {
    const QPoint to = corner + QPoint(10 * step, 3 * step);
    const QPoint global = viewport->mapToGlobal(to);
    OverrideCursorPosition({global.x(), global.y()});  // the view takes the pointer's position, not the event's
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::ShiftModifier);
    QApplication::sendEvent(viewport, &move);
    app.OnIdle(0);
  }
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ShiftModifier, corner + QPoint(60, 18));
  app.OnIdle(0);
  const int width = picture->bounds.right - picture->bounds.left;
  EXPECT_GT(width, 150);
  EXPECT_EQ(picture->bounds.bottom - picture->bounds.top, width * 80 / 120) << "kept in proportion";
  Shot(app, "2_resized");

  const QString path = dir_.filePath("picture.dvl");
  ASSERT_TRUE(doc->DoSave(path, true));
  const Rect16 saved = picture->bounds;
  const std::vector<uint8_t> dib(GlobalHandleData(PictureOf(picture)->data.dib),
                                 GlobalHandleData(PictureOf(picture)->data.dib) +
                                     GlobalHandleSize(PictureOf(picture)->data.dib));
  doc->OnCloseDocument();
  app.OnIdle(0);
  CScribbleDoc* reopened = app.OpenDocumentFile(path.toStdString());
  ASSERT_NE(reopened, nullptr);
  // The document window as the first one was (in this run the stored size is the new frame's before its layout).
  for (QWidget* w = reopened->GetActiveView(); w; w = w->parentWidget()) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) sub->resize(640, 460);
  }
  QTest::qWait(50);
  app.OnIdle(0);
  pictures = Pictures(reopened->CurrentPage());
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0]->bounds.left, saved.left);
  EXPECT_EQ(pictures[0]->bounds.right, saved.right);
  EXPECT_EQ(pictures[0]->bounds.bottom, saved.bottom);
  const PictureData& back = PictureOf(pictures[0])->data;
  EXPECT_EQ(std::vector<uint8_t>(GlobalHandleData(back.dib), GlobalHandleData(back.dib) + GlobalHandleSize(back.dib)),
            dib);
  Shot(app, "3_reopened");
  QApplication::clipboard()->clear();
}

TEST_F(PicturePasteTest, APictureAndAConstructionGoThroughEditCopyIntoAnotherDocument) {
  ProgramArgs args({"-pref", dir_.filePath("Dravelin Preferences.dat").toStdString()});
  CSketchApp app(args.argc, args.argv.data());
  ASSERT_TRUE(app.InitInstance());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app.MainFrame()));
  auto* data = new QMimeData;
  data->setData("image/png", Png());
  QApplication::clipboard()->setMimeData(data);
  auto refresh = [&app] {
    for (int i = 0; i < 4; ++i) app.OnIdle(i);
    FlushCommandState();
  };
  refresh();
  QMenuBar* bar = app.MainFrame()->menuBar();
  FindAction(bar, QString::fromUtf8("粘贴图片"))->trigger();
  CScribbleDoc* first = app.MainFrame()->ActiveDocument();
  std::vector<SketchObject*> pictures = Pictures(first->CurrentPage());
  ASSERT_EQ(pictures.size(), 1u);
  const std::vector<uint8_t> dib = BytesOf(PictureOf(pictures[0])->data.dib);

  // The picture alone, copied: its own bitmap goes, and a new document pastes it.
  QApplication::clipboard()->clear();
  refresh();
  QAction* copy = FindAction(bar, QString::fromUtf8("复制(&C)"));
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy->isEnabled());
  copy->trigger();
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasImage());
  app.MainFrame()->OnCommand(kCmdNew);
  refresh();
  CScribbleDoc* second = app.MainFrame()->ActiveDocument();
  ASSERT_NE(second, first);
  QAction* paste = FindAction(bar, QString::fromUtf8("粘贴图片"));
  ASSERT_NE(paste, nullptr);
  ASSERT_TRUE(paste->isEnabled()) << "the flags followed the clipboard";
  paste->trigger();
  app.OnIdle(0);
  pictures = Pictures(second->CurrentPage());
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(BytesOf(PictureOf(pictures[0])->data.dib), dib) << "the same bitmap";
  Shot(app, "4_copied_picture");

  // A segment copied in the second document is pasted as a construction in the first.
  DeselectAll();
  SketchObject* segment = nullptr;
  {
    ScopedCurrentPage current(second->CurrentPage());
    segment = Construct(kCodeSegment, {FreePoint(300, 60), FreePoint(420, 140)});
    ASSERT_NE(segment, nullptr);
    DeselectAll();
    SelectObject(segment);
  }
  refresh();
  copy->trigger();
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat("application/x-dvl400-script"));
  app.MainFrame()->DocumentArea()->activatePreviousSubWindow();
  refresh();
  ASSERT_EQ(app.MainFrame()->ActiveDocument(), first);
  paste = FindAction(bar, QString::fromUtf8("粘贴(&P)"));
  ASSERT_NE(paste, nullptr) << "a construction on the clipboard: plain Paste";
  ASSERT_TRUE(paste->isEnabled());
  paste->trigger();
  app.OnIdle(0);
  int32_t segments = 0, points = 0;
  for (SketchObject* o = first->CurrentPage()->firstObject; o; o = o->orderNext) {
    segments += o->constructionCode == kCodeSegment;
    points += o->kind == kKindPoint;
  }
  EXPECT_EQ(segments, 1);
  EXPECT_EQ(points, 2);
  Shot(app, "5_pasted_construction");
  QApplication::clipboard()->clear();
}

}  // namespace
