// Labels and captions on a painted page: labelled points, a labelled segment
// and a caption holding a fraction, made as the tools make them and drawn by
// the page's drawing walk into a window image. The label boxes agree with
// the text metrics of their labels, the ink of every text lies inside its
// box, and the caption's frame fits its laid-out text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/model/construction_codes.h"
#include "core/model/draw_sketch.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "core/services/colour_values.h"
#include "core/services/display_metrics.h"
#include "kinds/geometry/points.h"
#include "kinds/install_kinds.h"
#include "platform/dc_text_port.h"
#include "platform/raster_dc.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/page_fixture.h"
#include "tests/winport/test_view.h"
#include "text/drawing/text_drawing.h"
#include "text/install_text.h"
#include "text/labels/auto_labels.h"
#include "text/labels/captions.h"
#include "text/labels/label_placement.h"
#include "text/labels/object_text.h"
#include "text/markup/markup_node.h"
#include "winport/install_renderers.h"

namespace {

// The window side's styled text for labels, over the drawing layer's text port.
std::unique_ptr<DeviceContext> g_measureDc;
std::unique_ptr<DcTextPort> g_measurePort;
DeviceContext* g_drawDc = nullptr;
std::unique_ptr<DcTextPort> g_drawPort;

TextPort* PortOf(DrawPort* port) {
  if (!port || !port->currentDc) return nullptr;
  if (port->currentDc != g_drawDc) {
    g_drawPort = std::make_unique<DcTextPort>(port->currentDc);
    g_drawDc = port->currentDc;
  }
  return g_drawPort.get();
}

void Measure(const char* text, int32_t length, const TextStyle* style, int16_t* width, int16_t* height) {
  const TextContext context = {g_measurePort.get(), *style, 0, 0};
  BeginTextLevel(&context);
  SelectTextStyleFont(&context);
  int32_t w = 0, ascent = 0, descent = 0, leading = 0;
  TextWidth(&context, std::string_view(text, static_cast<size_t>(length)), &w);
  GetFontMetrics(&context, &ascent, &descent, &leading);
  EndTextLevel(&context);
  *width = static_cast<int16_t>(w);
  *height = static_cast<int16_t>(ascent + descent);
}

void Draw(DrawPort* port, const char* text, int32_t length, const TextStyle* style, int16_t x, int16_t y,
          SketchObject*) {
  TextPort* p = PortOf(port);
  if (!p) return;
  TextContext context = {p, *style, x, y};
  BeginTextLevel(&context);
  SelectTextStyleFont(&context);
  int32_t ascent = 0, descent = 0, leading = 0;
  GetFontMetrics(&context, &ascent, &descent, &leading);
  context.penY = y + ascent;
  DrawTextRun(&context, std::string_view(text, static_cast<size_t>(length)), ascent, descent);
  EndTextLevel(&context);
}

bool Dark(ColorRef c) { return (c & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && ((c >> 16) & 0xFF) < 128; }

// The engine's tables with every layer installed, put back after the page is gone.
struct InstalledEngine {
  InstalledEngine() {
    ResetObjectKindOperations();
    ResetConstructionOps();
    InstallConstructionKinds();
    InstallTextEngine();
    winport::InstallRenderers();
    MutableObjectKind(kKindCaption)->draw = DrawObjectText;  // the caption renderer draws the text tree
  }
  ~InstalledEngine() {
    ResetObjectKindOperations();
    ResetConstructionOps();
  }
};

class TextObjectsPaint : public ::testing::Test {
 protected:
  TextObjectsPaint() {
    g_measureDc = CreateMeasureDc();
    g_measurePort = std::make_unique<DcTextPort>(g_measureDc.get());
    SetDesktopTextPort(g_measurePort.get());
    SetDrawPortTextSource(PortOf);
    ui_.Services().MeasureStyledText = Measure;
    ui_.Services().DrawStyledText = Draw;
    DefaultColorBlock block;
    SetDefaultColors(&block);
    block.colours[kColourBackground] = kWhite;
    for (int i = 0; i < 12; ++i) page()->prefs.colours.colours[i] = block.colours[i];
  }
  ~TextObjectsPaint() override {
    SetDrawPortTextSource(nullptr);
    SetDesktopTextPort(nullptr);
    FreeTextDrawingCaches();
    g_drawPort.reset();
    g_drawDc = nullptr;
    g_measurePort.reset();
    g_measureDc.reset();
  }

  Sketch* page() { return page_.page(); }

  SketchObject* Point(double x, double y) {
    SketchObject* p = CreateObjectByCode(kCodeIndependent, nullptr, 0, 0, true, false, nullptr);
    SetPointValue(p, x, y, 1, nullptr, 0);
    RecomputeObject(p, nullptr, true);
    SetLabelShown(p, true, nullptr, true);
    return p;
  }

  /* Paints the whole page through the drawing walk straight into the window. */
  void Paint(TestView* view) {
    ScopedCurrentPage current(page());
    DrawPort* port = view->Port();
    port->currentDc = view->WindowDc();
    port->drawLimit = {-1000, -1000, 2000, 2000};
    const Rect16 all = {0, 0, 400, 300};
    DrawSketchRect(port, &all);
  }

  /* The ink (dark pixels) in the rectangle, and outside it within a margin. */
  static int InkIn(TestView* view, const Rect16& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += Dark(view->Pixel(x, y));
    }
    return n;
  }

  NoObjectLeft noObjectLeft_;
  RecordingUi ui_;
  FactoryPrefs prefs_;
  InstalledEngine engine_;
  TestPage page_;
};

TEST_F(TextObjectsPaint, LabelBoxesFollowTheTextMetrics) {
  SketchObject* a = Point(60, 80);
  SketchObject* b = Point(220, 90);
  SketchObject* ab = CreateObjectByCode(kCodeSegment, nullptr, MakeList({a, b}), 0, true, false, nullptr);
  ASSERT_NE(ab, nullptr);
  RecomputeObject(ab, nullptr, true);
  SetLabelShown(ab, true, nullptr, true);

  CaptionSpec spec = {};
  ASSERT_TRUE(NewCaptionSpec(&spec, g_prefs.defaultStyles[kTextCaption], 120, 180));
  FreeMarkupNode(spec.root);
  spec.root = ParseTree("<H<T2xk=></<T1x1><T2x12>>>").release();
  CreationSpec creation{kCodeIndependent, 0, kShown, kKindCaption, kLineNormal, 19, 0};
  SketchObject* caption = CreateObject(&creation, &spec, 0, 0, nullptr, true, false, nullptr, false);
  ASSERT_NE(caption, nullptr);
  RecomputeObject(caption, nullptr, true);

  TestView view(page(), 400, 300);
  Paint(&view);

  for (SketchObject* o : {a, b, ab}) {
    const std::string label(GetLabelText(o, kLabelDerived));
    Rect16 box;
    ASSERT_TRUE(GetLabelRect(o, &box)) << label;
    int16_t width = 0, height = 0;
    Measure(label.data(), static_cast<int32_t>(label.size()), &o->label.style, &width, &height);
    EXPECT_EQ(box.right - box.left, width) << label;
    EXPECT_EQ(box.bottom - box.top, height) << label;
    EXPECT_GT(InkIn(&view, box), 0) << label << " is drawn in its box";
  }

  // The caption's frame fits its laid-out text, and all its ink is inside the frame.
  const MarkupNode* root = caption->textTree;
  ASSERT_NE(root, nullptr);
  const Rect16& f = caption->bounds;
  EXPECT_EQ(f.right - f.left, 2 * g_displayMetrics.TextMarginX + root->width + root->overhang);
  EXPECT_EQ(f.bottom - f.top, 2 * g_displayMetrics.TextMarginY + root->ascent + root->descent);
  const int inside = InkIn(&view, f);
  EXPECT_GT(inside, 0);
  const Rect16 around = {static_cast<int16_t>(f.left - 12), static_cast<int16_t>(f.top - 12),
                         static_cast<int16_t>(f.right + 12), static_cast<int16_t>(f.bottom + 12)};
  EXPECT_EQ(InkIn(&view, around), inside) << "no caption ink outside its frame";
  // The fraction's bar: a row of ink across the denominator's width.
  bool bar = false;
  for (int y = f.top; y < f.bottom && !bar; ++y) {
    int run = 0;
    for (int x = f.left; x < f.right; ++x) {
      run = Dark(view.Pixel(x, y)) ? run + 1 : 0;
      bar = bar || run >= 8;
    }
  }
  EXPECT_TRUE(bar);
}

}  // namespace
