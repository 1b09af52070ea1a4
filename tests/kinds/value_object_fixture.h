// A fixture for value objects (measurements, calculations): the kinds on a
// real page with a measuring text port, values and texts read back, kind
// data streamed, and coordinate systems made directly.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/base/units.h"
#include "core/model/object_kinds.h"
#include "core/model/transfer_context.h"
#include "core/storage/record_header.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/values/measurements.h"
#include "tests/kinds/kind_model_fixture.h"
#include "tests/support/fake_text_port.h"
#include "tests/support/markup_test_util.h"
#include "text/drawing/text_drawing.h"

inline constexpr double kUndefinedValue = 1e300;  // stands for an undefined value in the tables

class ValueObjectTest : public KindModelTest {
 protected:
  ValueObjectTest() {
    SetDesktopTextPort(&port_);
    SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
  }
  ~ValueObjectTest() override {
    SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
    SetDesktopTextPort(nullptr);
    FreeTextDrawingCaches();
  }

  /* The value object's value, kUndefinedValue when the value is undefined, NaN when the object is. */
  static double ValueOf(const SketchObject* m) {
    const ValueObjectData* d = ValueDataOf(m);
    if (!d || !m->defined) return std::nan("");
    return d->valueDefined ? d->value : kUndefinedValue;
  }
  static std::string Text(const SketchObject* o) { return o->textTree ? PlainTextOf(o->textTree) : "(none)"; }

  SketchObject* Segment(double x0, double y0, double x1, double y1) {
    return Build(kCodeSegment, {Point(x0, y0), Point(x1, y1)});
  }

  /* A coordinate system (outside the page's order) with the origin and the pixels per unit. */
  SketchObject* System(double ox, double oy, double xUnit, double yUnit) {
    SketchObject* s = page_.MakeBareObject(kKindCoordinateSystem, 34);
    *KindData<CoordSystemKindData>(s) = {ox, oy, xUnit, yUnit, xUnit, yUnit, kGridSquare, 0, 1};
    s->defined = 1;
    return s;
  }

  /* Stores the value object's kind data in the layout variant. */
  static std::vector<uint8_t> Stored(SketchObject* m, int32_t variant = kLayoutNative) {
    const int32_t kind = m->kind;
    TransferContext measure;
    measure.operation = kTransferMeasure;
    measure.source = LiveEnd(m);
    measure.target = StoredEnd(nullptr, 0, variant, variant);
    EXPECT_EQ(GetObjectKind(kind)->streamKindData(&measure), kResultOk);
    std::vector<uint8_t> record(static_cast<size_t>(std::max(measure.target.length, 0)));
    TransferContext out;
    out.source = LiveEnd(m);
    out.target = StoredEnd(record.data(), static_cast<int32_t>(record.size()), variant, variant);
    EXPECT_EQ(GetObjectKind(kind)->streamKindData(&out), kResultOk);
    return record;
  }
  /* Reads stored kind data of the kind into its creation record. */
  static ResultCode Read(const std::vector<uint8_t>& bytes, void* record, int32_t variant = kLayoutNative,
                         int32_t kind = kKindMeasurement) {
    TransferContext in;
    in.source = StoredEnd(bytes.data(), static_cast<int32_t>(bytes.size()), variant, variant);
    in.target = LiveEnd(record, kAddressDetached);
    return GetObjectKind(kind)->streamKindData(&in);
  }
  /* The value part: the words after the text record. */
  static std::vector<uint16_t> ValueWords(const std::vector<uint8_t>& record, int32_t count) {
    const uint32_t textBytes = (LoadLE32(record.data() + 4) + 3) & ~3u;
    std::vector<uint16_t> words;
    for (int32_t i = 0; i < count; ++i) words.push_back(LoadLE16(record.data() + textBytes + 2 * i));
    return words;
  }

  FakeTextPort port_;
};

