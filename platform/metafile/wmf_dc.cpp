// WmfDc: the Windows metafile recorder. Records come from libuemf's record
// constructors, objects from its WMF handle table (the lowest free slot);
// stock objects are written as created objects, since the format has none.
// Made by hand: the 18-byte META header (libuemf's writes a placeable
// header of its own choosing in front of it) and the clip reset
// (META_SELECTCLIPREGION of no region). Coordinates are 16-bit: a call
// whose coordinates do not fit is refused and leaves no record.
#include <uemf.h>
#include <uwmf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/metafile/metafile_text.h"
#include "platform/metafile/recorder_base.h"

namespace metafile {

namespace {

constexpr uint16_t kMetaSelectClipRegion = 0x012C;
constexpr size_t kMetaHeaderBytes = 18;
constexpr size_t kMaxPolyPoints = 8000;  // points of one poly record (a longer line goes in pieces)

// Takes 64 bits so that a caller can test a sum of two 32-bit coordinates without overflow before
// the test.
bool Fits(int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; }
// The casts keep only the low 16 bits, so 40000 would come out as -25536. Callers must test with
// Fits or clamp first.
U_POINT16 P16(int32_t x, int32_t y) { return point16_set(static_cast<int16_t>(x), static_cast<int16_t>(y)); }
U_COLORREF Colorref(DcColor c) { return colorref3_set(DcRed(c), DcGreen(c), DcBlue(c)); }
// Copies the four numbers as edges. Some calls in this class pass a DcRect whose right and bottom
// are a width and a height; those must be turned into edges before they come here.
U_RECT16 R16(const DcRect& r) { return U_RECT16_set(P16(r.left, r.top), P16(r.right, r.bottom)); }

class WmfDc final : public RecorderBase {
 public:
  // A failed handle table marks the recorder broken, and Finish tests that flag before it reads
  // the table. The header's 18 bytes are reserved as zeros now, because their contents (sizes,
  // object count) are known only at the end; records are appended behind them.
  WmfDc() {
    if (wmf_htable_create(128, 128, &handles_) != 0) handles_ = nullptr;
    if (!handles_) broken_ = true;
    bytes_.resize(kMetaHeaderBytes);
  }
  ~WmfDc() override {
    if (handles_) wmf_htable_free(&handles_);
  }

  bool Finish(std::vector<uint8_t>* bytes) override {
    // The end record goes in first, so that the file size and the largest record written below
    // take it into account.
    if (broken_ || !Append(U_WMREOF_set())) return false;
    const uint32_t words = static_cast<uint32_t>(bytes_.size() / 2);
    // Taken only after the last append, which may move the vector's storage.
    uint8_t* h = bytes_.data();
    // Stores the low byte first, as the format wants, whatever the byte order of the machine.
    auto put16 = [h](size_t at, uint32_t v) {
      h[at] = static_cast<uint8_t>(v);
      h[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(0, 1);        // in memory
    put16(2, 9);        // header words
    put16(4, 0x0300);   // version
    // Sizes are counted in 16-bit words and stored as two halves, low half first: 0x12345 words
    // put 0x2345 at offset 6 and 1 at offset 8.
    put16(6, words & 0xFFFF);
    put16(8, words >> 16);
    put16(10, handles_->peak);  // objects alive at most at once
    put16(12, maxRecordWords_ & 0xFFFF);
    put16(14, maxRecordWords_ >> 16);
    put16(16, 0);
    *bytes = std::move(bytes_);
    bytes_.clear();
    // The bytes have been handed over, header included, so a second Finish must fail instead of
    // giving out an empty file.
    broken_ = true;
    return true;
  }

  int32_t RecordCount() const override { return records_; }

 protected:
  bool HasStockObjects() const override { return false; }
  bool WriteSelectStock(int32_t) override { return false; }

  // Reads the object's properties back from the shadow device context and writes them as a create
  // record. libuemf picks the table slot and returns it through slot, which later select and
  // delete records must use. An object that is not a pen, brush or font fails.
  bool WriteCreate(DcObject object, int32_t type, uint32_t* slot) override {
    DeviceContext* dc = Shadow();
    if (type == kDcObjectPen) {
      DcLogPen pen{};
      if (!dc->GetLogPen(object, &pen)) return false;
      return Append(wcreatepenindirect_set(slot, handles_, U_PEN_set(static_cast<uint16_t>(pen.style),
                                                                    static_cast<uint16_t>(std::clamp(pen.width, 0, 32767)),
                                                                    Colorref(pen.color))));
    }
    if (type == kDcObjectBrush) {
      DcLogBrush brush{};
      if (!dc->GetLogBrush(object, &brush)) return false;
      if (brush.style == kBrushPattern) return WritePatternBrush(object, slot);
      // Patterns have already left for WritePatternBrush, so a style that is neither solid nor
      // hatched ends up as the null brush.
      uint16_t style = brush.style == kBrushSolid ? U_BS_SOLID : brush.style == kBrushHatched ? U_BS_HATCHED : U_BS_NULL;
      return Append(wcreatebrushindirect_set(slot, handles_,
                                             U_WLOGBRUSH_set(style, Colorref(brush.color), static_cast<uint16_t>(brush.hatch))));
    }
    if (type == kDcObjectFont) {
      DcLogFont font{};
      if (!dc->GetLogFont(object, &font)) return false;
      return WriteFont(font, FontCharset(font, nullptr), slot);
    }
    return false;
  }

  bool WriteSelect(uint32_t slot) override { return Append(wselectobject_set(slot, handles_)); }
  // libuemf takes the slot by address; this passes the method's own copy, so the caller's number
  // is untouched. Deleting frees the slot in the table, and a later create may get the same
  // number, so creates and deletes must be recorded in the order they happen.
  bool WriteDelete(uint32_t slot) override { return Append(wdeleteobject_set(&slot, handles_)); }
  bool WriteSaveDc() override { return Append(U_WMRSAVEDC_set()); }
  bool WriteRestoreDc(int32_t relative) override { return Append(U_WMRRESTOREDC_set(static_cast<int16_t>(relative))); }

  bool WriteState(StateRecord record, uint32_t v) override {
    switch (record) {
      case StateRecord::kTextColor:
        return Append(U_WMRSETTEXTCOLOR_set(Colorref(v)));
      case StateRecord::kBkColor:
        return Append(U_WMRSETBKCOLOR_set(Colorref(v)));
      case StateRecord::kBkMode:
        return Append(U_WMRSETBKMODE_set(static_cast<uint16_t>(v)));
      case StateRecord::kRop2:
        return Append(U_WMRSETROP2_set(static_cast<uint16_t>(v)));
      case StateRecord::kFillMode:
        return Append(U_WMRSETPOLYFILLMODE_set(static_cast<uint16_t>(v)));
      case StateRecord::kStretchMode:
        return Append(U_WMRSETSTRETCHBLTMODE_set(static_cast<uint16_t>(v)));
      case StateRecord::kTextAlign:
        return Append(U_WMRSETTEXTALIGN_set(static_cast<uint16_t>(v)));
      case StateRecord::kMapMode:
        return Append(U_WMRSETMAPMODE_set(static_cast<uint16_t>(v)));
    }
    return false;
  }

  bool WritePoint(PointRecord record, int32_t x, int32_t y) override {
    // In the Write methods true means the call was dealt with, even when nothing was written;
    // false means that recording failed. A coordinate out of range is the first case.
    if (!Fits(x) || !Fits(y)) return true;  // refused, nothing recorded
    switch (record) {
      case PointRecord::kMoveTo:
        return Append(U_WMRMOVETO_set(P16(x, y)));
      case PointRecord::kLineTo:
        return Append(U_WMRLINETO_set(P16(x, y)));
      case PointRecord::kWindowOrg:
        return Append(U_WMRSETWINDOWORG_set(P16(x, y)));
      case PointRecord::kWindowExt:
        return Append(U_WMRSETWINDOWEXT_set(P16(x, y)));
      case PointRecord::kViewportOrg:
        return Append(U_WMRSETVIEWPORTORG_set(P16(x, y)));
      case PointRecord::kViewportExt:
        return Append(U_WMRSETVIEWPORTEXT_set(P16(x, y)));
      case PointRecord::kBrushOrg:
        return true;  // a Windows metafile keeps no brush origin
    }
    return false;
  }

  bool WriteBox(BoxRecord record, const DcRect& box, DcPoint start, DcPoint end, const DcRect&) override {
    if (!Fits(box.left) || !Fits(box.top) || !Fits(box.right) || !Fits(box.bottom)) return true;
    U_RECT16 r = R16(box);
    // These points only tell where an arc starts and ends, so unlike the box's corners they are
    // clamped and not a ground to refuse: an x of 50000 becomes 32767. Rectangle, ellipse and clip
    // records don't use them.
    U_POINT16 s = P16(std::clamp(start.x, -32768, 32767), std::clamp(start.y, -32768, 32767));
    U_POINT16 e = P16(std::clamp(end.x, -32768, 32767), std::clamp(end.y, -32768, 32767));
    switch (record) {
      case BoxRecord::kRectangle:
        return Append(U_WMRRECTANGLE_set(r));
      case BoxRecord::kEllipse:
        return Append(U_WMRELLIPSE_set(r));
      case BoxRecord::kIntersectClip:
        return Append(U_WMRINTERSECTCLIPRECT_set(r));
      case BoxRecord::kArc:
        return Append(U_WMRARC_set(s, e, r));
      case BoxRecord::kPie:
        return Append(U_WMRPIE_set(s, e, r));
      case BoxRecord::kChord:
        return Append(U_WMRCHORD_set(s, e, r));
    }
    return false;
  }

  bool WritePoly(bool closed, std::span<const DcPoint> points, const DcRect&) override {
    // All points are tested before the first append, so a line that goes out in several pieces is
    // never left half recorded because of a late point out of range.
    for (const DcPoint& p : points) {
      if (!Fits(p.x) || !Fits(p.y)) return true;
    }
    std::vector<U_POINT16> p(points.size());
    for (size_t i = 0; i < points.size(); ++i) p[i] = P16(points[i].x, points[i].y);
    if (closed) {
      // A polygon can't be cut into pieces as a line can, since each piece would be closed and
      // filled on its own. One whose count exceeds 16 bits is left out.
      if (p.size() > 0xFFFF) return true;
      return Append(U_WMRPOLYGON_set(static_cast<uint16_t>(p.size()), p.data()));
    }
    // A long line in pieces that share their end points.
    for (size_t start = 0; start + 1 < p.size(); start += kMaxPolyPoints - 1) {
      // With 10000 points the first piece takes 0 to 7999 and the second starts at 7999 again with
      // n = 2001, so no segment is lost between them. The loop stops when fewer than two points
      // remain: exactly 8000 points make one piece, and a single point makes none.
      size_t n = std::min(kMaxPolyPoints, p.size() - start);
      if (!Append(U_WMRPOLYLINE_set(static_cast<uint16_t>(n), p.data() + start))) return false;
    }
    return true;
  }

  bool WriteResetClip() override {
    // This record doesn't pass through Append, so the permission, the largest size and the count
    // are all handled here in the same way.
    if (!AllowRecord()) return false;
    // Four words: the size as 32 bits, the function number low byte first, and a zero in place of
    // a region's slot.
    const uint8_t record[8] = {4, 0, 0, 0, kMetaSelectClipRegion & 0xFF, kMetaSelectClipRegion >> 8, 0, 0};
    PutBytes(&bytes_, record, sizeof record);
    maxRecordWords_ = std::max<uint32_t>(maxRecordWords_, 4);
    ++records_;
    return true;
  }

  /*
  ** A fill with the brush (PATCOPY) goes as a rectangle under a null pen,
  ** made and deleted around it, one pixel larger to the right and bottom
  ** (a null-pen rectangle leaves those edges out), which readers of the
  ** format draw; other raster operations as META_PATBLT.
  */
  bool WritePatBlt(const DcRect& box, uint32_t rop3, const DcRect&) override {
    // Here right and bottom are a width and a height. The far edge is tested with the extra pixel
    // already added, and in 64 bits so that the sum can't overflow.
    if (!Fits(box.left) || !Fits(box.top) || !Fits(int64_t{box.left} + box.right + 1) ||
        !Fits(int64_t{box.top} + box.bottom + 1)) {
      return true;
    }
    if (rop3 != kRopPatCopy) return Append(U_WMRPATBLT_set(P16(box.left, box.top), P16(box.right, box.bottom), rop3));
    uint32_t nullPen = 0;
    if (!Append(wcreatepenindirect_set(&nullPen, handles_, U_PEN_set(U_PS_NULL, 0, colorref3_set(0, 0, 0)))) ||
        !WriteSelect(nullPen)) {
      return false;
    }
    // A negative width or height is turned round: left 10 with width -4 gives the edges 6 and 10.
    const int32_t l = std::min(box.left, box.left + box.right), r0 = std::max(box.left, box.left + box.right);
    const int32_t t = std::min(box.top, box.top + box.bottom), b0 = std::max(box.top, box.top + box.bottom);
    // The null pen is already made and selected by now, so even an empty box must restore the
    // current pen and delete the temporary one.
    if (l == r0 || t == b0) return ReselectCurrent(kDcObjectPen) && WriteDelete(nullPen);  // fills nothing
    // A box at 10, 20 of size 30 x 40 has its far edges at 40 and 60 and is written as 10, 20, 41,
    // 61.
    U_RECT16 r = R16({l, t, r0 + 1, b0 + 1});
    if (!Append(U_WMRRECTANGLE_set(r))) return false;
    // The real pen is selected again first, so that the deleted pen is not the one in use.
    return ReselectCurrent(kDcObjectPen) && WriteDelete(nullPen);
  }

  bool WriteDib(const DcRect& box, const DibBlock& dib, uint32_t rop3, const DcRect&) override {
    if (!Fits(box.left) || !Fits(box.top) || !Fits(box.right) || !Fits(box.bottom) || !Fits(dib.width) ||
        !Fits(dib.height)) {
      return true;
    }
    U_BITMAPINFOHEADER bih = bitmapinfoheader_set(dib.width, dib.height, 1, 32, U_BI_RGB,
                                                  static_cast<uint32_t>(dib.pixels.size()), 0, 0, 0, 0);
    // Pixels of 32 bits need no colour table, hence the null.
    PU_BITMAPINFO bmi = bitmapinfo_set(bih, nullptr);
    if (!bmi) return false;
    const char* px = reinterpret_cast<const char*>(dib.pixels.data());
    const uint32_t cb = static_cast<uint32_t>(dib.pixels.size());
    // The plain record has no source size, so it serves only when the target box has exactly the
    // bitmap's size. A 16 x 16 bitmap drawn into 32 x 32 needs the stretch record, which carries
    // both.
    char* record = box.right == dib.width && box.bottom == dib.height
                       ? U_WMRDIBBITBLT_set(P16(box.left, box.top), P16(box.right, box.bottom), P16(0, 0), rop3, bmi, cb, px)
                       : U_WMRDIBSTRETCHBLT_set(P16(box.left, box.top), P16(box.right, box.bottom), P16(0, 0),
                                                P16(dib.width, dib.height), rop3, bmi, cb, px);
    std::free(bmi);
    return Append(record);
  }

  bool WriteSetPixel(int32_t x, int32_t y, DcColor color, const DcRect&) override {
    if (!Fits(x) || !Fits(y)) return true;
    return Append(U_WMRSETPIXEL_set(Colorref(color), P16(x, y)));
  }

  /*
  ** A plain text-out in the code page the text fits: when the selected
  ** font was written with another character set, a copy of it with the
  ** text's set is made and selected for the text and deleted after it.
  */
  bool WriteText(int32_t x, int32_t y, std::string_view text, const DcRect*, const DcRect&) override {
    if (!Fits(x) || !Fits(y)) return true;
    DcLogFont font{};
    DcObject current = Shadow()->GetCurrentObject(kDcObjectFont);
    Shadow()->GetLogFont(current, &font);
    std::string bytes;
    uint8_t charset = kCharsetWestern;
    // A symbol font's bytes select glyphs directly, so they are passed on without conversion to a
    // code page.
    if (font.charSet == kCharsetSymbol) {
      bytes.assign(text);
      charset = kCharsetSymbol;
    } else {
      bytes = EncodeForWindowsMetafile(text, &charset);
    }
    if (bytes.empty()) return true;
    // The same rule WriteCreate used for this font, so it tells which character set the font in
    // the file has.
    const uint8_t written = FontCharset(font, nullptr);
    // The record builder is given no length and relies on the terminating null that std::string
    // keeps behind its data.
    if (charset == written) return Append(U_WMRTEXTOUT_set(P16(x, y), bytes.data()));
    uint32_t variant = 0;
    // This path writes five records: create the copy, select it, the text, select the current font
    // again, delete the copy. The shadow context still has the original font selected, which is
    // what allows ReselectCurrent to bring it back.
    if (!WriteFont(font, charset, &variant) || !WriteSelect(variant)) return false;
    if (!Append(U_WMRTEXTOUT_set(P16(x, y), bytes.data()))) return false;
    if (!ReselectCurrent(kDcObjectFont)) return false;
    return WriteDelete(variant);
  }

  bool WriteComment(std::span<const uint8_t>) override { return true; }  // no group comments in this format

 private:
  /* The character set a font is written with: symbol stays, everything else Western unless told otherwise. */
  static uint8_t FontCharset(const DcLogFont& font, const uint8_t* wanted) {
    if (font.charSet == kCharsetSymbol) return kCharsetSymbol;
    if (wanted) return *wanted;
    // Chinese is kept as well; other sets are written as Western, and WriteText makes up for the
    // difference text by text.
    return font.charSet == kCharsetChinese ? kCharsetChinese : kCharsetWestern;
  }

  /* An 8 x 8 monochrome pattern as a 1-bit DIB pattern brush, rows bottom first. */
  bool WritePatternBrush(DcObject object, uint32_t* slot) {
    uint8_t rows[8] = {};
    if (!MonoPatternRows(object, rows)) return false;
    uint8_t px[32] = {};
    // Eight 1-bit pixels fill one byte, but DIB rows are padded to four, so the bitmap takes 32
    // bytes. Row 0, the top one, goes to offset 28 and row 7 to offset 0.
    for (int r = 0; r < 8; ++r) px[(7 - r) * 4] = rows[r];
    // A clear bit takes the first entry, black, and a set bit the second, white.
    U_RGBQUAD colours[2] = {rgbquad_set(0, 0, 0, 0), rgbquad_set(255, 255, 255, 0)};
    U_BITMAPINFOHEADER bih = bitmapinfoheader_set(8, 8, 1, 1, U_BI_RGB, sizeof px, 0, 0, 2, 0);
    PU_BITMAPINFO bmi = bitmapinfo_set(bih, colours);
    if (!bmi) return false;
    char* record = wcreatedibpatternbrush_srcdib_set(slot, handles_, U_DIB_RGB_COLORS, bmi, sizeof px,
                                                     reinterpret_cast<const char*>(px));
    std::free(bmi);
    return Append(record);
  }

  bool WriteFont(const DcLogFont& font, uint8_t charset, uint32_t* slot) {
    uint8_t faceCharset = 0;
    std::string face = EncodeForWindowsMetafile(font.faceName, &faceCharset);
    // Leaves room for the terminating null in the format's 32-byte face name.
    face.resize(std::min<size_t>(face.size(), 31));
    U_FONT* uf = U_FONT_set(static_cast<int16_t>(std::clamp(font.height, -32768, 32767)),
                            static_cast<int16_t>(std::clamp(font.width, -32768, 32767)),
                            static_cast<int16_t>(font.escapement), static_cast<int16_t>(font.orientation),
                            static_cast<int16_t>(font.weight), font.italic, font.underline, font.strikeOut, charset,
                            font.outPrecision, font.clipPrecision, font.quality, font.pitchAndFamily, face.data());
    if (!uf) return false;
    char* record = wcreatefontindirect_set(slot, handles_, uf);
    std::free(uf);
    return Append(record);
  }

  /* Appends a record made by libuemf (and frees it); false for none or a planned failure. */
  bool Append(char* record) {
    if (!record) return false;
    if (!AllowRecord()) {
      std::free(record);
      return false;
    }
    uint32_t words;
    // A record starts with its own size in words, so a value of 4 means 8 bytes to copy. memcpy
    // reads it without assuming alignment.
    std::memcpy(&words, record, 4);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(record);
    PutBytes(&bytes_, b, static_cast<size_t>(words) * 2);
    std::free(record);
    maxRecordWords_ = std::max(maxRecordWords_, words);
    ++records_;
    return true;
  }

  WMFHANDLES* handles_ = nullptr;
  // The whole file as it grows: the reserved header first, then the records.
  std::vector<uint8_t> bytes_;
  // The size of the largest record so far, which the header must state; code that adds bytes
  // without Append has to update it.
  uint32_t maxRecordWords_ = 0;
  // Counts helper records too, such as the temporary pen of a fill, and the end record once Finish
  // has run.
  int32_t records_ = 0;
};

}  // namespace

}  // namespace metafile

std::unique_ptr<MetafileRecorder> CreateWmfDc() { return std::make_unique<metafile::WmfDc>(); }
