// Captions: made from creation records at their place, their frame fitted to the text,
// the stored text record written and read back (mark-up, handheld plain
// text, damage refused), trimmed measurement texts, compact fonts, the
// refresh rules and printing at an output scale.
#include "text/labels/captions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/object_placement.h"
#include "core/model/transfer_context.h"
#include "core/services/output_state.h"
#include "core/storage/counted_strings.h"
#include "core/storage/record_header.h"
#include "tests/support/fake_text_port.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/page_fixture.h"
#include "text/drawing/text_drawing.h"
#include "text/labels/label_records.h"
#include "text/labels/object_text.h"
#include "text/markup/markup_node.h"

namespace {

class CaptionTest : public PageFixture {
 protected:
  CaptionTest() {
    InstallCaptionKind();
    SetDesktopTextPort(&port_);
  }
  ~CaptionTest() override {
    SetDesktopTextPort(nullptr);
    FreeTextDrawingCaches();
  }

  /* A caption of the mark-up at (x, y). */
  SketchObject* Caption(const char* markup, int32_t x, int32_t y) {
    CaptionSpec spec = {};
    TextStyle style = {};
    FillTextStyle(&style, kStylePlain);
    style.font = 1;
    style.size = 12;
    style.nesting = 0;
    spec.style = style;
    spec.root = ParseTree(markup).release();
    spec.x = x;
    spec.y = y;
    CreationSpec creation{kCodeIndependent, 0, kShown, kKindCaption, kLineNormal, 19, 0};
    return CreateObject(&creation, &spec, 0, 0, nullptr, true, false, nullptr, false);
  }

  /* The stored record of the object's text part in a layout variant. */
  static std::vector<uint8_t> Record(SketchObject* o, int32_t variant = kLayoutNative) {
    TransferContext measure;
    measure.operation = kTransferMeasure;
    measure.source = LiveEnd(o);
    measure.target = StoredEnd(nullptr, 0, variant, variant);
    EXPECT_EQ(TransferCaptionText(&measure), kResultOk);
    std::vector<uint8_t> record(static_cast<size_t>(measure.target.length));
    TransferContext out;
    out.source = LiveEnd(o);
    out.target = StoredEnd(record.data(), static_cast<int32_t>(record.size()), variant, variant);
    EXPECT_EQ(TransferCaptionText(&out), kResultOk);
    return record;
  }

  /* Reads a record into a creation record: the result code, and its text as mark-up in *markup. */
  static ResultCode Read(const std::vector<uint8_t>& record, std::string* markup, int32_t variant = kLayoutNative,
                         CaptionSpec* out = nullptr) {
    CaptionSpec spec = {};
    TransferContext in;
    in.source = StoredEnd(record.data(), static_cast<int32_t>(record.size()), variant, variant);
    in.target = LiveEnd(&spec, kAddressDetached);
    const ResultCode r = TransferCaptionText(&in);
    *markup = spec.root ? MarkupText(spec.root) : "";
    if (out) {
      *out = spec;
    } else {
      FreeMarkupNode(spec.root);
    }
    return r;
  }

  /* A text record of a counted text, hand-made. */
  static std::vector<uint8_t> Handmade(std::string_view text, uint16_t stated) {
    const size_t variable = CountedStringSize(text.size());
    std::vector<uint8_t> record(((12 + 4 + variable) + 3) & ~size_t{3}, 0);
    uint8_t* at = record.data();
    WriteRecordHeader(&at, kCaptionRecordTag, 4, static_cast<uint32_t>(record.size() - 16));
    PackCountedString(std::span<uint8_t>(at + 4, variable), text);
    StoreLE16(at + 4, stated);
    return record;
  }

  FakeTextPort port_;
};

TEST_F(CaptionTest, FramesFitTheText) {
  SketchObject* c = Caption("<T4xabcd>", 30, 40);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->bounds.left, 30);
  EXPECT_EQ(c->bounds.top, 40);
  // Characters of size 12 are 6 wide; ascent 12, descent 3; margins 4 and 2.
  EXPECT_EQ(c->bounds.right, 30 + 8 + 24);
  EXPECT_EQ(c->bounds.bottom, 40 + 4 + 12 + 3);
  EXPECT_EQ(CaptionTextOf(c)->cache, nullptr);  // a caption keeps no cache
}

TEST_F(CaptionTest, ACaptionOnAToolApplyingPageTakesTheDefaultPlace) {
  page()->creationContext = kCreateApplyingTool;
  SketchObject* c = Caption("<T1xa>", 300, 400);
  page()->creationContext = kCreateInteractive;
  ASSERT_NE(c, nullptr);
  const PointD home = {10, 5};  // no window: the home offset of placement class 0
  EXPECT_EQ(c->bounds.left, home.x);
  EXPECT_EQ(c->bounds.top, home.y);
}

TEST_F(CaptionTest, StoredTextsRoundTrip) {
  SketchObject* c = Caption("<VC<T2xab></<T1x1><T1x2>>>", 7, -9);
  const std::vector<uint8_t> record = Record(c);
  EXPECT_EQ(record.size() % 4, 0u);
  EXPECT_EQ(LoadLE32(record.data()), kCaptionRecordTag);
  std::string markup;
  CaptionSpec spec = {};
  ASSERT_EQ(Read(record, &markup, kLayoutNative, &spec), kResultOk);
  EXPECT_EQ(markup, MarkupText(c->textTree));
  EXPECT_EQ(spec.x, 7);
  EXPECT_EQ(spec.y, -9);
  FreeMarkupNode(spec.root);
  // The handheld variant writes and reads plain text, lines split at CR and LF.
  const std::vector<uint8_t> plain = Handmade("a\rb", 3);
  ASSERT_EQ(Read(plain, &markup, kLayoutHandheld), kResultOk);
  EXPECT_EQ(markup, "<VL<T1xa><T1xb>>");
}

TEST_F(CaptionTest, DamagedRecordsAreRefused) {
  std::string markup;
  EXPECT_EQ(Read(Handmade("<T1xa", 5), &markup), kResultRecordRefused);  // does not parse: no plain text instead
  EXPECT_EQ(markup, "");
  EXPECT_EQ(Read(Handmade("<T1xa>", 200), &markup), kResultDamaged);    // a count beyond the record
  std::vector<uint8_t> shortRecord = Handmade("<T1xa>", 6);
  shortRecord.resize(10);
  EXPECT_EQ(Read(shortRecord, &markup), kResultDamaged);
  std::vector<uint8_t> wrongTag = Handmade("<T1xa>", 6);
  StoreLE32(wrongTag.data(), 2301);
  EXPECT_EQ(Read(wrongTag, &markup), kResultDamaged);
}

TEST_F(CaptionTest, TrimmedMeasurementTexts) {
  struct Row {
    const char* text;
    const char* trimmed;
  };
  const Row rows[] = {{"Length = ", "Length"}, {"= =", ""}, {"AB", "AB"}, {"   ", ""}};
  for (const Row& row : rows) {
    std::vector<uint8_t> record = Handmade(row.text, static_cast<uint16_t>(std::strlen(row.text)));
    int32_t length = static_cast<int32_t>(record.size());
    ASSERT_TRUE(TrimStoredCaptionText(record.data(), &length)) << row.text;
    const uint16_t n = LoadLE16(record.data() + 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 18), n), row.trimmed);
    EXPECT_EQ(record[18 + n], 0);
  }
  uint8_t junk[8] = {};
  int32_t length = 8;
  EXPECT_FALSE(TrimStoredCaptionText(junk, &length));
  ResultCode code = kResultOk;
  std::vector<uint8_t> record = Handmade("x", 1);
  EXPECT_EQ(CaptionTextRecordSize(record.data(), static_cast<int32_t>(record.size()), &code), 20);
  EXPECT_EQ(code, kResultOk);
  // The length the record states decides: 26 in 28 bytes is damage, 20 in 19 bytes is its size.
  std::vector<uint8_t> odd = Handmade("abcdef", 6);
  ASSERT_EQ(odd.size(), 28u);
  StoreLE32(odd.data() + 4, 26);
  EXPECT_EQ(CaptionTextRecordSize(odd.data(), static_cast<int32_t>(odd.size()), &code), 28);
  EXPECT_EQ(code, kResultDamaged);
  CaptionTextRecordSize(record.data(), 19, &code);
  EXPECT_EQ(code, kResultOk);
}

TEST_F(CaptionTest, CompactFonts) {
  TextStyle style = {};
  style.font = 3;
  FontFlagsToTextStyle({3, 14}, &style);
  EXPECT_EQ(style.bold, kStyleOn);
  EXPECT_EQ(style.italic, kStyleOn);
  EXPECT_EQ(style.underline, kStylePlain);
  EXPECT_EQ(style.size, 14);
  EXPECT_EQ(style.nesting, 0);
  EXPECT_EQ(style.font, 3);
  CompactFont back = {};
  TextStyleToFontFlags(style, &back);
  EXPECT_EQ(back.flags, 3);
  EXPECT_EQ(back.size, 14);
}

TEST_F(CaptionTest, RefreshRules) {
  SketchObject* c = Caption("<T1xa>", 0, 0);
  EXPECT_EQ(CanRefreshCaptionValues(c, 0), 1);
  EXPECT_EQ(CanRefreshCaptionValues(c, 2), 1);
  CaptionTextOf(c)->valuesSuspended = 1;
  EXPECT_EQ(CanRefreshCaptionValues(c, 0), 0);
  CaptionTextOf(c)->valuesSuspended = 0;
  c->givenIndex = 0;
  EXPECT_EQ(CanRefreshCaptionValues(c, 0), 0);
  c->givenIndex = -1;
  c->type = 31;  // an equation: an analytic measurement refreshes only for a changed name
  EXPECT_EQ(CanRefreshCaptionValues(c, 0), 0);
  EXPECT_EQ(CanRefreshCaptionValues(c, 1), 1);
}

TEST_F(CaptionTest, PrintingScalesTheFrameAndPutsItBack) {
  SketchObject* c = Caption("<T2xab>", 10, 20);
  const Rect16 screen = c->bounds;
  Rect16 drawn = {};
  static Rect16* seen;
  seen = &drawn;
  MutableObjectKind(kKindCaption)->draw = [](DrawPort*, SketchObject* o) { *seen = o->bounds; };
  const OutputState saved = g_outputState;
  g_outputState = {1, 1, 2.0, 0, 0, 0};
  DrawCaptionForPrint(nullptr, c, nullptr);
  g_outputState = saved;
  EXPECT_EQ(drawn.left, 2 * screen.left);
  EXPECT_EQ(drawn.right, 2 * screen.right);
  EXPECT_EQ(drawn.bottom, 2 * screen.bottom);
  EXPECT_EQ(c->bounds.right, screen.right);
  RemeasureAfterPrint(c);
  EXPECT_EQ(c->bounds.right, screen.right);
}

}  // namespace
