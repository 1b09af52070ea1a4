// The picture recorders: each drawing script recorded into an enhanced and
// a Windows metafile and played back onto the raster back end gives the
// pixels the raster back end draws directly; libuemf's reader accepts every
// record; objects take the lowest free slot; texts go in the code page they
// fit.
#include <gtest/gtest.h>

#include <uemf.h>
#include <uemf_safe.h>

#include <QImage>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/metafile/metafile_dc.h"
#include "platform/metafile/metafile_player.h"
#include "platform/metafile/metafile_text.h"
#include "platform/raster_dc.h"
#include "platform/raster_dc_qt.h"

namespace {

constexpr DcColor kWhite = DcRgb(255, 255, 255);
constexpr int kSize = 120;

using Script = std::function<void(DeviceContext*)>;

QImage Blank() {
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Gives the reference picture: the same script that the recorders receive, run straight on the
// raster back end.
QImage DrawDirectly(const Script& script) {
  QImage image = Blank();
  auto dc = CreateImageDc(&image);
  script(dc.get());
  return image;
}

std::vector<uint8_t> Record(bool enhanced, const Script& script) {
  std::unique_ptr<MetafileRecorder> dc =
      enhanced ? CreateEmfDc({{0, 0, 3175, 3175}, "Dravelin"}) : CreateWmfDc();
  script(dc.get());
  std::vector<uint8_t> bytes;
  // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(dc->Finish(&bytes));
  return bytes;
}

QImage Play(bool enhanced, const std::vector<uint8_t>& bytes, PlayStats* stats = nullptr) {
  QImage image = Blank();
  auto dc = CreateImageDc(&image);
  PlayOptions options;
  // With the picture's own mapping left out, recorded coordinates fall on the same pixels as in
  // the direct drawing.
  options.applyMapping = false;
  bool ok = enhanced ? PlayEnhancedMetafile(bytes, dc.get(), options, stats)
                     : PlayWindowsMetafile(bytes, dc.get(), options, stats);
  EXPECT_TRUE(ok);
  return image;
}

int DifferentPixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    // Each comparison adds 0 or 1. The top byte is masked off because it holds no colour in RGB32.
    for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  }
  return n;
}

/* Selects a new object for the call and deletes it after, as renderers do. */
void WithPen(DeviceContext* dc, int32_t style, int32_t width, DcColor colour, const Script& draw) {
  DcObject pen = dc->CreatePen(style, width, colour);
  dc->SaveDc();
  dc->SelectObject(pen);
  draw(dc);
  // Going back to the saved state puts the earlier pen in place, so the pen is no longer selected
  // when it is deleted.
  dc->RestoreDc(-1);
  dc->DeleteObject(pen);
}

// A script sees only the DeviceContext interface, so one function can drive the raster back end
// and both recorders. The name appears in the failure message.
struct Case {
  const char* name;
  Script script;
};

const Case kScripts[] = {
    {"lines", [](DeviceContext* dc) {
       WithPen(dc, kPenSolid, 1, DcRgb(200, 0, 0), [](DeviceContext* d) {
         d->MoveTo(5, 5);
         d->LineTo(100, 60);
         DcPoint pts[] = {{10, 100}, {50, 20}, {90, 100}, {110, 10}};
         d->Polyline(pts);
       });
       WithPen(dc, kPenDash, 1, DcRgb(0, 0, 200), [](DeviceContext* d) {
         d->MoveTo(0, 110);
         d->LineTo(119, 110);
       });
       WithPen(dc, kPenSolid, 5, DcRgb(0, 120, 0), [](DeviceContext* d) {
         d->MoveTo(20, 40);
         d->LineTo(80, 90);
       });
     }},
    {"filled shapes", [](DeviceContext* dc) {
       DcObject brush = dc->CreateSolidBrush(DcRgb(250, 200, 0));
       dc->SaveDc();
       dc->SelectObject(brush);
       dc->Rectangle(5, 5, 50, 40);
       dc->Ellipse(40, 30, 110, 90);
       DcPoint tri[] = {{10, 110}, {60, 60}, {100, 115}};
       dc->SetPolyFillMode(kFillAlternate);
       dc->Polygon(tri);
       // Without an outline, the pie and the chord show their filled areas alone.
       dc->SelectObject(dc->GetStockObject(kStockNullPen));
       dc->Pie(60, 0, 118, 58, 118, 30, 60, 0);
       dc->Chord(0, 60, 50, 110, 0, 85, 50, 85);
       dc->RestoreDc(-1);
       dc->DeleteObject(brush);
       // Drawn after the restore, so the arc uses the context's original pen again instead of the
       // null pen.
       dc->Arc(10, 10, 110, 110, 110, 60, 10, 60);
     }},
    {"raster modes and hatches", [](DeviceContext* dc) {
       DcObject back = dc->CreateSolidBrush(DcRgb(100, 150, 200));
       dc->FillRect({0, 0, 120, 120}, back);
       // The brush is deleted straight after use, so a recording must hold all it needs of it by
       // now.
       dc->DeleteObject(back);
       DcObject hatch = dc->CreateHatchBrush(kHatchDiagonalCross, DcRgb(255, 0, 0));
       DcObject mask = dc->CreateSolidBrush(DcRgb(0, 255, 0));
       dc->SaveDc();
       dc->SelectObject(mask);
       // The fill is combined with what lies below by AND: green (0, 255, 0) over (100, 150, 200)
       // leaves (0, 150, 0).
       dc->SetRop2(kRop2MaskPen);
       dc->Ellipse(10, 10, 80, 80);
       // Copy mode has to return before the hatch, which would otherwise be ANDed with the
       // background too.
       dc->SetRop2(kRop2CopyPen);
       dc->SelectObject(hatch);
       dc->SetBkMode(kBkTransparent);
       dc->Rectangle(50, 50, 115, 115);
       dc->RestoreDc(-1);
       dc->DeleteObject(hatch);
       dc->DeleteObject(mask);
       // The result depends on the pixels already there: the background (100, 150, 200) becomes
       // (155, 105, 55) in the corner.
       dc->InvertRect({0, 0, 30, 30});
     }},
    {"pattern and clip", [](DeviceContext* dc) {
       const uint8_t rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
       DcObject stipple = dc->CreatePatternBrush(rows);
       dc->SaveDc();
       // The fill below covers the whole image, so only the clip keeps it within 20 to 99 on both
       // axes.
       dc->IntersectClipRect(20, 20, 100, 100);
       dc->SelectObject(stipple);
       // The stipple is given as bits without colours; the text and background colours supply the
       // two it is painted with.
       dc->SetTextColor(DcRgb(0, 0, 0));
       dc->SetBkColor(DcRgb(255, 255, 255));
       dc->PatBlt(0, 0, 120, 120, kRopPatCopy);
       dc->RestoreDc(-1);
       dc->DeleteObject(stipple);
       // This pixel lies outside the clip rectangle, so it shows only because the restore has
       // lifted the clip.
       dc->SetPixel(3, 3, DcRgb(1, 2, 3));
     }},
    {"bitmaps", [](DeviceContext* dc) {
       QImage source(16, 12, QImage::Format_RGB32);
       for (int y = 0; y < 12; ++y) {
         for (int x = 0; x < 16; ++x) source.setPixel(x, y, qRgb(x * 15, y * 20, 128));
       }
       DcConstPixels px{reinterpret_cast<const uint32_t*>(source.constBits()), 16, 12,
                        static_cast<int32_t>(source.bytesPerLine() / 4)};
       dc->StretchPixels(4, 4, 16, 12, px, 0, 0, 16, 12, kRopSrcCopy);
       dc->StretchPixels(30, 30, 64, 48, px, 0, 0, 16, 12, kRopSrcCopy);
       // Takes an 8 x 6 part of the source and enlarges it four times. The target area is still
       // white, so the AND leaves the source colours as they are.
       dc->StretchPixels(60, 2, 32, 24, px, 4, 2, 8, 6, kRopSrcAnd);
     }},
};

// The parameter is true for the enhanced metafile and false for the Windows one.
class Recorders : public ::testing::TestWithParam<bool> {};

TEST_P(Recorders, PlaybackGivesThePixelsOfTheDirectDrawing) {
  const bool enhanced = GetParam();
  for (const Case& c : kScripts) {
    QImage direct = DrawDirectly(c.script);
    QImage played = Play(enhanced, Record(enhanced, c.script));
    EXPECT_EQ(DifferentPixels(direct, played), 0) << c.name;
  }
}

TEST_P(Recorders, TextComesBackInItsFontAndPlace) {
  const bool enhanced = GetParam();
  Script script = [](DeviceContext* dc) {
    DcLogFont lf{};
    // A negative height asks for the character height itself, without the internal leading of the
    // cell.
    lf.height = -16;
    lf.weight = 700;
    std::strcpy(lf.faceName, "DejaVu Sans");
    DcObject font = dc->CreateFontIndirect(lf);
    dc->SaveDc();
    dc->SelectObject(font);
    dc->SetBkMode(kBkTransparent);
    dc->SetTextColor(DcRgb(0, 0, 160));
    dc->TextOut(5, 5, "AB 12");
    // These characters need another code page in a Windows metafile than the Latin texts around
    // them.
    dc->TextOut(5, 40, "中文");
    dc->SetTextAlign(kAlignRight | kAlignBaseline);
    dc->TextOut(110, 100, "xy");
    dc->RestoreDc(-1);
    dc->DeleteObject(font);
  };
  EXPECT_EQ(DifferentPixels(DrawDirectly(script), Play(enhanced, Record(enhanced, script))), 0);
}

TEST_P(Recorders, NoLeakOfDrawingObjects) {
  // The count is compared with its value at the start rather than with zero, so objects that live
  // outside this test do not matter.
  const int32_t before = LiveDrawObjects();
  for (const Case& c : kScripts) {
    Record(GetParam(), c.script);
    Play(GetParam(), Record(GetParam(), c.script));
  }
  EXPECT_EQ(LiveDrawObjects(), before);
}

TEST_P(Recorders, AFailedRecordFailsThePicture) {
  std::unique_ptr<MetafileRecorder> dc = GetParam() ? CreateEmfDc({{0, 0, 100, 100}, "x"}) : CreateWmfDc();
  // Makes the record for the next call fail. The fault is switched off again before LineTo, so
  // this shows that one lost record spoils the picture even when later ones succeed.
  SetMetafileRecordFaults(1);
  dc->MoveTo(1, 1);
  SetMetafileRecordFaults(0);
  dc->LineTo(5, 5);
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(dc->Finish(&bytes));
  EXPECT_TRUE(bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(EnhancedAndWindows, Recorders, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Emf" : "Wmf"; });

TEST(EmfDc, HeaderCountsBoundsDescriptionAndSafeRecords) {
  // Index 1 is the filled shapes script, so reordering kScripts changes what this test and its
  // bounds check measure.
  std::vector<uint8_t> bytes = Record(true, kScripts[1].script);
  ASSERT_GE(bytes.size(), sizeof(U_EMRHEADER));
  U_EMRHEADER h;
  std::memcpy(&h, bytes.data(), sizeof h);
  EXPECT_EQ(h.dSignature, 0x464D4520u);
  EXPECT_EQ(h.nVersion, 0x10000u);
  EXPECT_EQ(h.nBytes, bytes.size());
  EXPECT_EQ(h.szlDevice.cx, kReferencePixels.cx);
  EXPECT_EQ(h.szlMillimeters.cy, kReferenceMillimetres.cy);
  // "Dravelin" in UTF-16 with two NULs.
  ASSERT_EQ(h.nDescription, 10u);
  std::u16string description(10, u'\0');
  std::memcpy(description.data(), bytes.data() + h.offDescription, 20);
  // The length is given explicitly; without it the string would end at the first NUL and lose both
  // terminators.
  EXPECT_EQ(description, std::u16string(u"Dravelin\0\0", 10));
  uint32_t records = 0;
  for (size_t at = 0; at < bytes.size();) {
    const U_EMR* r = reinterpret_cast<const U_EMR*>(bytes.data() + at);
    // A record may not reach past the end of the bytes; this is checked before the record is
    // examined and stepped over.
    ASSERT_LE(r->nSize, bytes.size() - at);
    EXPECT_TRUE(U_emf_record_safe(reinterpret_cast<const char*>(r))) << "record " << r->iType;
    ++records;
    at += r->nSize;
  }
  // The walk starts at offset 0, so the header counts as a record itself.
  EXPECT_EQ(records, h.nRecords);
  // The drawing lies within 0..119 of the 1:1 mapping, grown by the pen.
  EXPECT_GE(h.rclBounds.left, -2);
  EXPECT_LE(h.rclBounds.right, 121);
  // Bounds left empty, such as 0 to -1, would pass the two checks above, so this one asks for a
  // real width.
  EXPECT_LT(h.rclBounds.left, h.rclBounds.right);
}

// A picture many times larger than the recorder's first buffer (its growth
// steps crossed several times) keeps every record, in order, and its counts.
TEST(EmfDc, ALargePictureKeepsEveryRecordInOrder) {
  constexpr int32_t kMoves = 40000;
  std::vector<uint8_t> bytes = Record(true, [](DeviceContext* dc) {
    // Each move has its own point, 12345 giving (345, 12), so a lost, repeated or swapped record
    // breaks the sequence.
    for (int32_t i = 0; i < kMoves; ++i) dc->MoveTo(i % 1000, i / 1000);
  });
  ASSERT_GE(bytes.size(), sizeof(U_EMRHEADER));
  U_EMRHEADER h;
  std::memcpy(&h, bytes.data(), sizeof h);
  EXPECT_EQ(h.nBytes, bytes.size());
  uint32_t records = 0;
  int32_t moves = 0;
  bool inOrder = true;
  for (size_t at = 0; at < bytes.size();) {
    const U_EMR* r = reinterpret_cast<const U_EMR*>(bytes.data() + at);
    // Eight bytes hold the type and the size. A smaller size would be malformed, and zero would
    // keep the loop from moving on.
    ASSERT_GE(r->nSize, 8u);
    ASSERT_LE(r->nSize, bytes.size() - at);
    if (r->iType == U_EMR_MOVETOEX) {
      U_EMRMOVETOEX move;
      std::memcpy(&move, r, sizeof move);
      inOrder = inOrder && move.ptl.x == moves % 1000 && move.ptl.y == moves / 1000;
      ++moves;
    }
    ++records;
    at += r->nSize;
  }
  EXPECT_EQ(records, h.nRecords);
  EXPECT_EQ(moves, kMoves);
  EXPECT_TRUE(inOrder);
  // The end record is 20 bytes long, so its type is read 20 bytes before the end.
  EXPECT_EQ(reinterpret_cast<const U_EMR*>(bytes.data() + bytes.size() - 20)->iType, static_cast<uint32_t>(U_EMR_EOF));
}

/* The object indexes of a Windows metafile's select records, in order. */
std::vector<int> SelectedSlots(const std::vector<uint8_t>& bytes) {
  std::vector<int> indexes;
  // Records follow the 18-byte header, and each begins with a 4-byte size in words and a 2-byte
  // function number.
  for (size_t at = 18; at + 6 <= bytes.size();) {
    uint32_t words;
    uint16_t function;
    std::memcpy(&words, bytes.data() + at, 4);
    std::memcpy(&function, bytes.data() + at + 4, 2);
    if (function == 0x012D) indexes.push_back(bytes[at + 6] | (bytes[at + 7] << 8));
    // Function 0 is the end record. A size below three words cannot even cover the record's own
    // prefix, so the walk stops there as well.
    if (function == 0 || words < 3) break;
    at += static_cast<size_t>(words) * 2;
  }
  return indexes;
}

TEST(WmfDc, ObjectsTakeTheLowestFreeSlotAndStockObjectsAreMade) {
  std::vector<uint8_t> bytes = Record(false, [](DeviceContext* dc) {
    DcObject a = dc->CreatePen(kPenSolid, 1, DcRgb(1, 0, 0));
    DcObject b = dc->CreatePen(kPenSolid, 1, DcRgb(2, 0, 0));
    // Created now but selected last: slots are given on selection, not on creation. If creation
    // gave them, the pens would hold 0 to 2 and the stock brush would get 3.
    DcObject c = dc->CreatePen(kPenSolid, 1, DcRgb(3, 0, 0));
    dc->SelectObject(a);  // slot 0
    dc->SelectObject(b);  // slot 1
    dc->SelectObject(dc->GetStockObject(kStockNullBrush));  // slot 2: no stock objects here
    dc->DeleteObject(a);  // slot 0 free again
    dc->SelectObject(c);  // takes slot 0
    dc->DeleteObject(b);
    dc->LineTo(3, 3);
    dc->DeleteObject(c);
  });
  EXPECT_EQ(SelectedSlots(bytes), (std::vector<int>{0, 1, 2, 0}));
  // The header: 9 header words, version 3, the size in words, at most three objects at once.
  EXPECT_EQ(bytes[2], 9);
  EXPECT_EQ(bytes[5], 3);
  uint32_t words;
  std::memcpy(&words, bytes.data() + 6, 4);
  EXPECT_EQ(words * 2, bytes.size());
  // Four objects are selected in all, but slot 0 is used twice, so three slots are enough.
  EXPECT_EQ(bytes[10], 3);
}

// The same for the Windows recorder, whose buffer grows by the same rule:
// every move in order, the header's size, the largest record and the end.
TEST(WmfDc, ALargePictureKeepsEveryRecordInOrder) {
  constexpr int32_t kMoves = 40000;
  std::unique_ptr<MetafileRecorder> dc = CreateWmfDc();
  for (int32_t i = 0; i < kMoves; ++i) dc->MoveTo(i % 1000, i / 1000);
  dc->Rectangle(0, 0, 9, 9);  // a larger record after many small ones
  // Taken before Finish, which adds the end record; the walk below therefore finds one more.
  const int32_t recorded = dc->RecordCount();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(dc->Finish(&bytes));
  uint32_t words;
  std::memcpy(&words, bytes.data() + 6, 4);
  EXPECT_EQ(words * 2, bytes.size());
  int32_t records = 0, moves = 0;
  uint32_t largest = 0;
  bool inOrder = true;
  // Declared outside the loop so that it still holds the last record's function afterwards, which
  // must be the end record's 0.
  uint16_t function = 0;
  for (size_t at = 18; at + 6 <= bytes.size();) {
    std::memcpy(&words, bytes.data() + at, 4);
    std::memcpy(&function, bytes.data() + at + 4, 2);
    ASSERT_GE(words, 3u);
    ASSERT_LE(size_t{words} * 2, bytes.size() - at);
    if (function == 0x0214) {  // META_MOVETO: y, then x
      const int y = static_cast<int16_t>(bytes[at + 6] | (bytes[at + 7] << 8));
      const int x = static_cast<int16_t>(bytes[at + 8] | (bytes[at + 9] << 8));
      inOrder = inOrder && x == moves % 1000 && y == moves / 1000;
      ++moves;
    }
    // Sizes are compared in words, the unit of the header field checked at the end. The rectangle
    // has four coordinates to a move's two, 7 words against 5.
    largest = std::max(largest, words);
    ++records;
    at += size_t{words} * 2;
  }
  EXPECT_EQ(moves, kMoves);
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(records, recorded + 1);  // and the end record
  EXPECT_EQ(function, 0);
  EXPECT_EQ(bytes[12] | (bytes[13] << 8), static_cast<int>(largest));
}

TEST(WmfDc, CoordinatesBeyondSixteenBitsLeaveNoRecord) {
  std::unique_ptr<MetafileRecorder> dc = CreateWmfDc();
  const int32_t before = dc->RecordCount();
  // Windows metafile coordinates are signed 16-bit numbers, so 40000 would wrap to -25536. The
  // whole call is left out instead of being recorded at a wrong place.
  dc->Rectangle(0, 0, 40000, 10);
  dc->MoveTo(-40000, 0);
  EXPECT_EQ(dc->RecordCount(), before);
}

TEST(MetafileText, WindowsMetafileCodePages) {
  struct Case {
    const char* text;
    uint8_t charset;
    std::string bytes;
  } cases[] = {
      {"abc", 0, "abc"},
      {"caf\xC3\xA9", 0, "caf\xE9"},                 // é in Windows-1252
      {"\xE4\xB8\xAD", 134, "\xD6\xD0"},             // 中 in code page 936
      {"\xC5\x91\xE4\xB8\xAD", 134, "?\xD6\xD0"},    // ő in neither
  };
  for (const Case& c : cases) {
    // 255 is none of the expected charsets, so a call that fails to set the output is noticed.
    uint8_t charset = 255;
    EXPECT_EQ(metafile::EncodeForWindowsMetafile(c.text, &charset), c.bytes) << c.text;
    EXPECT_EQ(charset, c.charset) << c.text;
  }
  EXPECT_EQ(metafile::DecodeWindowsMetafileText("\xD6\xD0", 134), "\xE4\xB8\xAD");
  EXPECT_EQ(metafile::DecodeWindowsMetafileText("caf\xE9", 0), "caf\xC3\xA9");
}

TEST(MetafileText, AdvancesPerUtf16Unit) {
  std::u16string units;
  std::vector<uint32_t> dx;
  // "a", "中" (3 bytes), U+1F600 (4 bytes, two units): cumulative extents per byte.
  const std::string text = "a\xE4\xB8\xAD\xF0\x9F\x98\x80";
  // Each total stands at the last byte of its character and the bytes before it hold 0: 7 for the
  // first, 23 at the third byte of the second, 40 at the end.
  const int32_t extents[] = {7, 0, 0, 23, 0, 0, 0, 40};
  metafile::TextUnitsWithAdvances(text, extents, false, &units, &dx);
  EXPECT_EQ(units, std::u16string(u"a\u4E2D\U0001F600"));
  // Advances are differences of the totals: 7, 23 - 7 = 16 and 40 - 23 = 17. The second unit of
  // the surrogate pair gets 0, so the pair moves on only once.
  EXPECT_EQ(dx, (std::vector<uint32_t>{7, 16, 17, 0}));
}

}  // namespace
