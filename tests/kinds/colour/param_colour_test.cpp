// Parametric colour: values normalised over a domain with cycling, the
// spectrum and grey of one value, red-green-blue and hue-saturation-
// brightness of three, the checked 20-byte block, the coloured image that
// follows its source and is undefined with its values, and the command.
#include "kinds/colour/param_colour.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/commands/command_table.h"
#include "core/model/selection.h"
#include "core/model/transfer_context.h"
#include "core/services/colour_values.h"
#include "core/services/field_record.h"
#include "core/undo/undo.h"
#include "kinds/params/parameters.h"
#include "tests/kinds/definitions/calc_objects_fixture.h"
#include "tests/support/undo_inspect.h"

namespace {

using Rgb3 = std::array<int, 3>;

// Widens the three bytes to int so that a failed comparison prints numbers rather than characters.
// The array starts uninitialised, so the result relies on ValueToColor writing all three bytes.
Rgb3 One(double v, double start, double end, uint32_t cycling, bool spectrum) {
  uint8_t c[3];
  ValueToColor(v, start, end, cycling, spectrum, c);
  return {c[0], c[1], c[2]};
}
// Fixes the domain at 0 to 1 without cycling, so values inside it reach the colour model unchanged
// and a row can be read as plain components.
Rgb3 Three(double v1, double v2, double v3, bool rgb) {
  uint8_t c[3];
  ThreeValuesToColor(v1, v2, v3, 0, 1, kCyclingNone, rgb, c);
  return {c[0], c[1], c[2]};
}

TEST(ParamColourTest, ValuesNormaliseOverTheDomain) {
  const struct {
    // One-way cycling repeats the domain, so 1.25 gives 0.25. Two-way cycling runs back through
    // every second period, so 1.25 gives 2 - 1.25 = 0.75, and 2.25 runs forward again to 0.25.
    double value;
    uint32_t cycling;
    double t;
  } rows[] = {
      {1.5, kCyclingNone, 1},    {-0.2, kCyclingNone, 0},   {0.3, kCyclingNone, 0.3},
      {0.25, kCyclingOneWay, 0.25}, {1.25, kCyclingOneWay, 0.25}, {1.0, kCyclingOneWay, 1},  // the end of an odd period
      {2.0, kCyclingOneWay, 0},  {1.25, kCyclingTwoWay, 0.75}, {2.25, kCyclingTwoWay, 0.25},
      {-0.25, kCyclingTwoWay, 0.25}, {1e300, kCyclingTwoWay, 0},  // far periods need no integer conversion
  };
  for (const auto& r : rows) {
    double t = -1;
    EXPECT_TRUE(NormaliseValue(r.value, 0, 1, r.cycling, &t)) << r.value;
    EXPECT_NEAR(t, r.t, 1e-12) << r.value << " cycling " << r.cycling;
  }
  // A domain without length, or ends or values that are no numbers, map nowhere.
  for (const auto& bad : {std::array<double, 3>{0.5, 2, 2}, {0.5, NAN, 1}, {NAN, 0, 1}, {0.5, 0, INFINITY},
                          {0.5, -1e308, 1e308}}) {
    // Starting at -1 shows that a refusal still writes 0. In the last row both ends are finite,
    // but their distance, 2e308, overflows to infinity.
    double t = -1;
    EXPECT_FALSE(NormaliseValue(bad[0], bad[1], bad[2], kCyclingTwoWay, &t));
    EXPECT_EQ(t, 0);
  }
}

TEST(ParamColourTest, TheSpectrumAndTheGreyOfOneValue) {
  EXPECT_EQ(One(0, 0, 1, kCyclingNone, true), (Rgb3{233, 0, 255}));  // violet: red 0.92, blue 1
  EXPECT_EQ(One(1, 0, 1, kCyclingNone, true), (Rgb3{255, 0, 0}));    // red
  // The spectrum position is w = 3850 + 2900 t, so an offset of 550 gives 4400 and one of 1250
  // gives 5100.
  EXPECT_EQ(One(550.0 / 2900, 0, 1, kCyclingNone, true), (Rgb3{0, 0, 255}));  // w = 4400: blue
  EXPECT_EQ(One(1250.0 / 2900, 0, 1, kCyclingNone, true), (Rgb3{0, 255, 0})); // w = 5100: green
  // The component is cut, not rounded: 0.5 * 255 = 127.5 becomes 127.
  EXPECT_EQ(One(0.5, 0, 1, kCyclingNone, false), (Rgb3{127, 127, 127}));
  EXPECT_EQ(One(0.25, 0, 1, kCyclingOneWay, true), One(1.25, 0, 1, kCyclingOneWay, true));
  EXPECT_EQ(One(1.25, 0, 1, kCyclingTwoWay, true), One(0.75, 0, 1, kCyclingTwoWay, true));
}

TEST(ParamColourTest, ThreeValues) {
  // Hue, saturation, brightness from the third, second and first value.
  EXPECT_EQ(Three(1, 1, 0, false), (Rgb3{255, 0, 0}));
  EXPECT_EQ(Three(1, 1, 1.0 / 3, false), (Rgb3{0, 255, 0}));
  EXPECT_EQ(Three(1, 1, 1, false), (Rgb3{255, 0, 0}));  // hue 1 is red like hue 0, not magenta
  // With saturation 0 the hue of 0.7 has no effect, and brightness alone gives the grey.
  EXPECT_EQ(Three(0.5, 0, 0.7, false), (Rgb3{127, 127, 127}));
  // Red from the third value.
  EXPECT_EQ(Three(0, 0, 1, true), (Rgb3{255, 0, 0}));
  // The order is reversed: blue 1 comes from the first value, green 0.5 from the second and red 0
  // from the third.
  EXPECT_EQ(Three(1, 0.5, 0, true), (Rgb3{0, 127, 255}));
}

TEST(ParamColourTest, BlocksThatCannotColourAreRefused) {
  // The mode keeps the cycling in its low four bits and the colouring from bit 4 up.
  const ParamColorBlock good = {kCyclingTwoWay | kColouringHsb << 4, -1, 3};
  EXPECT_TRUE(ParamColorBlockUsable(good));
  // In turn: equal ends, an end that is no number, cycling 3, colouring 5, and a mode whose
  // colouring bits are 0.
  for (ParamColorBlock bad : {ParamColorBlock{good.mode, 2, 2}, ParamColorBlock{good.mode, NAN, 1},
                              ParamColorBlock{3 | kColouringRgb << 4, 0, 1}, ParamColorBlock{1 | 5 << 4, 0, 1},
                              ParamColorBlock{1, 0, 1}}) {
    EXPECT_FALSE(ParamColorBlockUsable(bad));
  }
}

// Runs the real command with a scripted dialog in place of the modal one. A test sets g_fields
// before Run and reads g_kind afterwards to see which dialog was asked for, if any.
class ColourCommandTest : public CalcObjectsTest {
 protected:
  ColourCommandTest() {
    ui_.Services().RunModalDialog = PlayColourDialog;
    for (int32_t k = 0; k < kObjectKindCount; ++k) MutableObjectKind(k)->drawSelected = DrawNothing;
    // The fields are static and outlive a test, so each test starts again from a domain of 0 to 10
    // answered with OK. g_kind is not reset here; a test that expects no dialog sets it to -1
    // itself.
    g_fields = {0, 0, 0, 10, 1};
  }
  static void DrawNothing(DrawPort*, SketchObject*) {}

  // What the colour dialog leaves: colouring, cycling, the domain, OK.
  struct Fields {
    int32_t colouring, cycling;
    double start, end;
    int answer;
  };
  static inline Fields g_fields;
  static inline int32_t g_kind = -1;
  // Fills the records by position: colouring, cycling, start, end. They are written even when the
  // answer is 0, so a cancelled run must be stopped by the answer and not by empty fields.
  static int32_t PlayColourDialog(int32_t kind, void* data, FieldChangeCallback, int32_t, int32_t) {
    g_kind = kind;
    auto* f = static_cast<FieldRecord*>(data);
    f[0].value.integer = g_fields.colouring;
    f[1].value.integer = g_fields.cycling;
    f[2].value.real = g_fields.start;
    f[3].value.real = g_fields.end;
    return g_fields.answer;
  }
  int32_t Run() { return GetCommandHandler(46)(0); }
  // Gives the first coloured image in page order, or null. Once a page holds several, a particular
  // one has to be found by its parent.
  SketchObject* Image() {
    for (SketchObject* o : OrderOf(page())) {
      if (o->constructionCode == kCodeParamColoredImage) return o;
    }
    return nullptr;
  }
};

TEST_F(ColourCommandTest, APointColouredByAParameterFollowsItsDrags) {
  SketchObject* a = Point(10, 20);
  SketchObject* p = Calc(Tokens("5"));
  SetParameterKind(p, true, true);
  SelectObject(a);
  SelectObject(p);
  const int depth = UndoDepth(page());
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(g_kind, kDialogColourOneValue);
  EXPECT_EQ(UndoDepth(page()), depth + 1);
  SketchObject* image = Image();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->kind, kKindPoint);
  EXPECT_EQ(a->hidden, kHiddenBySystem);  // the source stands behind its image
  EXPECT_EQ(SelectionOf(page()), std::vector<SketchObject*>{image});
  uint8_t c[3];
  // The value 5 lies halfway along the default domain of 0 to 10, and colouring 0 stands for the
  // spectrum.
  ValueToColor(5, 0, 10, kCyclingNone, true, c);
  EXPECT_EQ(static_cast<ColorRef>(image->colour), Rgb(c[0], c[1], c[2]));
  EXPECT_EQ(KindModelTest::At(image).x, 10);
  Drag(a, 40, 50);
  EXPECT_EQ(KindModelTest::At(image).x, 40);
  EXPECT_EQ(KindModelTest::At(image).y, 50);
  // The parameter's value drives the colour; an infinite value leaves the image undefined.
  ASSERT_TRUE(SetParameterValue(p, 10, false));
  // The value 10 is the end of the domain, so t = 1 and the spectrum gives pure red.
  RecomputeObject(image, nullptr, true);
  EXPECT_EQ(static_cast<ColorRef>(image->colour), Rgb(255, 0, 0));
  SketchObject* q = Calc(Tokens("1/0"));
  SketchObject* b = Point(0, 0);
  // The first run left its image selected, which would otherwise join the second command's
  // selection.
  DeselectAll();
  SelectObject(b);
  SelectObject(q);
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(Image() != nullptr, true);
  SketchObject* undefinedImage = nullptr;
  for (SketchObject* o : OrderOf(page())) {
    // Two coloured images are on the page now; the source is an image's first parent, which tells
    // them apart.
    if (o->constructionCode == kCodeParamColoredImage && FirstParent(o) == b) undefinedImage = o;
  }
  ASSERT_NE(undefinedImage, nullptr);
  EXPECT_EQ(undefinedImage->defined, 0);
  // Undo takes the image back and shows its source again.
  ASSERT_EQ(UndoCommand(0), kResultOk);
  EXPECT_EQ(b->hidden, kShown);
}

TEST_F(ColourCommandTest, OnlyOneOrThreeValuesAndADomainWithLength) {
  SketchObject* a = Point(10, 20);
  std::vector<SketchObject*> values;
  for (int i = 0; i < 4; ++i) values.push_back(Calc(Tokens("2")));
  SelectObject(a);
  for (int n = 0; n <= 4; ++n) {
    // A successful round selects its new image and hides the point, so every count starts from a
    // fresh selection.
    DeselectAll();
    SelectObject(a);
    for (int i = 0; i < n; ++i) SelectObject(values[static_cast<size_t>(i)]);
    g_kind = -1;
    const int32_t made = Run();
    EXPECT_EQ(made, n == 1 || n == 3 ? 1 : 0) << n;
    EXPECT_EQ(g_kind, n == 1 ? kDialogColourOneValue : n == 3 ? kDialogColourThreeValues : -1) << n;
  }
  // Nothing colourable: nothing asked.
  DeselectAll();
  SelectObject(values[0]);
  g_kind = -1;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(g_kind, -1);
  // Equal ends, or Cancel, end the command.
  DeselectAll();
  SelectObject(a);
  SelectObject(values[0]);
  const size_t objects = OrderOf(page()).size();
  g_fields = {0, 0, 3, 3, 1};
  EXPECT_EQ(Run(), 0);
  // The domain is usable here, so only the answer 0 can end the command.
  g_fields = {0, 0, 0, 1, 0};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(OrderOf(page()).size(), objects);
}

TEST_F(ColourCommandTest, TheStoredBlockIsCheckedWhenRead) {
  // Lays out a leading word, then the 20-byte block: mode at byte 4, start at 8, end at 16.
  auto stored = [](uint32_t mode, double start, double end) {
    std::vector<uint8_t> bytes(24);
    StoreLE32(bytes.data(), 75);
    StoreLE32(bytes.data() + 4, mode);
    std::memcpy(bytes.data() + 8, &start, 8);
    std::memcpy(bytes.data() + 16, &end, 8);
    return bytes;
  };
  // Hands over the list even after a failure, so the caller can check that a refused read leaves
  // no list behind.
  auto read = [](const std::vector<uint8_t>& bytes, HandleList* list) {
    TransferContext in;
    in.source = StoredEnd(bytes.data(), static_cast<int32_t>(bytes.size()));
    in.target = LiveEnd(nullptr);
    const ResultCode r = GetConstructionOps(kCodeParamColoredImage)->data(&in);
    *list = in.target.valueList;
    return r;
  };
  HandleList list = 0;
  EXPECT_EQ(read(stored(1 | 16, 0, 2), &list), kResultOk);
  ParamColorBlock block;
  uint32_t count = 0;
  const uint32_t* words = ListItemsAndCount(list, &count);
  ASSERT_TRUE(ReadParamColorBlock(words, count, &block));
  EXPECT_EQ(block.end, 2);
  ListFree(&list);
  for (const auto& bad : {stored(1 | 16, 2, 2), stored(1 | 16, NAN, 2), stored(7, 0, 1)}) {
    EXPECT_EQ(read(bad, &list), kResultDamaged);
    EXPECT_EQ(list, 0u);
  }
  std::vector<uint8_t> shortBlock = stored(1 | 16, 0, 2);
  // The leading word counts towards the 20 bytes, so 16 bytes of the block remain and its second
  // end is cut in half.
  shortBlock.resize(20);  // a mode and one end only
  EXPECT_EQ(read(shortBlock, &list), kResultDamaged);
  EXPECT_EQ(list, 0u);
}

}  // namespace
