// EmfDc: the enhanced metafile recorder. Records are made by libuemf's
// record constructors wherever it has one; the header is patched at the end
// with the bounds gathered from the drawing, the byte and record counts and
// the handle count. Made by hand: the clip reset (EMR_EXTSELECTCLIPRGN with
// no region) and the end record (EMR_EOF without a palette).
#include <uemf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/metafile/metafile_text.h"
#include "platform/metafile/recorder_base.h"

namespace metafile {

namespace {

// The high bit of the index in a select record marks a stock object; without it the index is a
// handle table slot. Stock object 5 is written as 0x80000005.
constexpr uint32_t kStockFlag = 0x80000000;
constexpr uint32_t kEmrExtSelectClipRgn = 75;
constexpr uint32_t kEmrEof = 14;

U_RECTL Rectl(const DcRect& r) { return U_RECTL{r.left, r.top, r.right, r.bottom}; }
U_POINTL Pointl(int32_t x, int32_t y) { return U_POINTL{x, y}; }
U_COLORREF Colorref(DcColor c) { return colorref3_set(DcRed(c), DcGreen(c), DcBlue(c)); }

// Whether all the points fit the 16-bit poly records. One coordinate outside -32768..32767 is
// enough to answer false; an empty span answers true.
bool Fits16(std::span<const DcPoint> points) {
  for (const DcPoint& p : points) {
    if (p.x < INT16_MIN || p.x > INT16_MAX || p.y < INT16_MIN || p.y > INT16_MAX) return false;
  }
  return true;
}

// Encodes each drawing call as one enhanced metafile record at the end of bytes_. The Write
// methods build a record with libuemf and hand it to Append, which copies, counts and frees it.
// Object attributes, the background colour and text measures are read back from the shadow device,
// so that device must already hold the state the record is to show.
class EmfDc final : public RecorderBase {
 public:
  // Writes the header first, with empty bounds; Finish overwrites its bounds, sizes and counts
  // once they are known. A constructor can't answer false, so a failure is kept in broken_ and
  // shows when Finish is called.
  explicit EmfDc(const EmfHeaderInfo& info) {
    if (emf_htable_create(128, 128, &handles_) != 0) handles_ = nullptr;
    std::u16string description = Utf8ToUtf16(info.description ? info.description : "");
    // The description in the header ends with two null units, so an empty description still gives
    // two units.
    description.push_back(u'\0');
    description.push_back(u'\0');
    U_SIZEL device = sizel_set(kReferencePixels.cx, kReferencePixels.cy);
    U_SIZEL millimetres = sizel_set(kReferenceMillimetres.cx, kReferenceMillimetres.cy);
    std::vector<uint16_t> units(description.begin(), description.end());
    char* header = U_EMRHEADER_set(U_RECTL{0, 0, -1, -1}, Rectl(info.frame), nullptr,
                                   static_cast<U_CBSTR>(units.size()), units.data(), device, millimetres, 0);
    if (!handles_ || !Append(header)) broken_ = true;
  }
  ~EmfDc() override {
    if (handles_) emf_htable_free(&handles_);
  }

  // Closes the picture and moves its bytes to the caller. It succeeds once at most, since success
  // sets broken_; on failure the caller's vector is left as it was. The end record must go in
  // before the header is patched, because the byte and record counts include it.
  bool Finish(std::vector<uint8_t>* bytes) override {
    if (broken_ || bytes_.size() < sizeof(U_EMRHEADER)) return false;
    uint8_t eof[20] = {};
    // Record type, record size, no palette entries, the palette offset, and the size again: the
    // format repeats it as the last word, so the end record can be found from the end of the
    // picture.
    const uint32_t words[5] = {kEmrEof, 20, 0, 16, 20};
    std::memcpy(eof, words, sizeof eof);
    if (!AllowRecord()) return false;
    Put(eof, sizeof eof);
    ++records_;
    U_EMRHEADER header;
    // The header is copied out, changed and copied back over the same bytes; the description that
    // follows the structure is not touched.
    std::memcpy(&header, bytes_.data(), sizeof header);
    // With nothing drawn the bounds stay the empty rectangle, whose right and bottom lie below its
    // left and top.
    header.rclBounds = hasBounds_ ? Rectl(bounds_) : U_RECTL{0, 0, -1, -1};
    header.nBytes = static_cast<uint32_t>(bytes_.size());
    header.nRecords = static_cast<uint32_t>(records_);
    // Handle 0 is reserved for the metafile itself, so the count is one more than the highest slot
    // used: slots 1 to 3 give 4. The table can't be null here, as the constructor then set
    // broken_.
    header.nHandles = static_cast<uint16_t>(handles_->peak + 1);
    std::memcpy(bytes_.data(), &header, sizeof header);
    *bytes = std::move(bytes_);
    // A moved-from vector has an unspecified content, so it is emptied explicitly.
    bytes_.clear();
    broken_ = true;  // finished: nothing more is recorded
    return true;
  }

  int32_t RecordCount() const override { return records_; }

 protected:
  bool HasStockObjects() const override { return true; }
  bool WriteSelectStock(int32_t stock) override {
    return Append(U_EMRSELECTOBJECT_set(kStockFlag | static_cast<uint32_t>(stock)));
  }

  // Reads the object's attributes back from the shadow device and writes the matching create
  // record. libuemf takes a free entry of the handle table and stores its number in *slot;
  // WriteSelect and WriteDelete need that number later. An object that can't be read, or of
  // another type, gives false and no record.
  bool WriteCreate(DcObject object, int32_t type, uint32_t* slot) override {
    DeviceContext* dc = Shadow();
    if (type == kDcObjectPen) {
      DcLogPen pen{};
      if (!dc->GetLogPen(object, &pen)) return false;
      // The format keeps a pen's width as a point of which only x counts.
      U_POINT width{pen.width, 0};
      return Append(createpen_set(slot, handles_, logpen_set(static_cast<uint32_t>(pen.style), width, Colorref(pen.color))));
    }
    if (type == kDcObjectBrush) {
      DcLogBrush brush{};
      if (!dc->GetLogBrush(object, &brush)) return false;
      // A pattern needs its bitmap in the record, which the plain brush record can't carry.
      if (brush.style == kBrushPattern) return WriteMonoBrush(object, slot);
      // Any style other than solid or hatched is recorded as a null brush, which paints nothing.
      U_LOGBRUSH lb = logbrush_set(brush.style == kBrushSolid    ? U_BS_SOLID
                                   : brush.style == kBrushHatched ? U_BS_HATCHED
                                                                  : U_BS_NULL,
                                   Colorref(brush.color), brush.hatch);
      return Append(createbrushindirect_set(slot, handles_, lb));
    }
    if (type == kDcObjectFont) {
      DcLogFont font{};
      if (!dc->GetLogFont(object, &font)) return false;
      // Zeroed first, so the face name copied below is followed by null units.
      U_LOGFONT lf{};
      lf.lfHeight = font.height;
      lf.lfWidth = font.width;
      lf.lfEscapement = font.escapement;
      lf.lfOrientation = font.orientation;
      lf.lfWeight = font.weight;
      lf.lfItalic = font.italic;
      lf.lfUnderline = font.underline;
      lf.lfStrikeOut = font.strikeOut;
      lf.lfCharSet = font.charSet;
      lf.lfOutPrecision = font.outPrecision;
      lf.lfClipPrecision = font.clipPrecision;
      lf.lfQuality = font.quality;
      lf.lfPitchAndFamily = font.pitchAndFamily;
      std::u16string face = Utf8ToUtf16(font.faceName);
      // A long name is cut to leave room for the terminating null.
      face.resize(std::min<size_t>(face.size(), U_LF_FACESIZE - 1));
      std::memcpy(lf.lfFaceName, face.data(), face.size() * 2);
      return Append(extcreatefontindirectw_set(slot, handles_, nullptr, reinterpret_cast<const char*>(&lf)));
    }
    return false;
  }

  bool WriteSelect(uint32_t slot) override { return Append(selectobject_set(slot, handles_)); }
  // The library gets the address of this method's own copy of slot, so whatever it writes there
  // doesn't reach the caller.
  bool WriteDelete(uint32_t slot) override { return Append(deleteobject_set(&slot, handles_)); }
  bool WriteSaveDc() override { return Append(U_EMRSAVEDC_set()); }
  bool WriteRestoreDc(int32_t relative) override { return Append(U_EMRRESTOREDC_set(relative)); }

  // The two colours are converted to libuemf's colour type; the modes are written with the value
  // they came with.
  bool WriteState(StateRecord record, uint32_t v) override {
    switch (record) {
      case StateRecord::kTextColor:
        return Append(U_EMRSETTEXTCOLOR_set(Colorref(v)));
      case StateRecord::kBkColor:
        return Append(U_EMRSETBKCOLOR_set(Colorref(v)));
      case StateRecord::kBkMode:
        return Append(U_EMRSETBKMODE_set(v));
      case StateRecord::kRop2:
        return Append(U_EMRSETROP2_set(v));
      case StateRecord::kFillMode:
        return Append(U_EMRSETPOLYFILLMODE_set(v));
      case StateRecord::kStretchMode:
        return Append(U_EMRSETSTRETCHBLTMODE_set(v));
      case StateRecord::kTextAlign:
        return Append(U_EMRSETTEXTALIGN_set(v));
      case StateRecord::kMapMode:
        return Append(U_EMRSETMAPMODE_set(v));
    }
    return false;
  }

  bool WritePoint(PointRecord record, int32_t x, int32_t y) override {
    switch (record) {
      case PointRecord::kMoveTo:
        return Append(U_EMRMOVETOEX_set(Pointl(x, y)));
      case PointRecord::kLineTo:
        return Append(U_EMRLINETO_set(Pointl(x, y)));
      case PointRecord::kWindowOrg:
        return Append(U_EMRSETWINDOWORGEX_set(Pointl(x, y)));
      case PointRecord::kWindowExt:
        return Append(U_EMRSETWINDOWEXTEX_set(sizel_set(x, y)));
      case PointRecord::kViewportOrg:
        return Append(U_EMRSETVIEWPORTORGEX_set(Pointl(x, y)));
      case PointRecord::kViewportExt:
        return Append(U_EMRSETVIEWPORTEXTEX_set(sizel_set(x, y)));
      case PointRecord::kBrushOrg:
        return Append(U_EMRSETBRUSHORGEX_set(Pointl(x, y)));
    }
    return false;
  }

  // Only arc, pie and chord use start and end. The bounds are ignored, because these records have
  // no field for them.
  bool WriteBox(BoxRecord record, const DcRect& box, DcPoint start, DcPoint end, const DcRect&) override {
    U_RECTL r = Rectl(box);
    switch (record) {
      case BoxRecord::kRectangle:
        return Append(U_EMRRECTANGLE_set(r));
      case BoxRecord::kEllipse:
        return Append(U_EMRELLIPSE_set(r));
      case BoxRecord::kIntersectClip:
        return Append(U_EMRINTERSECTCLIPRECT_set(r));
      case BoxRecord::kArc:
        return Append(U_EMRARC_set(r, Pointl(start.x, start.y), Pointl(end.x, end.y)));
      case BoxRecord::kPie:
        return Append(U_EMRPIE_set(r, Pointl(start.x, start.y), Pointl(end.x, end.y)));
      case BoxRecord::kChord:
        return Append(U_EMRCHORD_set(r, Pointl(start.x, start.y), Pointl(end.x, end.y)));
    }
    return false;
  }

  bool WritePoly(bool closed, std::span<const DcPoint> points, const DcRect& bounds) override {
    const uint32_t n = static_cast<uint32_t>(points.size());
    // The short form takes 4 bytes a point instead of 8, so 100 points need 400 bytes, not 800. A
    // single x of 40000 sends the whole figure to the 32-bit form below.
    if (Fits16(points)) {
      std::vector<U_POINT16> p(points.size());
      for (size_t i = 0; i < points.size(); ++i) {
        p[i] = point16_set(static_cast<int16_t>(points[i].x), static_cast<int16_t>(points[i].y));
      }
      return Append(closed ? U_EMRPOLYGON16_set(Rectl(bounds), n, p.data())
                           : U_EMRPOLYLINE16_set(Rectl(bounds), n, p.data()));
    }
    std::vector<U_POINTL> p(points.size());
    for (size_t i = 0; i < points.size(); ++i) p[i] = Pointl(points[i].x, points[i].y);
    return Append(closed ? U_EMRPOLYGON_set(Rectl(bounds), n, p.data()) : U_EMRPOLYLINE_set(Rectl(bounds), n, p.data()));
  }

  bool WriteResetClip() override {
    // This record is built on the stack, so it can't go through Append, which frees what it is
    // given; the permission check and the count are therefore repeated here.
    if (!AllowRecord()) return false;
    // Type, size in bytes, a region size of 0 and the copy mode. Copying with no region data puts
    // the clip back to the default.
    const uint32_t words[4] = {kEmrExtSelectClipRgn, 16, 0, U_RGN_COPY};
    const uint8_t* b = reinterpret_cast<const uint8_t*>(words);
    Put(b, sizeof words);
    ++records_;
    return true;
  }

  bool WritePatBlt(const DcRect& box, uint32_t rop3, const DcRect& bounds) override {
    U_XFORM identity = xform_set(1, 0, 0, 1, 0, 0);
    // The record takes a position and a size, so box.right and box.bottom hold the width and
    // height here, not edges; bounds does hold edges. No bitmap is passed, so rop3 has to be an
    // operation that needs no source.
    return Append(U_EMRBITBLT_set(Rectl(bounds), Pointl(box.left, box.top), Pointl(box.right, box.bottom),
                                  Pointl(0, 0), identity, Colorref(Shadow()->GetBkColor()), U_DIB_RGB_COLORS, rop3,
                                  nullptr, 0, nullptr));
  }

  // Records a 32-bit image. As in WritePatBlt, box holds a position and a size.
  bool WriteDib(const DcRect& box, const DibBlock& dib, uint32_t rop3, const DcRect& bounds) override {
    U_BITMAPINFOHEADER bih = bitmapinfoheader_set(dib.width, dib.height, 1, 32, U_BI_RGB,
                                                  static_cast<uint32_t>(dib.pixels.size()), 0, 0, 0, 0);
    // 32-bit pixels carry their own colours, so there is no colour table.
    PU_BITMAPINFO bmi = bitmapinfo_set(bih, nullptr);
    if (!bmi) return false;
    U_XFORM identity = xform_set(1, 0, 0, 1, 0, 0);
    char* px = const_cast<char*>(reinterpret_cast<const char*>(dib.pixels.data()));
    const uint32_t cb = static_cast<uint32_t>(dib.pixels.size());
    char* record;
    // Drawn at its own size the image needs no scaling and goes out as a plain blit; otherwise the
    // stretch record also names the source size. A 16 x 16 image with box.right and box.bottom 16
    // is blitted, with 32 and 32 it is stretched.
    if (box.right == dib.width && box.bottom == dib.height) {
      record = U_EMRBITBLT_set(Rectl(bounds), Pointl(box.left, box.top), Pointl(box.right, box.bottom), Pointl(0, 0),
                               identity, colorref3_set(0, 0, 0), U_DIB_RGB_COLORS, rop3, bmi, cb, px);
    } else {
      record = U_EMRSTRETCHBLT_set(Rectl(bounds), Pointl(box.left, box.top), Pointl(box.right, box.bottom),
                                   Pointl(0, 0), Pointl(dib.width, dib.height), identity, colorref3_set(0, 0, 0),
                                   U_DIB_RGB_COLORS, rop3, bmi, cb, px);
    }
    // The record holds its own copy of the bitmap header, so this one is freed whether or not the
    // record was made.
    std::free(bmi);
    return Append(record);
  }

  bool WriteSetPixel(int32_t x, int32_t y, DcColor color, const DcRect&) override {
    return Append(U_EMRSETPIXELV_set(Pointl(x, y), Colorref(color)));
  }

  // Measures the text with the font selected in the shadow device and records the advances beside
  // the characters, so a player places them by these widths rather than by its own font's.
  bool WriteText(int32_t x, int32_t y, std::string_view text, const DcRect* clip, const DcRect& bounds) override {
    DcLogFont font{};
    Shadow()->GetLogFont(Shadow()->GetCurrentObject(kDcObjectFont), &font);
    // One entry for each byte of the text, not for each character; TextUnitsWithAdvances turns
    // them into one advance for each UTF-16 unit.
    std::vector<int32_t> extents(text.size());
    DcSize size{};
    Shadow()->GetTextExtentExPoint(text, 0, nullptr, extents, &size);
    std::u16string units;
    std::vector<uint32_t> dx;
    TextUnitsWithAdvances(text, extents, font.charSet == kCharsetSymbol, &units, &dx);
    // Nothing to draw counts as success, and no record is written.
    if (units.empty()) return true;
    U_RECTL rcl = clip ? Rectl(*clip) : U_RECTL{0, 0, -1, -1};
    // The 2 is the size of a character in bytes. Without a clip the rectangle is empty and the
    // clipping option stays off.
    char* emrtext = emrtext_set(Pointl(x, y), static_cast<U_NUM_STR>(units.size()), 2, units.data(),
                                clip ? U_ETO_CLIPPED : 0, rcl, dx.data());
    if (!emrtext) return false;
    // The text block is copied into the record, so it is freed straight after, even when no record
    // came back.
    char* record = U_EMREXTTEXTOUTW_set(Rectl(bounds), U_GM_COMPATIBLE, 1.0f, 1.0f, reinterpret_cast<PU_EMRTEXT>(emrtext));
    std::free(emrtext);
    return Append(record);
  }

  bool WriteComment(std::span<const uint8_t> data) override {
    return Append(U_EMRCOMMENT_set(static_cast<U_CBDATA>(data.size()), reinterpret_cast<const char*>(data.data())));
  }

 private:
  /* An 8 x 8 monochrome pattern as a 1-bit DIB, rows bottom first, each padded to four bytes. */
  bool WriteMonoBrush(DcObject object, uint32_t* slot) {
    uint8_t rows[8] = {};
    if (!MonoPatternRows(object, rows)) return false;
    uint8_t px[32] = {};
    // Each row takes one byte of pattern and three of zero padding. Row 0 goes to byte 28 and row
    // 7 to byte 0, which fills the 32 bytes from the bottom row up.
    for (int r = 0; r < 8; ++r) px[(7 - r) * 4] = rows[r];
    // A 0 bit of the pattern stands for black and a 1 bit for white.
    U_RGBQUAD colours[2] = {rgbquad_set(0, 0, 0, 0), rgbquad_set(255, 255, 255, 0)};
    U_BITMAPINFOHEADER bih = bitmapinfoheader_set(8, 8, 1, 1, U_BI_RGB, sizeof px, 0, 0, 2, 0);
    PU_BITMAPINFO bmi = bitmapinfo_set(bih, colours);
    if (!bmi) return false;
    char* record = createmonobrush_set(slot, handles_, U_DIB_RGB_COLORS, bmi, sizeof px, reinterpret_cast<char*>(px));
    std::free(bmi);
    return Append(record);
  }

  /* Appends a record made by libuemf (and frees it); false for none or a planned failure. */
  bool Append(char* record) {
    // A libuemf constructor answers null when it fails, so the Write methods can pass its result
    // on unchecked.
    if (!record) return false;
    if (!AllowRecord()) {
      // Append owns the record from the call on, so a refused one is freed here too and callers
      // never free it.
      std::free(record);
      return false;
    }
    // Every record begins with its type and its total size, so the length is read from the record
    // itself.
    uint32_t size = reinterpret_cast<const U_EMR*>(record)->nSize;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(record);
    Put(b, size);
    std::free(record);
    ++records_;
    return true;
  }

  /* Appends bytes to the picture (the base's growth rule). */
  void Put(const uint8_t* b, size_t n) { PutBytes(&bytes_, b, n); }

  // libuemf's table of object slots, owned by this object; null when it couldn't be made.
  EMFHANDLES* handles_ = nullptr;
  // The picture so far: the header, then the records in the order they were written. Finish moves
  // it out.
  std::vector<uint8_t> bytes_;
  // Counts the header and, after Finish, the end record as well, as the header's own count
  // requires.
  int32_t records_ = 0;
};

}  // namespace

}  // namespace metafile

// Returns a recorder even when its setup failed.
std::unique_ptr<MetafileRecorder> CreateEmfDc(const EmfHeaderInfo& info) {
  auto dc = std::make_unique<metafile::EmfDc>(info);
  return dc;
}
