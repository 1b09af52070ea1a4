// Transformed images: the operations, the parameters of every variant, the
// parameter block's stored forms, the reverse mapping of drags, and for
// random figures images that satisfy their definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "core/base/units.h"
#include "core/model/transfer_context.h"
#include "core/prefs/prefs.h"
#include "core/storage/record_header.h"
#include "kinds/data/object_values.h"
#include "kinds/transforms/transforms.h"
#include "tests/kinds/kind_model_fixture.h"

namespace {

// Creates images by construction code from parents and a parameter block, recomputes them and
// compares where they land; some tests call the operations directly on raw parameters instead.
// Marked angles, ratios and distances come from a map that the fixture's value reader looks up, so
// a changed entry shows in an image only after a recompute. The reader and the page units are
// global state, set up when a fixture is constructed. The storage tests write an image's block to
// a record, read it back under other page units and damage it on purpose. The last test checks
// block reading alone, over the whole range of variants.
constexpr double kEnginePi = 3.1415926535898;

std::map<const SketchObject*, double>& Values() {
  static std::map<const SketchObject*, double> values;
  return values;
}
// Refuses an object without an entry or one that is undefined, and then leaves the output
// untouched. It does not check the number itself, so an infinite value is passed on and the image
// has to reject it.
bool ReadValue(const SketchObject* o, double* v) {
  auto it = Values().find(o);
  if (it == Values().end() || !o->defined) return false;
  *v = it->second;
  return true;
}

// The sine is stored negated because y grows downwards on screen. The angle also keeps its degrees
// and unit as entered, next to the sine and cosine worked out from them.
TransformAngleItem AngleItem(double degrees) {
  double r = AngleToRadians(degrees, kAngleDegrees);
  return {-std::sin(r), std::cos(r), degrees, kAngleDegrees, 0};
}
// In pixels the measured size and the entered value are the same number, so it fills both fields.
TransformDistanceItem DistanceItem(double pixels) { return {pixels, pixels, kUnitPixels, 0}; }

class TransformTest : public KindModelTest {
 protected:
  TransformTest() {
    SetObjectValueReader(ReadValue);
    SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
  }
  ~TransformTest() override {
    SetObjectValueReader(nullptr);
    // The map outlives the test and is keyed by address, so an entry left behind could be found
    // for a later object at the same address.
    Values().clear();
  }

  /* A value-carrying object (an angle, ratio or distance measurement), defined or not. */
  SketchObject* Value(double v, int32_t type = 46, bool defined = true) {
    SketchObject* o = page_.MakeBareObject(kKindMeasurement, type);
    o->defined = defined ? 1 : 0;
    // The value is stored even for an undefined object; the reader then refuses it because of the
    // flag, and setting the flag later is enough to make it readable.
    Values()[o] = v;
    return o;
  }

  /* An image of the transformation with a parameter block, recomputed. */
  SketchObject* Image(int32_t code, std::initializer_list<SketchObject*> parents, const TransformParamBlock& block) {
    // The variant behind the construction code decides which items of the block go into the list,
    // so one block can serve several codes.
    const TransformVariant* v = GetTransformVariant(GetConstructionCodeRow(code)->transformVariant);
    HandleList list = 0;
    EXPECT_TRUE(MakeTransformParamList(block, *v, &list));
    int32_t status = 0;
    SketchObject* o = CreateObjectByCode(code, nullptr, MakeList(parents), list, true, false, &status);
    EXPECT_NE(o, nullptr);
    // Only a newly created object is computed here; with another status it is returned as it came.
    if (o && status == kCreationNew) RecomputeObject(o, nullptr, true);
    return o;
  }
  // The zeroed block suits variants that take all their parameters from parents.
  SketchObject* Image(int32_t code, std::initializer_list<SketchObject*> parents) {
    return Image(code, parents, TransformParamBlock{});
  }
};

// The loop wrapper makes the two checks one statement, so the macro also works in an unbraced if.
// The object expression is evaluated twice and should have no side effects.
#define EXPECT_AT(object, ex, ey)                 \
  do {                                            \
    EXPECT_DOUBLE_EQ(At(object).x, (ex));         \
    EXPECT_DOUBLE_EQ(At(object).y, (ey));         \
  } while (0)

TEST_F(TransformTest, QuarterAndHalfTurnsAreExact) {
  SketchObject* centre = Point(0, 0);
  SketchObject* p = Point(10, 0);
  TransformParamBlock block{};
  block.angle = AngleItem(90);
  EXPECT_EQ(block.angle.minusSine, -1.0);  // the exact formula applies
  SketchObject* quarter = Image(kCodeRotateFixed, {p, centre}, block);
  // Compared without a tolerance: the general formula could leave a tiny remainder from the
  // cosine, where the exact one gives 0.
  EXPECT_EQ(At(quarter).x, 0);
  EXPECT_EQ(At(quarter).y, -10);  // counter-clockwise on screen: up
  block.angle = AngleItem(180);
  SketchObject* half = Image(kCodeRotateFixed, {p, centre}, block);
  EXPECT_EQ(At(half).x, -10);
  EXPECT_EQ(At(half).y, 0);
  block.angle = AngleItem(30);
  SketchObject* thirty = Image(kCodeRotateFixed, {p, centre}, block);
  // A 30 degree turn uses the general formula, giving 10 * cos 30 = 8.66 and -10 * sin 30 = -5
  // within rounding.
  EXPECT_NEAR(At(thirty).x, 8.660254037844387, 1e-12);
  EXPECT_NEAR(At(thirty).y, -5.0, 1e-12);

  // Four quarter turns give a point back bit for bit wherever the
  // differences to the centre are exact: about the origin, and on the grid
  // of whole pixels.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(-1e4, 1e4);
  for (int trial = 0; trial < 200; ++trial) {
    TransformParams t{};
    // Alternates the direction of the turn, so both signs of the sine are covered about the origin
    // and on the grid.
    t.s = trial % 2 ? 1 : -1;
    t.c = 0;
    // The first hundred trials turn arbitrary points about the origin, the second hundred turn
    // whole-pixel points about whole-pixel centres. With arbitrary points and centres the
    // subtraction would round and the bits could differ.
    const bool grid = trial >= 100;
    t.cx = grid ? std::round(coordinate(random)) : 0;
    t.cy = grid ? std::round(coordinate(random)) : 0;
    PointD start{coordinate(random), coordinate(random)};
    if (grid) start = {std::round(start.x), std::round(start.y)};
    PointD q = start;
    // Input and output are the same point, so the operation must read both coordinates before it
    // writes either.
    for (int i = 0; i < 4; ++i) RotateOp(&q, &q, 1, &t);
    // Comparing bytes also tells 0 from -0, which an ordinary comparison would not.
    ASSERT_EQ(std::memcmp(&q, &start, sizeof q), 0) << trial;
  }
}

TEST_F(TransformTest, TranslationsGoUpAndRightOnScreen) {
  SketchObject* origin = Point(0, 0);
  TransformParamBlock block{};
  block.distance[0] = DistanceItem(100);
  // The second distance counts upwards, so +100 lands at y = -100 on screen.
  block.distance[1] = DistanceItem(100);
  SketchObject* rectangular = Image(kCodeTranslateFixedXY, {origin}, block);
  EXPECT_AT(rectangular, 100, -100);

  // Clears the second distance left from the rectangular case before the block is used for the
  // polar one.
  block = {};
  block.angle = AngleItem(90);
  block.distance[0] = DistanceItem(100);
  SketchObject* polar = Image(kCodeTranslateFixedPolar, {origin}, block);
  EXPECT_NEAR(At(polar).x, 0, 1e-12);
  EXPECT_NEAR(At(polar).y, -100, 1e-12);
}

TEST_F(TransformTest, ReflectionsAndDirections) {
  SketchObject* a = Point(0, 0);
  SketchObject* b = Point(1, 1);
  SketchObject* mirror = Build(kCodeSegment, {a, b});
  SketchObject* image = Image(kCodeReflect, {Point(2, 0), mirror});
  // The mirror is the line y = x, which swaps the coordinates: (2, 0) goes to (0, 2).
  EXPECT_NEAR(At(image).x, 0, 1e-12);
  EXPECT_NEAR(At(image).y, 2, 1e-12);

  TransformParams t{};
  t.ax = 0, t.ay = 0, t.bx = 1, t.by = 1;
  double direction = 0;
  // The count tells the operations what the numbers are: a positive count means points, -1 a
  // direction and 0 a length. A mirror at 45 degrees takes direction 0 to 90 degrees.
  ReflectOp(&direction, &direction, -1, &t);
  EXPECT_NEAR(direction, 2 * std::atan(1.0), 1e-12);

  // Directions under the other operations, wrapped into (-pi, pi].
  TransformParams quarter{};
  quarter.s = -1;
  double d = -3;
  RotateOp(&d, &d, -1, &quarter);
  // -3 less a quarter turn is about -4.57, below -pi, so a full turn is added and gives about
  // 1.71. The expected value uses the constant above because its rounding of pi would show at this
  // precision.
  EXPECT_DOUBLE_EQ(d, -3 - kEnginePi / 2 + 2 * kEnginePi);
  TransformParams negative{};
  negative.ratio = -1;
  d = 0.5;
  DilateOp(&d, &d, -1, &negative);
  // A negative ratio turns a direction by half a turn. 0.5 + pi is above pi, so the result wraps
  // to 0.5 - pi, about -2.64.
  EXPECT_DOUBLE_EQ(d, 0.5 - kEnginePi);
  double length = 3;
  DilateOp(&length, &length, 0, &negative);
  // At this level a length keeps the sign of the ratio; the circle test below expects a positive
  // radius from a negative ratio.
  EXPECT_EQ(length, -3);
}

TEST_F(TransformTest, MarkedRatiosOfZeroAndBelow) {
  SketchObject* centre = Point(5, 5);
  SketchObject* p = Point(15, 5);
  SketchObject* circle = Build(kCodeCircleByPoint, {p, centre});  // radius 10
  SketchObject* zero = Value(0);
  SketchObject* pointImage = Image(kCodeDilateByMarkedFactor, {p, centre, zero});
  // A ratio of zero is valid for a point, which falls onto the centre, but a circle would shrink
  // to radius 0 and so becomes undefined.
  EXPECT_TRUE(pointImage->defined);
  EXPECT_AT(pointImage, 5, 5);
  SketchObject* circleImage = Image(kCodeDilateByMarkedFactor, {circle, centre, zero});
  EXPECT_FALSE(circleImage->defined);

  SketchObject* minusTwo = Value(-2);
  SketchObject* doubled = Image(kCodeDilateByMarkedFactor, {circle, centre, minusTwo});
  ASSERT_TRUE(doubled->defined);
  // The circle's own centre is p, 10 to the right of the centre of dilation. With ratio -2 it goes
  // to 5 - 2 * 10 = -15, and the radius becomes 2 * 10 = 20.
  EXPECT_DOUBLE_EQ(Circle(doubled).radius, 20);
  EXPECT_DOUBLE_EQ(Circle(doubled).cx, -15);
}

// Every variant maps a point to where its parameters say.
TEST_F(TransformTest, EveryVariantMapsAPoint) {
  SketchObject* p = Point(10, 20);
  SketchObject* o = Point(0, 0);
  SketchObject* right = Point(30, 0);   // angle points: first, vertex, last give 90 degrees counter-clockwise
  SketchObject* up = Point(0, -30);
  SketchObject* q1 = Point(0, 0), *q2 = Point(10, 0), *q3 = Point(30, 0);  // ratio 3
  // With the 2 long segment below this gives the ratio 6 / 2 = 3, the same as the three points
  // above, so both dilations expect the same image.
  SketchObject* s1 = Build(kCodeSegment, {o, Point(0, 6)});              // length 6
  SketchObject* s2 = Build(kCodeSegment, {o, Point(2, 0)});              // length 2
  SketchObject* angle = Value(90, 44), *ratio = Value(0.5), *dx = Value(7, 43), *dy = Value(3, 43);
  SketchObject* from = Point(1, 1), *to = Point(4, 5);
  SketchObject* mirror = Build(kCodeLine, {o, Point(10, 0)});  // the x axis

  // One block serves all the cases. Its angle and distances equal the marked ones, so fixed and
  // marked forms of a translation or rotation expect the same point; the fixed ratio 2 and the
  // marked 0.5 differ on purpose of the table, giving (20, 40) and (5, 10).
  TransformParamBlock fixed{};
  fixed.angle = AngleItem(90);
  fixed.ratio = 2;
  fixed.distance[0] = DistanceItem(7);
  fixed.distance[1] = DistanceItem(3);
  struct Case {
    int32_t code;
    std::vector<SketchObject*> parents;
    PointD expected;
  };
  // From (10, 20), 7 right and 3 up gives (17, 17), and 7 straight up gives (10, 13). A quarter
  // turn about the origin takes (x, y) to (y, -x), here (20, -10). The object to map is the first
  // parent in each row, and the parameters follow in the order the variant expects.
  const Case cases[] = {
      {kCodeTranslateByVector, {p, from, to}, {13, 24}},
      {kCodeTranslateFixedXY, {p}, {17, 17}},
      {kCodeTranslateFixedXMarkedY, {p, dy}, {17, 17}},
      {kCodeTranslateMarkedXFixedY, {p, dx}, {17, 17}},
      {kCodeTranslateMarkedXY, {p, dx, dy}, {17, 17}},
      {kCodeTranslateFixedPolar, {p}, {10, 13}},
      {kCodeTranslateFixedDistanceMarkedAngle, {p, right, o, up}, {10, 13}},
      {kCodeTranslateFixedDistanceMarkedDirection, {p, angle}, {10, 13}},
      {kCodeTranslateMarkedDistanceFixedAngle, {p, dx}, {10, 13}},
      {kCodeTranslateMarkedDistanceMarkedAngle, {p, right, o, up, dx}, {10, 13}},
      {kCodeTranslateMarkedDistanceMarkedDirection, {p, angle, dx}, {10, 13}},
      {kCodeRotateFixed, {p, o}, {20, -10}},
      {kCodeRotateByThreePoints, {p, o, right, o, up}, {20, -10}},
      {kCodeRotateByMeasure, {p, o, angle}, {20, -10}},
      {kCodeDilateFixed, {p, o}, {20, 40}},
      {kCodeDilateBySegmentRatio, {p, o, s1, s2}, {30, 60}},
      {kCodeDilateByThreePointRatio, {p, o, q1, q2, q3}, {30, 60}},
      {kCodeDilateByMarkedFactor, {p, o, ratio}, {5, 10}},
      {kCodeReflect, {p, mirror}, {10, -20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const TransformVariant* v = GetTransformVariant(GetConstructionCodeRow(c.code)->transformVariant);
    // Catches a row with too few or too many parents before an object is built from it.
    ASSERT_EQ(v->parentCount, c.parents.size());
    HandleList list = 0;
    ASSERT_TRUE(MakeTransformParamList(fixed, *v, &list));
    HandleList parents = 0;
    for (SketchObject* parent : c.parents) ASSERT_TRUE(ListAppendObject(&parents, parent));
    int32_t status = 0;
    SketchObject* image = CreateObjectByCode(c.code, nullptr, parents, list, true, false, &status);
    ASSERT_NE(image, nullptr);
    RecomputeObject(image, nullptr, true);
    ASSERT_TRUE(image->defined);
    EXPECT_NEAR(At(image).x, c.expected.x, 1e-9);
    EXPECT_NEAR(At(image).y, c.expected.y, 1e-9);
  }
}

TEST_F(TransformTest, UndefinedParametersMakeUndefinedImages) {
  SketchObject* p = Point(1, 2);
  SketchObject* o = Point(0, 0);
  SketchObject* angle = Value(45, 44);
  SketchObject* image = Image(kCodeRotateByMeasure, {p, o, angle});
  ASSERT_TRUE(image->defined);
  // A copy, because the recomputes below work on the same object.
  const PointD before = At(image);
  // The reader still reports success for this value, so it is the recompute that has to turn a
  // number that is not finite into an undefined image.
  Values()[angle] = INFINITY;
  RecomputeObject(image, nullptr, true);
  EXPECT_FALSE(image->defined);
  EXPECT_EQ(At(image).x, before.x);  // the last geometry stays
  // A usable value brings the image back: being undefined is worked out anew at each recompute and
  // does not stick.
  Values()[angle] = 90;
  RecomputeObject(image, nullptr, true);
  EXPECT_TRUE(image->defined);
  // Coincident angle points, a zero-length denominator, a block too short.
  SketchObject* same = Image(kCodeRotateByThreePoints, {p, o, o, o, o});
  EXPECT_FALSE(same->defined);
  // The segment has a length and is used as both numerator and denominator, so the ratio is 1 and
  // the image is defined. It also shows that one object may fill two parent places.
  SketchObject* flat = Build(kCodeSegment, {o, Point(5, 5)});
  HandleList parents = MakeList({p, o, flat, flat});
  int32_t status;
  SketchObject* ok = CreateObjectByCode(kCodeDilateBySegmentRatio, nullptr, parents, 0, true, false, &status);
  RecomputeObject(ok, nullptr, true);
  EXPECT_TRUE(ok->defined);
  SketchObject* shortBlock = Build(kCodeRotateFixed, {p, o}, {1.0});  // 2 words where 8 are needed
  EXPECT_FALSE(shortBlock->defined);
}

TEST_F(TransformTest, DragsMapBackThroughTheInverse) {
  SketchObject* p = Point(10, 0);
  SketchObject* o = Point(0, 0);
  TransformParamBlock block{};
  block.angle = AngleItem(90);
  SketchObject* rotated = Image(kCodeRotateFixed, {p, o}, block);
  SketchObject* parents[] = {p, o};
  // The fields are the displacement, the direction and the target, in that order. Undoing the
  // quarter turn takes (x, y) to (-y, x), so (0, -5) becomes (5, 0) and (0, -20) becomes (20, 0).
  TransformMove move{0, -5, 0.25, 0, -20};  // the image's target 20 above the centre
  TransformPointsByImage(0, rotated, parents, &move);
  EXPECT_EQ(move.dx, 5);  // turned back a quarter clockwise on screen
  EXPECT_EQ(move.dy, 0);
  EXPECT_EQ(move.targetX, 20);
  EXPECT_EQ(move.targetY, 0);
  // Mode 0 maps the displacement and the target but leaves the direction as it was.
  EXPECT_EQ(move.direction, 0.25);

  SketchObject* mirror = Build(kCodeLine, {o, Point(10, 0)});
  SketchObject* reflected = Image(kCodeReflect, {p, mirror});
  SketchObject* mirrorParents[] = {p, mirror};
  move = {1, 2, 0.25, 3, 4};
  TransformPointsByImage(1, reflected, mirrorParents, &move);
  EXPECT_EQ(move.dx, 1);  // mode 1 leaves the displacement
  // Mode 1 maps the target and the direction: a mirror on the x axis turns y = 4 into -4 and 0.25
  // into -0.25.
  EXPECT_EQ(move.targetY, -4);
  EXPECT_EQ(move.direction, -0.25);
  // The call above changed the record in place, so it is filled again before the next mode is
  // tried.
  move = {1, 2, 0.25, 3, 4};
  TransformPointsByImage(3, reflected, mirrorParents, &move);  // other modes do nothing
  EXPECT_EQ(move.targetY, 4);
}

// --- The stored forms of the parameter block ---------------------------------------------

class TransformParamsTest : public TransformTest {
 protected:
  /* The stored record of the image's block in the layout. */
  std::vector<uint8_t> Write(SketchObject* image, int32_t version) {
    // One function measures, writes and reads; the operation and which end is live or stored
    // decide what it does.
    const ConstructionOps* ops = GetConstructionOps(image->constructionCode);
    TransferContext measure;
    // The first pass has no buffer and only reports the length, which then sizes the record for
    // the second.
    measure.operation = kTransferMeasure;
    measure.source = LiveEnd(image);
    measure.target = StoredEnd(nullptr, 0, version, version);
    EXPECT_EQ(ops->data(&measure), kResultOk);
    // The filler is not zero, so a byte the writer skips stays visible, for instance in the
    // padding.
    std::vector<uint8_t> record(static_cast<size_t>(measure.target.length), 0xEE);
    TransferContext out;
    out.source = LiveEnd(image);
    out.target = StoredEnd(record.data(), static_cast<int32_t>(record.size()), version, version);
    EXPECT_EQ(ops->data(&out), kResultOk);
    return record;
  }
  /* Reads a stored record into the image's value list; the code. */
  ResultCode Read(SketchObject* image, const std::vector<uint8_t>& record, int32_t version) {
    TransferContext in;
    in.source = StoredEnd(record.data(), static_cast<int32_t>(record.size()), version, version);
    in.target = LiveEnd(image);
    ResultCode code = GetConstructionOps(image->constructionCode)->data(&in);
    // The list is replaced only when the read produced one, so the image keeps its block when a
    // damaged record gives none. The old list is freed first, and the image then owns the new one.
    if (in.target.valueList) {
      ListFree(&image->values);
      image->values = in.target.valueList;
    }
    return code;
  }
  TransformParamBlock BlockOf(const SketchObject* image) {
    uint32_t count = 0;
    const uint32_t* words = ListItemsAndCount(image->values, &count);
    TransformParamBlock block{};
    EXPECT_TRUE(ReadTransformParamBlock(words, count, *TransformVariantOf(image), &block));
    return block;
  }
  static double DoubleAt(const std::vector<uint8_t>& r, size_t at) {
    double v;
    // Copied byte by byte because the numbers start at offset 4, where a double need not be
    // aligned.
    std::memcpy(&v, r.data() + at, sizeof v);
    return v;
  }
};

TEST_F(TransformParamsTest, NativeFormKeepsTheBlockAndItsLength) {
  SketchObject* o = Point(0, 0);
  TransformParamBlock block{};
  block.angle = AngleItem(30);
  // The pixels and the entered 2.54 centimetres are given separately; after the read, the pixels
  // are expected to follow from the value and unit, not from the 254.
  block.distance[0] = {254, 2.54, kUnitCentimetres, 0};
  SketchObject* image = Image(kCodeTranslateFixedPolar, {o}, block);
  std::vector<uint8_t> record = Write(image, kLayoutNative);
  // A 4 byte header is followed by 32 bytes for the angle and 24 for the distance. Byte 32 of the
  // record is therefore byte 28 of the angle, just after its unit.
  ASSERT_EQ(record.size(), 4u + 56);  // the stated length: memory size plus the header
  EXPECT_EQ(LoadLE16(record.data()), StoredConstructionCode(kCodeTranslateFixedPolar));
  EXPECT_EQ(record[32], 0);  // padding zeroed
  // Read on a radians page: s and c kept, the value and unit as entered; the
  // pixels follow the value and the unit.
  SetCurrentPageUnits({kUnitPixels, kAngleRadians});
  ASSERT_EQ(Read(image, record, kLayoutNative), kResultOk);
  TransformParamBlock read = BlockOf(image);
  // An exact match shows that the sine was copied and not worked out again from the angle.
  EXPECT_EQ(read.angle.minusSine, block.angle.minusSine);
  EXPECT_EQ(read.angle.value, 30);
  EXPECT_EQ(read.angle.unit, kAngleDegrees);
  EXPECT_DOUBLE_EQ(read.distance[0].pixels, UnitToPixels(2.54, kUnitCentimetres));

  // One byte short, four bytes too long, and too short even for the header.
  for (size_t size : {record.size() - 1, record.size() + 4, size_t{3}}) {
    std::vector<uint8_t> wrong = record;
    wrong.resize(size, 0);
    EXPECT_EQ(Read(image, wrong, kLayoutNative), kResultDamaged) << size;
  }
  std::vector<uint8_t> other = record;
  // The length still fits and only the code belongs to another construction, which must give its
  // own error and not count as damage.
  StoreLE16(other.data(), static_cast<uint16_t>(StoredConstructionCode(kCodeRotateFixed)));
  EXPECT_EQ(Read(image, other, kLayoutNative), kResultUnknownStoredCode);
}

TEST_F(TransformParamsTest, HandheldFormAtTheHandheldResolution) {
  // The handheld form works at 96 where the screen has 100, so 100 pixels are stored as 100 * 96 /
  // 100 = 96.
  g_prefs.screenResolution = 100;
  SketchObject* o = Point(0, 0);
  TransformParamBlock block{};
  block.distance[0] = DistanceItem(100);
  block.distance[1] = DistanceItem(100);
  SketchObject* image = Image(kCodeTranslateFixedXY, {o}, block);
  std::vector<uint8_t> record = Write(image, kLayoutHandheld);
  ASSERT_EQ(record.size(), 4u + 16);
  EXPECT_EQ(record[0], StoredConstructionCode(kCodeTranslateFixedXY));
  EXPECT_EQ(record[1], 16);
  EXPECT_EQ(DoubleAt(record, 4), 96.0);
  // The vertical distance is stored in screen direction, negated; reading turns the sign back, so
  // the block again holds +100.
  EXPECT_EQ(DoubleAt(record, 12), -96.0);
  ASSERT_EQ(Read(image, record, kLayoutHandheld), kResultOk);
  TransformParamBlock read = BlockOf(image);
  EXPECT_DOUBLE_EQ(read.distance[0].pixels, 100);
  EXPECT_DOUBLE_EQ(read.distance[1].pixels, 100);
  RecomputeObject(image, nullptr, true);
  EXPECT_AT(image, 100, -100);

  std::vector<uint8_t> lying = record;
  // The record really holds 16 bytes of items, so the stated size and the length contradict each
  // other.
  lying[1] = 12;  // the stated item size disagrees
  EXPECT_EQ(Read(image, lying, kLayoutHandheld), kResultDamaged);

  // A damaged resolution never divides by zero: the handheld default stands in.
  g_prefs.screenResolution = 0;
  EXPECT_EQ(HandheldResolution(), 100);
  EXPECT_EQ(DoubleAt(Write(image, kLayoutHandheld), 4), 96.0);

  // An angle read on a radians page: its value from the sine and cosine.
  SketchObject* rotation = Image(kCodeRotateFixed, {o, Point(1, 1)}, TransformParamBlock{AngleItem(30), 0, {}});
  std::vector<uint8_t> angle = Write(rotation, kLayoutHandheld);
  // Just the sine and cosine are stored, with no value or unit, so the unit has to come from the
  // page that reads the record.
  ASSERT_EQ(angle.size(), 4u + 16);
  SetCurrentPageUnits({kUnitPixels, kAngleRadians});
  ASSERT_EQ(Read(rotation, angle, kLayoutHandheld), kResultOk);
  // 30 degrees is 0.5236 radians, worked out from the stored pair.
  EXPECT_NEAR(BlockOf(rotation).angle.value, 0.5236, 1e-4);
  EXPECT_EQ(BlockOf(rotation).angle.unit, kAngleRadians);
}

// --- For random figures, every image satisfies its definition --------------------------------

TEST_F(TransformTest, RandomImagesSatisfyTheirDefinitions) {
  std::mt19937_64 random(2140);
  std::uniform_real_distribution<double> coordinate(-400, 400);
  SketchObject* a = Point(0, 0), *b = Point(1, 0), *centre = Point(2, 2), *m1 = Point(3, 3), *m2 = Point(4, 5);
  SketchObject* v1 = Point(6, 6), *v2 = Point(7, 9);
  SketchObject* angle = Value(33, 44), *ratio = Value(1.5);
  SketchObject* mirror = Build(kCodeLine, {m1, m2});
  // The first index tells whether the image belongs to a or b, the second which transformation
  // made it, so equal second indexes can be compared as a pair.
  std::vector<SketchObject*> isometries[2], dilations[2], reflections[2];
  for (int i = 0; i < 2; ++i) {
    SketchObject* p = i == 0 ? a : b;
    isometries[i] = {Image(kCodeRotateByMeasure, {p, centre, angle}), Image(kCodeTranslateByVector, {p, v1, v2})};
    dilations[i] = {Image(kCodeDilateByMarkedFactor, {p, centre, ratio})};
    reflections[i] = {Image(kCodeReflect, {p, mirror})};
  }
  auto distance = [](PointD p, PointD q) { return std::hypot(p.x - q.x, p.y - q.y); };
  for (int trial = 0; trial < 300; ++trial) {
    for (SketchObject* f : {a, b, centre, m1, m2, v1, v2}) Drag(f, coordinate(random), coordinate(random));
    Values()[angle] = coordinate(random);
    // Gives ratios from -8 to 8, negative ones included, which is why the distances below are
    // compared with the absolute value.
    Values()[ratio] = coordinate(random) / 50;
    // Changing the map tells no object about it, so these images are recomputed by hand. The
    // reflections depend on points alone and follow the drags.
    for (SketchObject* image : {isometries[0][0], isometries[0][1], isometries[1][0], isometries[1][1],
                                dilations[0][0], dilations[1][0]}) {
      RecomputeObject(image, nullptr, true);
    }
    // The tolerance grows with the distance, since rounding errors grow with the size of the
    // figure.
    const double ab = distance(At(a), At(b)), scale = 1e-9 * (1 + ab);
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(distance(At(isometries[0][k]), At(isometries[1][k])), ab, scale * 10);
    }
    // An image that is undefined keeps older geometry, which would not match the current figure.
    if (dilations[0][0]->defined) {
      EXPECT_NEAR(distance(At(dilations[0][0]), At(dilations[1][0])), std::fabs(Values()[ratio]) * ab,
                  scale * 10 * (1 + std::fabs(Values()[ratio])));
    }
    if (reflections[0][0]->defined) {
      // The mirror is the perpendicular bisector of a point and its image.
      PointD p = At(a), q = At(reflections[0][0]), m = {(p.x + q.x) / 2, (p.y + q.y) / 2};
      const LineRecord& l = Line(mirror);
      double along = std::hypot(l.dx, l.dy);
      // The cross product over the mirror's length is the distance of the midpoint from the
      // mirror; the dot product below is the part of the step from point to image that runs along
      // it. Both must vanish.
      EXPECT_NEAR(((m.x - l.x1) * l.dy - (m.y - l.y1) * l.dx) / along, 0, 1e-8);
      EXPECT_NEAR(((q.x - p.x) * l.dx + (q.y - p.y) * l.dy) / along, 0, 1e-8);
    }
  }
}

}  // namespace

// Reading a block writes every item: the variant's own from the words, the
// rest zero, whatever the block held before (a compute reads into a block
// it never cleared). Every variant, its words all ones.
TEST(TransformParamBlockTest, ReadingWritesEveryItemWhateverTheBlockHeld) {
  for (int32_t number = 0; number < kTransformVariantCount; ++number) {
    const TransformVariant& v = *GetTransformVariant(number);
    // The extra word keeps the vector from being empty for a variant that has no words; the count
    // passed on is still the variant's own.
    std::vector<uint32_t> words(v.memoryWords + 1u, 0x3FF00000u);
    TransformParamBlock clean{}, stale;
    // A byte the reader fails to write keeps this pattern and shows up in the comparison with the
    // block that began as zeros.
    std::memset(&stale, 0xA5, sizeof stale);
    ASSERT_TRUE(ReadTransformParamBlock(words.data(), v.memoryWords, v, &clean)) << number;
    ASSERT_TRUE(ReadTransformParamBlock(words.data(), v.memoryWords, v, &stale)) << number;
    // The whole block is compared, padding included, so the reader has to set those bytes too.
    EXPECT_EQ(std::memcmp(&clean, &stale, sizeof clean), 0) << number;
    const TransformParamBlock zero{};
    const bool hasItems = v.flags & (kTfAngleItem | kTfRatioItem | kTfFirstDistanceItem | kTfSecondDistanceItem);
    // Rules out a reader that merely clears the block: the result must differ from zero exactly
    // when the variant's flags name at least one item.
    EXPECT_EQ(std::memcmp(&clean, &zero, sizeof clean) != 0, hasItems) << number;
  }
}
