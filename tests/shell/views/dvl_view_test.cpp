// The sketch view in the shown main frame: what the mouse, the wheel and the
// keys hand the engine (sketch coordinates, flags, button state), the
// coordinate rules, scrolling, repainting what the engine invalidates, the
// cursor table and printing an empty page.
#include "shell/views/dvl_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolBar>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <limits>

#include "core/base/screen_rects.h"
#include "core/model/sketch.h"
#include "core/services/colour_values.h"
#include "core/services/ui_services.h"
#include "platform/idle_pump.h"
#include "platform/input_state.h"
#include "platform/modal_qt.h"
#include "shell/dialogs/message_dlg.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/main_frame.h"
#include "shell/views/view_cursors.h"
#include "tests/shell/shell_fixture.h"
#include "winport/shell_services.h"

namespace {

class DVLViewTest : public ShellFixture {
 protected:
  QWidget* vp() { return view()->viewport(); }
  /* Sets where the pointer is, as a client point of the view. */
  void PointerAt(int x, int y) {
    QPoint g = vp()->mapToGlobal(QPoint(x, y));
    OverrideCursorPosition({g.x(), g.y()});
  }
  void Wheel(int delta) {
    QPointF at(20, 20);
    QWheelEvent e(at, vp()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp(), &e);
  }
  PointerPoint At(int x, int y) { return view()->ClientToSketch(x, y); }
  EntryCall Call(const char* name, int32_t flags, PointerPoint p) { return {name, flags, p.x, p.y}; }
};

TEST(SketchCoordinateTest, RoundsHalfUpAndHoldsTheLimits) {
  struct Case {
    double v;
    int16_t expected;
  };
  const Case cases[] = {{-0.5, 0}, {0.5, 1}, {-1.5, -1}, {2.49, 2}, {30001, 30000}, {29999.6, 30000},
                        {-30000.2, -30000}, {-1e12, -30000}, {std::numeric_limits<double>::quiet_NaN(), 30000}};
  for (const Case& c : cases) EXPECT_EQ(RoundSketchCoordinate(c.v), c.expected) << c.v;
}

TEST_F(DVLViewTest, ClientPointsBecomeSketchPointsThroughTheScrollPosition) {
  view()->SetScrollPosition(0, 100, false);
  view()->SetScrollPosition(1, 50, false);
  view()->ApplySketchMapping();
  PointerPoint p = view()->ClientToSketch(10, 20);
  EXPECT_EQ(p.x, 110);
  EXPECT_EQ(p.y, 70);
  Rect16 r = view()->ClientRectToSketch({0, 0, 40, 30});
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.bottom, 80);
  DcRect back = view()->SketchRectToClient(r);
  EXPECT_EQ(back.left, 0);
  EXPECT_EQ(back.bottom, 30);
  EXPECT_EQ(view()->ClientToSketch(40000, 0).x, 30000);
}

TEST_F(DVLViewTest, AViewNotYetShownConvertsWithoutDividingByZero) {
  CScribbleDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  CDVLView fresh(&doc);  // no initial update, no zoom read
  PointerPoint p = fresh.ClientToSketch(12, 34);
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, 34);
}

TEST_F(DVLViewTest, PressMoveReleaseHandTheEngineSketchPointsAndFlags) {
  view()->SetScrollPosition(0, 16, true);
  view()->SetScrollPosition(1, 8, true);
  Take();
  QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
  PointerAt(50, 60);  // the pointer's position now, not the event's, is what a move hands on
  QTest::mouseMove(vp(), QPoint(45, 55));
  OverrideKeysDown(kKeyShift);
  QTest::mouseRelease(vp(), Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 60));
  std::vector<EntryCall> got = Take();
  std::vector<EntryCall> pointer;
  for (const EntryCall& c : got) {
    if (c.name.rfind("Canvas", 0) == 0) pointer.push_back(c);
  }
  std::vector<EntryCall> expected = {
      Call("CanvasMouseMove", 0, {46, 48}),
      Call("CanvasMouseDown", 0, {46, 48}),
      Call("CanvasMouseMove", 0, {66, 68}),
      Call("CanvasMouseUp", kModifierShift, {66, 68}),
  };
  EXPECT_EQ(pointer, expected);
  EXPECT_FALSE(view()->ButtonHeld());
}

TEST_F(DVLViewTest, RightDoubleAndMiddleButtons) {
  OverrideKeysDown(kKeyShift);
  QTest::mousePress(vp(), Qt::RightButton, Qt::ShiftModifier, QPoint(5, 6));
  QTest::mouseRelease(vp(), Qt::RightButton, Qt::ShiftModifier, QPoint(5, 6));
  ClearInputOverrides();
  QTest::mouseDClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(7, 8));
  std::vector<EntryCall> got = CallsOf("CanvasMouseDown");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), Call("CanvasMouseDown", kModifierRightButton + kModifierShift, At(5, 6)));
  EXPECT_TRUE(CallsOf("CanvasMouseUp").empty());  // the right button sends no release
  ASSERT_EQ(CallsOf("CanvasDoubleClick").size(), 1u);
  EXPECT_EQ(CallsOf("CanvasDoubleClick")[0], Call("CanvasDoubleClick", 0, At(7, 8)));
  Take();
  frame()->Toolbox()->hide();  // the frame steps the Toolbox itself while it shows
  QTest::mousePress(vp(), Qt::MiddleButton, Qt::NoModifier, QPoint(5, 6));
  EXPECT_EQ(Take(), (std::vector<EntryCall>{{"SketchKeyCommand", kKeyRight, 1, 0}}));
  // No button stays down for later tests: QTest's double click leaves the left one pressed.
  QTest::mouseRelease(vp(), Qt::MiddleButton, Qt::NoModifier, QPoint(5, 6));
  QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(7, 8));
  EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
}

TEST_F(DVLViewTest, AltHeldAtThePressMakesItAnAltDragUntilTheRelease) {
  OverrideKeysDown(kKeyAlt | kKeyShift);
  QTest::mousePress(vp(), Qt::LeftButton, Qt::AltModifier | Qt::ShiftModifier, QPoint(10, 10));
  ASSERT_FALSE(CallsOf("CanvasMouseDown").empty());
  EXPECT_EQ(CallsOf("CanvasMouseDown")[0].flags, kModifierAlt + kModifierShift);
  EXPECT_TRUE(view()->AltDrag());
  PointerAt(20, 20);
  QTest::mouseMove(vp(), QPoint(20, 20));
  EXPECT_TRUE(view()->AltDrag());
  QTest::mouseRelease(vp(), Qt::LeftButton, Qt::AltModifier, QPoint(20, 20));
  EXPECT_FALSE(view()->AltDrag());
}

TEST_F(DVLViewTest, ThePressThatActivatedTheDocumentIsSwallowed) {
  doc()->pressedInView = true;
  QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(CallsOf("CanvasMouseDown").empty());
  EXPECT_FALSE(doc()->pressedInView);
  QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(CallsOf("CanvasMouseDown").size(), 1u);  // the next press does reach the engine
  QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));  // no button stays down for later tests
}

TEST_F(DVLViewTest, TheWheelStepsTheToolboxOnlyWhileItShows) {
  ASSERT_TRUE(IsToolboxVisible());
  struct Case {
    int delta;
    std::vector<EntryCall> keys;
  };
  const Case cases[] = {
      {240, {{"SketchKeyCommand", kKeyUp, 1, 0}, {"SketchKeyCommand", kKeyUp, 1, 0}}},
      {60, {{"SketchKeyCommand", kKeyUp, 1, 0}}},
      {-120, {{"SketchKeyCommand", kKeyDown, 1, 0}}},
  };
  for (const Case& c : cases) {
    Take();
    Wheel(c.delta);
    EXPECT_EQ(Take(), c.keys) << c.delta;
  }
  frame()->Toolbox()->hide();
  ASSERT_FALSE(IsToolboxVisible());
  int before = view()->verticalScrollBar()->value();
  Wheel(-240);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(view()->verticalScrollBar()->value(), before);
}

TEST_F(DVLViewTest, ScrollLinesAreEightPixelsAndTheThumbStopsAtMaximumLessPage) {
  QScrollBar* bar = view()->verticalScrollBar();
  int before = view()->Scroll(1).position;
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view()->Scroll(1).position, before + 8);
  EXPECT_EQ(bar->value(), before + 8);
  EXPECT_EQ(view()->ClientToSketch(0, 0).y, before + 8);  // the port scrolled with it
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(view()->Scroll(1).position, before);
  const ScrollInfo& info = view()->Scroll(1);
  bar->setSliderDown(true);
  bar->setSliderPosition(info.maximum + 500);
  bar->setSliderDown(false);
  EXPECT_EQ(view()->Scroll(1).position, info.maximum - info.page);
}

TEST_F(DVLViewTest, WhatTheEngineInvalidatesIsRepaintedAndNothingElse) {
  Sketch* p = page();
  ColorRef background = Rgb(10, 200, 30);
  p->prefs.colours.colours[kColourBackground] = background;
  {
    ScopedCurrentPage current(p);
    EmptyRect(&p->invalidRect);
    p->invalidRect = {40, 40, 60, 60};
    RefreshView(1);
  }
  DrawPort* port = nullptr;
  ASSERT_TRUE(view()->GetDrawPort(&port));
  // The window's own pixels, at sketch points (one unit is one pixel).
  auto pixel = [&](int x, int y) { return static_cast<ColorRef>(port->windowDc->GetPixel(x, y) & 0xFFFFFF); };
  EXPECT_EQ(pixel(50, 50), background);
  EXPECT_EQ(pixel(34, 34), background);  // the invalid rectangle grows by 7
  EXPECT_NE(pixel(200, 200), background);
  EXPECT_TRUE(IsEmptyRect(p->invalidRect));
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(DVLViewTest, AFrameThatDrawsTheSamePixelsAgainRepaintsNothing) {
  Sketch* p = page();
  DrawPort* port = nullptr;
  ASSERT_TRUE(view()->GetDrawPort(&port));
  // The window's front image against the off-screen image, every pixel.
  auto sameAsImage = [&] {
    DcPixels shown = port->windowDc->LockPixels(), image = port->imageDc->LockPixels();
    for (int y = 0; y < std::min(shown.height, image.height); ++y)
      for (int x = 0; x < std::min(shown.width, image.width); ++x)
        if (shown.bits[y * shown.stride + x] != image.bits[y * image.stride + x]) return false;
    return true;
  };
  // A motion frame: the tick asks for a repaint, the idle step draws it at once.
  auto frame = [&] {
    ScopedCurrentPage current(p);
    p->invalidRect = {40, 40, 60, 60};
    RefreshView(0);
    RefreshView(1);
  };
  QApplication::processEvents();
  PaintCounter counter(vp());
  p->prefs.colours.colours[kColourBackground] = Rgb(30, 60, 220);
  frame();
  QApplication::processEvents();
  EXPECT_GE(counter.paints, 1);
  EXPECT_EQ(static_cast<ColorRef>(port->windowDc->GetPixel(50, 50) & 0xFFFFFF), Rgb(30, 60, 220));
  EXPECT_TRUE(sameAsImage());
  counter.paints = 0;
  frame();
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 0);
  // Asked for without drawing now, the rectangle is drawn by the window's paint.
  p->prefs.colours.colours[kColourBackground] = Rgb(200, 10, 10);
  {
    ScopedCurrentPage current(p);
    p->invalidRect = {100, 100, 120, 120};
    RefreshView(0);
  }
  QApplication::processEvents();
  EXPECT_GE(counter.paints, 1);
  EXPECT_EQ(static_cast<ColorRef>(port->windowDc->GetPixel(110, 110) & 0xFFFFFF), Rgb(200, 10, 10));
  EXPECT_TRUE(sameAsImage());
  QRgb c = vp()->grab().toImage().pixel(110, 110);
  EXPECT_EQ(Rgb(static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)), static_cast<uint8_t>(qBlue(c))),
            Rgb(200, 10, 10));
}

// A motion frame inside an idle pass: the tick asks for a repaint of one
// rectangle and the idle step draws another at once. What the drawing copied
// is painted before the pass ends; an owed paint the drawing covered is
// settled by it (the queued events then paint nothing), one it did not cover
// is still painted after them.
TEST_F(DVLViewTest, AFrameOfAnIdlePassIsPaintedBeforeThePassEnds) {
  Sketch* p = page();
  DrawPort* port = nullptr;
  ASSERT_TRUE(view()->GetDrawPort(&port));
  auto shown = [&](int x, int y) { return static_cast<ColorRef>(port->windowDc->GetPixel(x, y) & 0xFFFFFF); };
  struct Case {
    Rect16 owed, drawn;   // asked for without drawing now; drawn at once
    int laterPaints;      // paints the queued events still bring
  };
  const Case cases[] = {
      {{40, 40, 60, 60}, {40, 40, 60, 60}, 0},
      {{200, 200, 220, 220}, {40, 40, 60, 60}, 1},
  };
  const Case* frame = nullptr;
  ColorRef colour = 0;
  StartIdlePump([&](int32_t) {
    if (!frame) return false;
    ScopedCurrentPage current(p);
    p->prefs.colours.colours[kColourBackground] = colour;
    p->invalidRect = frame->owed;
    RefreshView(0);
    p->invalidRect = frame->drawn;
    RefreshView(1);
    return false;
  });
  uint8_t shade = 20;
  for (const Case& c : cases) {
    QApplication::processEvents();
    colour = Rgb(shade, 120, 200);
    shade += 40;
    frame = &c;
    PaintCounter counter(vp());
    ASSERT_TRUE(RunIdlePass());
    frame = nullptr;
    EXPECT_GE(counter.paints, 1) << c.owed.left;
    EXPECT_EQ(shown(50, 50), colour) << c.owed.left;
    counter.paints = 0;
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, c.laterPaints) << c.owed.left;
    EXPECT_EQ(shown(c.owed.left + 10, c.owed.top + 10), colour) << c.owed.left;
  }
  StopIdlePump();
}

TEST_F(DVLViewTest, TheWindowShowsThePageItPaints) {
  auto shown = [&](int x, int y) {
    QRgb c = vp()->grab().toImage().pixel(x, y);
    return Rgb(static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)), static_cast<uint8_t>(qBlue(c)));
  };
  EXPECT_EQ(shown(100, 100), page()->prefs.colours.colours[kColourBackground]);
  page()->prefs.colours.colours[kColourBackground] = Rgb(200, 30, 90);
  view()->InvalidateSketchRect(nullptr, true, false);
  EXPECT_EQ(shown(100, 100), Rgb(200, 30, 90));
  // A resize paints the new part too.
  view()->window()->resize(view()->window()->size() + QSize(120, 80));
  QTest::qWait(20);
  EXPECT_EQ(shown(vp()->width() - 5, vp()->height() - 5), Rgb(200, 30, 90));
}

TEST_F(DVLViewTest, TheCursorFollowsTheHoverStateAndTheBusyFlag) {
  struct Case {
    int32_t hover;
    Qt::CursorShape shape;
  };
  const Case cases[] = {{13, Qt::IBeamCursor}, {16, Qt::SizeHorCursor}, {17, Qt::SizeVerCursor},
                        {9, Qt::CrossCursor},  {0, Qt::ArrowCursor}};
  for (const Case& c : cases) {
    answers.hoverCursor = c.hover;
    view()->SetViewCursor();
    EXPECT_EQ(vp()->cursor().shape(), c.shape) << c.hover;
  }
  answers.hoverCursor = 13;
  winport::SetLongOperationBusy(true);
  view()->SetViewCursor();
  EXPECT_EQ(vp()->cursor().shape(), Qt::WaitCursor);
  winport::SetLongOperationBusy(false);
  EXPECT_EQ(CursorOfHoverState(99), ViewCursor::kPlain);
}

// A cursor set or taken off the viewport by other code is set back by the next update, though the state is the same.
TEST_F(DVLViewTest, TheCursorChangedByOtherCodeIsSetBack) {
  answers.hoverCursor = 13;
  view()->SetViewCursor();
  ASSERT_EQ(vp()->cursor().shape(), Qt::IBeamCursor);
  vp()->setCursor(Qt::ForbiddenCursor);
  view()->SetViewCursor();
  EXPECT_EQ(vp()->cursor().shape(), Qt::IBeamCursor);
  vp()->unsetCursor();
  view()->SetViewCursor();
  EXPECT_TRUE(vp()->testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(vp()->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(DVLViewTest, PrintingAnEmptyPageShowsAlert415AndNoPrintDialog) {
  std::vector<std::string> seen;
  QString caption, text;
  SetModalDriver([&](QDialog* d) {
    seen.push_back(d->metaObject()->className());
    caption = d->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(d)) text = box->text();
    if (auto* message = qobject_cast<CMessageDlg*>(d)) text = message->Text();
    d->reject();
  });
  answers.printable = false;
  view()->OnFilePrint();
  EXPECT_EQ(seen, (std::vector<std::string>{"CMessageDlg"})) << "the engine's alert is the message dialog";
  EXPECT_EQ(caption.toStdString(), "Printing Problem");
  EXPECT_EQ(text.toStdString(), "This sketch contains no printable objects.");
  EXPECT_TRUE(CallsOf("PrintPage").empty());
  seen.clear();
  view()->OnFilePrintPreview();
  EXPECT_EQ(seen, (std::vector<std::string>{"CMessageDlg"}));
  EXPECT_EQ(caption.toStdString(), "Printing Problem");
  seen.clear();
  answers.printable = true;
  view()->OnFilePrint();  // the print dialog comes, and is cancelled
  EXPECT_EQ(seen, (std::vector<std::string>{"QPrintDialog"}));
  seen.clear();
  CDVLView::PreviewRunner runner = CDVLView::SetPreviewRunner(nullptr);
  view()->OnFilePrintPreview();  // no preview can start
  CDVLView::SetPreviewRunner(runner);
  EXPECT_EQ(text.toStdString(), "Command failed.");
}

TEST_F(DVLViewTest, EveryTileIsPrintedInOrder) {
  answers.printable = true;
  answers.printPages = 3;
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  QTemporaryDir dir;
  printer.setOutputFileName(dir.filePath("page.pdf"));
  EXPECT_TRUE(view()->PrintOnPrinter(&printer));
  std::vector<int32_t> tiles;
  for (const EntryCall& c : CallsOf("PrintPage")) tiles.push_back(c.flags);
  EXPECT_EQ(tiles, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(DVLViewTest, DeleteAndBackspaceEditAFocusedFieldAndElseReachTheSketch) {
  QTest::keyClick(view(), Qt::Key_Delete);
  QTest::keyClick(view(), Qt::Key_Backspace);
  std::vector<EntryCall> keys = CallsOf("SketchKeyCommand");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].flags, kKeyDelete);
  EXPECT_EQ(keys[1].flags, kKeyBackspace);
  Take();
  auto* field = new QLineEdit(QStringLiteral("abc"), frame()->TextPalette());
  frame()->TextPalette()->addWidget(field);
  frame()->TextPalette()->show();
  field->setFocus();
  field->setCursorPosition(1);
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(field->text().toStdString(), "c");
  EXPECT_TRUE(CallsOf("SketchKeyCommand").empty());
  EXPECT_TRUE(CallsOf("MapKeyToCommand").empty());
}

TEST_F(DVLViewTest, TypedCharactersGoToTheSketch) {
  view()->setFocus();
  QTest::keyClicks(view(), "+!");
  std::vector<EntryCall> chars = CallsOf("SketchKeyChar");
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].flags, '+');
  EXPECT_EQ(chars[1].flags, '!');
}

/*
** The scripted construction of the point and segment tools, as far as the
** view's part goes: each click and the drag reach the engine as presses,
** moves and releases at the sketch points under the pointer.
*/
TEST_F(DVLViewTest, AScriptedClickSequenceReachesTheEngineInOrder) {
  auto click = [&](int x, int y) {
    PointerAt(x, y);
    QTest::mouseMove(vp(), QPoint(x, y));
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
  };
  click(100, 100);  // the point tool: two points
  click(200, 120);
  click(100, 200);  // the segment tool: two clicks
  click(220, 240);
  QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(220, 240));  // drag its endpoint
  PointerAt(260, 260);
  QTest::mouseMove(vp(), QPoint(260, 260));
  QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(260, 260));
  std::vector<EntryCall> downs = CallsOf("CanvasMouseDown"), ups = CallsOf("CanvasMouseUp");
  ASSERT_EQ(downs.size(), 5u);
  ASSERT_EQ(ups.size(), 5u);
  EXPECT_EQ(downs[0], Call("CanvasMouseDown", 0, At(100, 100)));
  EXPECT_EQ(downs[3], Call("CanvasMouseDown", 0, At(220, 240)));
  EXPECT_EQ(ups[4], Call("CanvasMouseUp", 0, At(260, 260)));
  std::vector<EntryCall> moves = CallsOf("CanvasMouseMove");
  EXPECT_EQ(moves.back(), Call("CanvasMouseMove", 0, At(260, 260)));
}

}  // namespace
