/*
 * Walks the bytes of a picture record by record and turns the records it knows into calls on a
 * DeviceContext. Both entry points check the file header, save the context, cut the input into
 * pieces bounded by each record's own size and hand them to the switch for their format; a false
 * answer from there ends the walk. Objects the picture creates stay in an ObjectTable, where later
 * select and delete records find them by slot. The character set of the selected font is carried
 * between records, because decoding text depends on it. The context is restored before the table
 * deletes its objects.
 */
#include "platform/metafile/metafile_player.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/metafile/metafile_text.h"

namespace {

// --- Reading a record's fields, every read checked against its size ----------------

struct Record {
  // Borrowed from the caller's bytes, not copied. Offsets passed to the readers count from here,
  // so a record's own type and size fields are included in them.
  const uint8_t* p;
  size_t size;

  // Compares n with what is left after at, instead of adding the two, so huge offsets taken from
  // the input cannot wrap round and pass.
  bool Has(size_t at, size_t n) const { return at <= size && n <= size - at; }
  uint32_t U32(size_t at) const {
    uint32_t v = 0;
    // memcpy because a field may lie at any address. A field that does not fit wholly in the
    // record reads as 0, which is why many simple records below are played without a size check of
    // their own.
    if (Has(at, 4)) std::memcpy(&v, p + at, 4);
    return v;
  }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  uint16_t U16(size_t at) const {
    uint16_t v = 0;
    if (Has(at, 2)) std::memcpy(&v, p + at, 2);
    return v;
  }
  int16_t I16(size_t at) const { return static_cast<int16_t>(U16(at)); }
  uint8_t U8(size_t at) const { return Has(at, 1) ? p[at] : 0; }
};

constexpr uint32_t kStockFlag = 0x80000000;
// Bounds the table, since an enhanced metafile names its slots itself and one large index would
// otherwise force a huge resize.
constexpr size_t kMaxObjects = 65535;
constexpr int32_t kMaxDibSide = 16384;

/*
** The pixels of a DIB (header at bmi, bits at bits) as 32-bit rows top
** first: 32-bit uncompressed only; false for anything else or a block that
** does not hold the bitmap.
*/
bool ReadDib32(const Record& r, size_t bmi, size_t cbBmi, size_t bits, size_t cbBits, std::vector<uint32_t>* out,
               int32_t* width, int32_t* height) {
  if (cbBmi < 40 || !r.Has(bmi, 40)) return false;
  const uint32_t headerSize = r.U32(bmi);
  const int32_t w = r.I32(bmi + 4), h = r.I32(bmi + 8);
  const uint16_t bitCount = r.U16(bmi + 14);
  const uint32_t compression = r.U32(bmi + 16);
  // The side limits also keep the arithmetic below in range: -h cannot overflow, and the largest
  // block is 16384 * 16384 * 4 = 2^30 bytes, which fits a 32-bit size_t.
  if (headerSize < 40 || bitCount != 32 || compression != 0 || w <= 0 || w > kMaxDibSide || h == 0 ||
      h < -kMaxDibSide || h > kMaxDibSide) {
    return false;
  }
  const int32_t rows = h < 0 ? -h : h;
  const size_t need = static_cast<size_t>(w) * rows * 4;
  // Both tests are needed: cbBits is only what the record claims, while Has checks what it really
  // holds. This comes before the resize, so a false size costs no memory.
  if (cbBits < need || !r.Has(bits, need)) return false;
  out->resize(static_cast<size_t>(w) * rows);
  for (int32_t y = 0; y < rows; ++y) {
    // A positive height means the rows are stored bottom first. With h = 3, output row 0 comes
    // from stored row 2; with h = -3 it comes from stored row 0.
    const int32_t source = h > 0 ? rows - 1 - y : y;
    std::memcpy(out->data() + static_cast<size_t>(y) * w, r.p + bits + static_cast<size_t>(source) * w * 4,
                static_cast<size_t>(w) * 4);
  }
  *width = w;
  *height = rows;
  return true;
}

/* The eight pattern rows (top first) of an 8 x 8 one-bit DIB; false for anything else. */
bool ReadPattern(const Record& r, size_t bmi, size_t bits, uint8_t rows[8]) {
  if (!r.Has(bmi, 40)) return false;
  const uint32_t headerSize = r.U32(bmi);
  const int32_t w = r.I32(bmi + 4), h = r.I32(bmi + 8);
  if (headerSize < 40 || headerSize > 1024 || r.U16(bmi + 14) != 1 || w != 8 || (h != 8 && h != -8)) return false;
  // Rows of a DIB are padded to four bytes, so eight one-byte rows take 32 bytes and the pattern
  // is the first byte of each group of four.
  if (!r.Has(bits, 32)) return false;
  for (int y = 0; y < 8; ++y) rows[y] = r.U8(bits + static_cast<size_t>(h > 0 ? 7 - y : y) * 4);
  return true;
}

// --- The objects a picture made ------------------------------------------------------

class ObjectTable {
 public:
  // Keeps the context without owning it; it must outlive the table, whose destructor still calls
  // it.
  explicit ObjectTable(DeviceContext* dc) : dc_(dc) {}
  ~ObjectTable() {
    for (const Slot& s : slots_) {
      if (s.object) dc_->DeleteObject(s.object);
    }
  }

  /* Puts an object at a slot (replacing what was there); false for a slot out of range. */
  bool Put(size_t slot, DcObject object, uint8_t charset) {
    // Put owns the object from the moment it is called, so a refused one is deleted here. An
    // object of 0, from a failed creation, is refused too, and the caller's false then stops the
    // picture.
    if (slot >= kMaxObjects || !object) {
      if (object) dc_->DeleteObject(object);
      return false;
    }
    if (slot >= slots_.size()) slots_.resize(slot + 1);
    if (slots_[slot].object) dc_->DeleteObject(slots_[slot].object);
    slots_[slot] = {object, charset};
    return true;
  }
  /* The lowest free slot (the Windows metafile rule). */
  size_t Free() const {
    // Creation records of a Windows metafile carry no index, so the player has to number objects
    // just as the writer did. With slots 0, 1 and 2 filled and 1 deleted, the next object goes to
    // 1 and the one after that to 3.
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (!slots_[i].object) return i;
    }
    return slots_.size();
  }
  bool Select(size_t slot, uint8_t* charset) {
    // An empty or unknown slot leaves the current selection alone. The callers ignore this answer,
    // so such a record does not stop the picture.
    if (slot >= slots_.size() || !slots_[slot].object) return false;
    dc_->SelectObject(slots_[slot].object);
    // Only a font changes the character set; selecting a pen or brush must not disturb how the
    // next text is decoded.
    if (dc_->GetObjectType(slots_[slot].object) == kDcObjectFont) *charset = slots_[slot].charset;
    return true;
  }
  void Delete(size_t slot) {
    if (slot >= slots_.size() || !slots_[slot].object) return;
    dc_->DeleteObject(slots_[slot].object);
    // The slot is emptied but the vector keeps its length, so the indexes of the other objects
    // stay valid and Free can hand this one out again.
    slots_[slot] = {};
  }

 private:
  struct Slot {
    DcObject object = 0;
    uint8_t charset = 0;
  };
  DeviceContext* dc_;
  std::vector<Slot> slots_;
};

/* Counts a comment's group marker: "GDIC" then 2 (begin) or 3 (end). */
void CountGroup(const Record& r, size_t data, size_t cb, PlayStats* stats) {
  // cb is the length the comment claims, and Has makes sure the record really contains the marker
  // and the number after it.
  if (cb < 8 || !r.Has(data, 8) || r.U32(data) != 0x43494447) return;
  if (r.U32(data + 4) == 2) ++stats->groupsBegun;
  if (r.U32(data + 4) == 3) ++stats->groupsEnded;
}

DcLogFont LogFontOf(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                    const Record& r, size_t flags, const std::string& face) {
  // Zero-filled first: at most sizeof faceName - 1 bytes of the name are copied below, so a
  // terminating zero always remains. The flags argument is the offset of eight consecutive
  // one-byte fields, laid out alike in both formats.
  DcLogFont f{};
  f.height = height;
  f.width = width;
  f.escapement = escapement;
  f.orientation = orientation;
  f.weight = weight;
  f.italic = r.U8(flags);
  f.underline = r.U8(flags + 1);
  f.strikeOut = r.U8(flags + 2);
  f.charSet = r.U8(flags + 3);
  f.outPrecision = r.U8(flags + 4);
  f.clipPrecision = r.U8(flags + 5);
  f.quality = r.U8(flags + 6);
  f.pitchAndFamily = r.U8(flags + 7);
  std::memcpy(f.faceName, face.data(), std::min(face.size(), sizeof f.faceName - 1));
  return f;
}

// --- Enhanced metafiles --------------------------------------------------------------

constexpr uint32_t kEmfSignature = 0x464D4520;

// Plays one record. Type and size take the first eight bytes, so parameters start at offset 8.
// False means the record is damaged or its object could not be made, and ends the picture; an
// unknown type answers true.
bool PlayEmfRecord(uint32_t type, const Record& r, DeviceContext* dc, const PlayOptions& options,
                   ObjectTable* objects, uint8_t* fontCharset, PlayStats* stats) {
  auto point = [&](size_t at) { return DcPoint{r.I32(at), r.I32(at + 4)}; };
  auto box = [&](size_t at) { return DcRect{r.I32(at), r.I32(at + 4), r.I32(at + 8), r.I32(at + 12)}; };
  switch (type) {
    case 17:  // SETMAPMODE
      // With mapping off, the record is still read and counted but the caller's own mapping stays
      // in force; the window and viewport records below follow the same rule.
      if (options.applyMapping) dc->SetMapMode(r.I32(8));
      return true;
    case 9:
      if (options.applyMapping) dc->SetWindowExt(r.I32(8), r.I32(12));
      return true;
    case 10:
      if (options.applyMapping) dc->SetWindowOrg(r.I32(8), r.I32(12));
      return true;
    case 11:
      if (options.applyMapping) dc->SetViewportExt(r.I32(8), r.I32(12));
      return true;
    case 12:
      if (options.applyMapping) dc->SetViewportOrg(r.I32(8), r.I32(12));
      return true;
    case 13:
      dc->SetBrushOrg(r.I32(8), r.I32(12));
      return true;
    case 18:
      dc->SetBkMode(r.I32(8));
      return true;
    case 19:
      dc->SetPolyFillMode(r.I32(8));
      return true;
    case 20:
      dc->SetRop2(r.I32(8));
      return true;
    case 21:
      dc->SetStretchBltMode(r.I32(8));
      return true;
    case 22:
      dc->SetTextAlign(r.U32(8));
      return true;
    case 24:
      // The top byte is masked off so that only the three colour bytes reach the context.
      dc->SetTextColor(r.U32(8) & 0xFFFFFF);
      return true;
    case 25:
      dc->SetBkColor(r.U32(8) & 0xFFFFFF);
      return true;
    case 27: {
      DcPoint p = point(8);
      dc->MoveTo(p.x, p.y);
      return true;
    }
    case 54: {
      DcPoint p = point(8);
      dc->LineTo(p.x, p.y);
      ++stats->shapes;
      return true;
    }
    case 30: {
      DcRect b = box(8);
      dc->IntersectClipRect(b.left, b.top, b.right, b.bottom);
      return true;
    }
    case 75:  // EXTSELECTCLIPRGN: only the reset (no region, copy) is played
      if (r.U32(8) == 0 && r.U32(12) == 5) dc->ResetClip();
      return true;
    case 33:
      dc->SaveDc();
      return true;
    case 34:
      dc->RestoreDc(r.I32(8));
      return true;
    case 37: {
      uint32_t ih = r.U32(8);
      // The high bit marks a stock object, with its number in the remaining bits: 0x80000005
      // selects stock object 5. Numbers above 20 are passed over without ending the picture.
      if (ih & kStockFlag) {
        uint32_t stock = ih & ~kStockFlag;
        if (stock <= 20) dc->SelectObject(dc->GetStockObject(static_cast<int32_t>(stock)));
        return true;
      }
      objects->Select(ih, fontCharset);
      return true;
    }
    case 40:
      objects->Delete(r.U32(8));
      return true;
    case 38: {  // CREATEPEN: ih, style, width (x, y), colour
      if (!r.Has(8, 20)) return false;
      // Width is stored as a point, and only its x part at offset 16 is used; the y part at 20 is
      // skipped, which puts the colour at 24.
      DcObject pen = dc->CreatePen(r.I32(12), r.I32(16), r.U32(24) & 0xFFFFFF);
      ++stats->objectsCreated;
      return objects->Put(r.U32(8), pen, 0);
    }
    case 39: {  // CREATEBRUSHINDIRECT: ih, style, colour, hatch
      if (!r.Has(8, 16)) return false;
      uint32_t style = r.U32(12);
      DcColor colour = r.U32(16) & 0xFFFFFF;
      // A null brush is the stock one (deleting a stock object does nothing).
      DcObject brush = style == 0   ? dc->CreateSolidBrush(colour)
                       : style == 2 ? dc->CreateHatchBrush(r.I32(20), colour)
                                    : dc->GetStockObject(kStockNullBrush);
      ++stats->objectsCreated;
      return objects->Put(r.U32(8), brush, 0);
    }
    case 93: {  // CREATEMONOBRUSH: ih, usage, offBmi, cbBmi, offBits, cbBits
      if (!r.Has(8, 24)) return false;
      uint8_t rows[8];
      // The two length fields are not consulted, because ReadPattern checks the header and the 32
      // bytes of rows against the record itself.
      if (!ReadPattern(r, r.U32(16), r.U32(24), rows)) return false;
      ++stats->objectsCreated;
      return objects->Put(r.U32(8), dc->CreatePatternBrush(rows), 0);
    }
    case 82: {  // EXTCREATEFONTINDIRECTW: ih, LOGFONTW (92 bytes)
      if (!r.Has(12, 92)) return false;
      std::u16string face;
      for (size_t i = 0; i < 32; ++i) {
        // The face name starts 28 bytes into the LOGFONTW, after five 32-bit numbers and eight
        // single bytes. It may fill all 32 units without a terminator, so the loop has its own
        // bound.
        char16_t u = r.U16(12 + 28 + 2 * i);
        if (u == 0) break;
        face.push_back(u);
      }
      DcLogFont f = LogFontOf(r.I32(12), r.I32(16), r.I32(20), r.I32(24), r.I32(28), r, 32,
                              metafile::Utf16ToUtf8(face));
      ++stats->objectsCreated;
      // The character set is stored with the slot so that selecting this font later tells the text
      // record how to read its units.
      return objects->Put(r.U32(8), dc->CreateFontIndirect(f), f.charSet);
    }
    case 42:
    case 43: {
      DcRect b = box(8);
      if (type == 42) {
        dc->Ellipse(b.left, b.top, b.right, b.bottom);
      } else {
        dc->Rectangle(b.left, b.top, b.right, b.bottom);
      }
      ++stats->shapes;
      return true;
    }
    case 45:
    case 46:
    case 47: {
      DcRect b = box(8);
      DcPoint s = point(24), e = point(32);
      if (type == 45) dc->Arc(b.left, b.top, b.right, b.bottom, s.x, s.y, e.x, e.y);
      if (type == 46) dc->Chord(b.left, b.top, b.right, b.bottom, s.x, s.y, e.x, e.y);
      if (type == 47) dc->Pie(b.left, b.top, b.right, b.bottom, s.x, s.y, e.x, e.y);
      ++stats->shapes;
      return true;
    }
    case 3:
    case 4:
    case 86:
    case 87: {  // POLYGON, POLYLINE and their 16-bit forms: bounds, count, points
      const uint32_t n = r.U32(24);
      const bool small = type >= 86;
      const size_t each = small ? 4 : 8;
      // Dividing the space left avoids overflow in n * each: a 40-byte record of 16-bit points
      // allows (40 - 28) / 4 = 3. In a record under 28 bytes the subtraction wraps, but its count
      // has then already read as 0, so no point is read.
      if (n > (r.size - 28) / each) return false;
      std::vector<DcPoint> pts(n);
      for (uint32_t i = 0; i < n; ++i) {
        size_t at = 28 + i * each;
        pts[i] = small ? DcPoint{r.I16(at), r.I16(at + 2)} : DcPoint{r.I32(at), r.I32(at + 4)};
      }
      (type == 3 || type == 86) ? dc->Polygon(pts) : dc->Polyline(pts);
      ++stats->shapes;
      return true;
    }
    case 15: {  // SETPIXELV
      DcPoint p = point(8);
      dc->SetPixel(p.x, p.y, r.U32(16) & 0xFFFFFF);
      ++stats->shapes;
      return true;
    }
    case 76:
    case 77: {  // BITBLT, STRETCHBLT
      // bounds, dest, size, rop, source, transform, background, usage, offBmi, cbBmi, offBits, cbBits
      if (!r.Has(0, type == 76 ? 100 : 108)) return false;
      const int32_t x = r.I32(24), y = r.I32(28), w = r.I32(32), h = r.I32(36);
      const uint32_t rop = r.U32(40);
      const uint32_t offBmi = r.U32(84), cbBmi = r.U32(88), offBits = r.U32(92), cbBits = r.U32(96);
      ++stats->shapes;
      // Without a bitmap the operation needs only the destination and the current brush, so it
      // becomes a PatBlt.
      if (cbBmi == 0) return dc->PatBlt(x, y, w, h, rop), true;
      std::vector<uint32_t> px;
      int32_t sw = 0, sh = 0;
      if (!ReadDib32(r, offBmi, cbBmi, offBits, cbBits, &px, &sw, &sh)) return false;
      // The final sw in the braces is the row stride in pixels; ReadDib32 packs its rows without
      // padding, so it equals the width.
      dc->StretchPixels(x, y, w, h, {px.data(), sw, sh, sw}, 0, 0, sw, sh, rop);
      return true;
    }
    case 84: {  // EXTTEXTOUTW
      if (!r.Has(8, 68)) return false;
      const DcPoint ref = point(36);
      const uint32_t n = r.U32(44), offString = r.U32(48), flags = r.U32(52);
      const DcRect clip = box(56);
      // Testing n against the record size first keeps n * 2 from overflowing where size_t has 32
      // bits.
      if (n > r.size || !r.Has(offString, static_cast<size_t>(n) * 2)) return false;
      std::u16string units(n, u'\0');
      for (uint32_t i = 0; i < n; ++i) units[i] = r.U16(offString + 2 * i);
      std::string text;
      if (*fontCharset == 2) {
        // Units of a symbol font stand for glyph codes, not Unicode text, so just the low byte is
        // passed on: 0xF0B7 becomes the byte 0xB7.
        for (char16_t u : units) text.push_back(static_cast<char>(u & 0xFF));
      } else {
        text = metafile::Utf16ToUtf8(units);
      }
      const bool clipped = (flags & 4) != 0;
      // The rectangle limits this one text only. The save and the matching RestoreDc(-1) must stay
      // paired, or the clip would carry over to the records that follow.
      if (clipped) {
        dc->SaveDc();
        dc->IntersectClipRect(clip.left, clip.top, clip.right, clip.bottom);
      }
      dc->TextOut(ref.x, ref.y, text);
      if (clipped) dc->RestoreDc(-1);
      ++stats->shapes;
      return true;
    }
    case 70:  // GDICOMMENT: cbData, data
      CountGroup(r, 12, r.U32(8), stats);
      return true;
    default:
      return true;  // records this player does not draw are passed over
  }
}

// --- Windows metafiles ---------------------------------------------------------------

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;

// The Windows metafile counterpart of PlayEmfRecord, with the same meaning of true and false. The
// size takes four bytes and the function number two, so parameters start at offset 6.
bool PlayWmfRecord(uint16_t function, const Record& r, DeviceContext* dc, const PlayOptions& options,
                   ObjectTable* objects, uint8_t* fontCharset, PlayStats* stats) {
  // Parameters start at byte 6, in reverse order of the call's arguments.
  auto w = [&](size_t k) { return r.I16(6 + 2 * k); };
  switch (function) {
    case 0x0103:
      if (options.applyMapping) dc->SetMapMode(w(0));
      return true;
    case 0x020B:
      if (options.applyMapping) dc->SetWindowOrg(w(1), w(0));
      return true;
    case 0x020C:
      if (options.applyMapping) dc->SetWindowExt(w(1), w(0));
      return true;
    case 0x020D:
      if (options.applyMapping) dc->SetViewportOrg(w(1), w(0));
      return true;
    case 0x020E:
      if (options.applyMapping) dc->SetViewportExt(w(1), w(0));
      return true;
    case 0x001E:
      dc->SaveDc();
      return true;
    case 0x0127:
      dc->RestoreDc(w(0));
      return true;
    case 0x0104:
      dc->SetRop2(w(0));
      return true;
    case 0x0102:
      dc->SetBkMode(w(0));
      return true;
    case 0x0106:
      dc->SetPolyFillMode(w(0));
      return true;
    case 0x0107:
      dc->SetStretchBltMode(w(0));
      return true;
    case 0x012E:
      // The cast drops the sign, so a value with bit 15 set does not spread into the upper half of
      // the 32-bit flags.
      dc->SetTextAlign(static_cast<uint16_t>(w(0)));
      return true;
    case 0x0201:
      // A colour fills two parameter words, so it is read as one 32-bit value instead of through
      // w.
      dc->SetBkColor(r.U32(6) & 0xFFFFFF);
      return true;
    case 0x0209:
      dc->SetTextColor(r.U32(6) & 0xFFFFFF);
      return true;
    case 0x0416:
      dc->IntersectClipRect(w(3), w(2), w(1), w(0));
      return true;
    case 0x012C:
      if (w(0) == 0) dc->ResetClip();
      return true;
    case 0x02FA: {  // CREATEPENINDIRECT: style, width (x, y), colour
      if (!r.Has(6, 10)) return false;
      ++stats->objectsCreated;
      return objects->Put(objects->Free(), dc->CreatePen(r.U16(6), r.I16(8), r.U32(12) & 0xFFFFFF), 0);
    }
    case 0x02FC: {  // CREATEBRUSHINDIRECT: style, colour, hatch
      if (!r.Has(6, 8)) return false;
      const uint16_t style = r.U16(6);
      const DcColor colour = r.U32(8) & 0xFFFFFF;
      ++stats->objectsCreated;
      DcObject brush = style == 0   ? dc->CreateSolidBrush(colour)
                       : style == 2 ? dc->CreateHatchBrush(r.U16(12), colour)
                                    : dc->GetStockObject(kStockNullBrush);  // deleting it does nothing
      // Even a null brush takes a slot. Leaving it out would shift the index of each object
      // created after it.
      return objects->Put(objects->Free(), brush, 0);
    }
    case 0x0142: {  // DIBCREATEPATTERNBRUSH: style, usage, DIB
      uint8_t rows[8];
      if (!r.Has(10, 40)) return false;
      const uint32_t headerSize = r.U32(10);
      const uint32_t colours = r.U32(10 + 32);
      // These limits keep the offset below small enough not to wrap; ReadPattern rejects headers
      // under 40 bytes.
      if (headerSize > 1024 || colours > 256) return false;
      // The bits follow the header and the colour table. A count of 0 stands for the two colours
      // of a one-bit bitmap, so a 40-byte header gives 10 + 40 + 2 * 4 = 58.
      const size_t bits = 10 + headerSize + (colours ? colours : 2) * 4;
      if (!ReadPattern(r, 10, bits, rows)) return false;
      ++stats->objectsCreated;
      return objects->Put(objects->Free(), dc->CreatePatternBrush(rows), 0);
    }
    case 0x02FB: {  // CREATEFONTINDIRECT: height, width, escapement, orientation, weight, flags, face
      if (!r.Has(6, 18)) return false;
      std::string face;
      // The name may be cut short by the end of the record as well as by a zero byte, so each byte
      // is checked separately.
      for (size_t i = 0; i < 32 && r.Has(24 + i, 1); ++i) {
        char c = static_cast<char>(r.U8(24 + i));
        if (c == '\0') break;
        face.push_back(c);
      }
      // The fourth of the eight flag bytes that start at 16. The slot keeps this original value
      // even when the font's own set is changed below, since text records need it to choose the
      // code page.
      const uint8_t charset = r.U8(19);
      DcLogFont f = LogFontOf(r.I16(6), r.I16(8), r.I16(10), r.I16(12), r.I16(14), r, 16,
                              metafile::DecodeWindowsMetafileText(face, charset == 134 ? 134 : 0));
      // A symbol font keeps its set; the 8-bit code pages are the picture's, not the font's.
      if (f.charSet != 2) f.charSet = 0;
      ++stats->objectsCreated;
      return objects->Put(objects->Free(), dc->CreateFontIndirect(f), charset);
    }
    case 0x012D:
      // Without the cast an index from 0x8000 up would be negative and turn into an enormous
      // size_t.
      objects->Select(static_cast<uint16_t>(w(0)), fontCharset);
      return true;
    case 0x01F0:
      objects->Delete(static_cast<uint16_t>(w(0)));
      return true;
    case 0x0214:
      dc->MoveTo(w(1), w(0));
      return true;
    case 0x0213:
      dc->LineTo(w(1), w(0));
      ++stats->shapes;
      return true;
    case 0x0324:
    case 0x0325: {  // POLYGON, POLYLINE: count, points (x, y)
      const uint16_t n = r.U16(6);
      // The count is 16 bits wide, so n * 4 cannot overflow and the vector holds at most 65535
      // points.
      if (!r.Has(8, static_cast<size_t>(n) * 4)) return false;
      std::vector<DcPoint> pts(n);
      for (uint16_t i = 0; i < n; ++i) pts[i] = {r.I16(8 + 4 * i), r.I16(10 + 4 * i)};
      function == 0x0324 ? dc->Polygon(pts) : dc->Polyline(pts);
      ++stats->shapes;
      return true;
    }
    case 0x041B: {
      dc->Rectangle(w(3), w(2), w(1), w(0));
      ++stats->shapes;
      return true;
    }
    case 0x0418:
      dc->Ellipse(w(3), w(2), w(1), w(0));
      ++stats->shapes;
      return true;
    case 0x0817:
    case 0x081A:
    case 0x0830: {  // ARC, PIE, CHORD: end, start, box, reversed
      const int32_t ye = w(0), xe = w(1), ys = w(2), xs = w(3), b = w(4), rt = w(5), t = w(6), l = w(7);
      if (function == 0x0817) dc->Arc(l, t, rt, b, xs, ys, xe, ye);
      if (function == 0x081A) dc->Pie(l, t, rt, b, xs, ys, xe, ye);
      if (function == 0x0830) dc->Chord(l, t, rt, b, xs, ys, xe, ye);
      ++stats->shapes;
      return true;
    }
    case 0x041F:  // SETPIXEL: colour, y, x
      dc->SetPixel(r.I16(12), r.I16(10), r.U32(6) & 0xFFFFFF);
      ++stats->shapes;
      return true;
    case 0x0521: {  // TEXTOUT: count, string (even length), y, x
      const uint16_t n = r.U16(6);
      // The string is padded to an even length and the coordinates follow the padding. For n = 5,
      // padded is 6, so y is at 14 and x at 16.
      const size_t padded = (static_cast<size_t>(n) + 1) & ~size_t{1};
      if (!r.Has(8, padded + 4)) return false;
      std::string_view bytes(reinterpret_cast<const char*>(r.p + 8), n);
      const int16_t y = r.I16(8 + padded), x = r.I16(10 + padded);
      // Symbol bytes go through untouched because they are glyph codes; other text is converted to
      // UTF-8 from the code page of the selected font.
      std::string text = *fontCharset == 2 ? std::string(bytes) : metafile::DecodeWindowsMetafileText(bytes, *fontCharset);
      dc->TextOut(x, y, text);
      ++stats->shapes;
      return true;
    }
    case 0x061D:  // PATBLT: rop, height, width, y, x
      dc->PatBlt(r.I16(16), r.I16(14), r.I16(12), r.I16(10), r.U32(6));
      ++stats->shapes;
      return true;
    case 0x0940:
    case 0x0B41: {  // DIBBITBLT, DIBSTRETCHBLT with a bitmap
      const bool stretch = function == 0x0B41;
      // Offset of the bitmap header: the raster operation takes four bytes, then come eight 16-bit
      // parameters when stretching (26 in all) or six otherwise (22).
      const size_t fixed = stretch ? 6 + 20 : 6 + 16;
      if (!r.Has(6, fixed - 6 + 40)) return false;
      const uint32_t rop = r.U32(6);
      int32_t sh, sw, dh, dw, y, x;
      if (stretch) {
        sh = r.I16(10), sw = r.I16(12), dh = r.I16(18), dw = r.I16(20), y = r.I16(22), x = r.I16(24);
      } else {
        sh = sw = 0;
        dh = r.I16(14), dw = r.I16(16), y = r.I16(18), x = r.I16(20);
      }
      const uint32_t headerSize = r.U32(fixed);
      if (headerSize < 40 || headerSize > 1024) return false;
      std::vector<uint32_t> px;
      int32_t bw = 0, bh = 0;
      // At 32 bits uncompressed there is no colour table, so the pixels directly follow the
      // header. If the header size runs past the record the subtraction wraps, but ReadDib32 still
      // refuses, as its Has test looks at the real size.
      if (!ReadDib32(r, fixed, headerSize, fixed + headerSize, r.size - fixed - headerSize, &px, &bw, &bh)) {
        return false;
      }
      if (!stretch) sw = bw, sh = bh;
      // The source extent is capped to the bitmap, so a record asking for more columns or rows
      // than were stored cannot read beyond px.
      dc->StretchPixels(x, y, dw, dh, {px.data(), bw, bh, bw}, 0, 0, std::min(sw, bw), std::min(sh, bh), rop);
      ++stats->shapes;
      return true;
    }
    default:
      return true;
  }
}

}  // namespace

bool PlayEnhancedMetafile(std::span<const uint8_t> bytes, DeviceContext* dc, const PlayOptions& options,
                          PlayStats* stats) {
  PlayStats local;
  // The counters always have somewhere to go, and a caller's old values are cleared before any
  // check can fail. After a failure they show how far the picture was read, the failing record
  // included.
  if (!stats) stats = &local;
  *stats = {};
  // 88 bytes is the smallest header accepted, which also puts the signature at offset 40 within
  // reach.
  if (!dc || bytes.size() < 88) return false;
  Record first{bytes.data(), bytes.size()};
  if (first.U32(0) != 1 || first.U32(40) != kEmfSignature) return false;
  ObjectTable objects(dc);
  uint8_t fontCharset = 0;
  // Remembered as an absolute level, so restoring to it also undoes saves the picture left open.
  const int32_t depth = dc->SaveDc();
  bool ended = false;
  // Starts at 0, so the header is walked like any other record: it is counted, and the switch
  // passes over its type.
  for (size_t at = 0; at + 8 <= bytes.size();) {
    Record head{bytes.data() + at, bytes.size() - at};
    const uint32_t type = head.U32(0), size = head.U32(4);
    // A size of at least 8 guarantees that the loop moves forward. Comparing with the bytes left,
    // not with a sum, avoids overflow.
    if (size < 8 || size % 4 != 0 || size > bytes.size() - at) break;
    // Limited to this record, so a field read past its end gives 0 instead of data from the next
    // record.
    Record r{bytes.data() + at, size};
    ++stats->records;
    if (type == 14) {
      ended = true;
      break;
    }
    if (!PlayEmfRecord(type, r, dc, options, &objects, &fontCharset, stats)) break;
    at += size;
  }
  // Must come before the return, where the table's destructor deletes objects that the picture may
  // have left selected.
  if (depth > 0) dc->RestoreDc(depth);
  return ended;
}

bool PlayWindowsMetafile(std::span<const uint8_t> bytes, DeviceContext* dc, const PlayOptions& options,
                         PlayStats* stats) {
  PlayStats local;
  if (!stats) stats = &local;
  *stats = {};
  if (!dc) return false;
  size_t at = 0;
  Record whole{bytes.data(), bytes.size()};
  // The placeable header is skipped without using its frame or other fields; the ordinary header
  // follows it directly.
  if (bytes.size() >= 22 && whole.U32(0) == kPlaceableKey) at = 22;
  // The header states its own length in 16-bit words: 9 words are the 18 bytes skipped below. It
  // is not a record, so counting starts after it.
  if (!whole.Has(at, 18) || whole.U16(at + 2) != 9) return false;
  at += 18;
  ObjectTable objects(dc);
  uint8_t fontCharset = 0;
  const int32_t depth = dc->SaveDc();
  bool ended = false;
  while (at + 6 <= bytes.size()) {
    Record head{bytes.data() + at, bytes.size() - at};
    // Sizes count 16-bit words. Doubling in 64 bits matters: 0x80000003 * 2 would wrap to 6 in 32
    // bits and pass as a valid empty record.
    const uint64_t size = static_cast<uint64_t>(head.U32(0)) * 2;
    const uint16_t function = head.U16(4);
    if (size < 6 || size > bytes.size() - at) break;
    Record r{bytes.data() + at, static_cast<size_t>(size)};
    ++stats->records;
    if (function == 0) {
      ended = true;
      break;
    }
    if (!PlayWmfRecord(function, r, dc, options, &objects, &fontCharset, stats)) break;
    at += static_cast<size_t>(size);
  }
  if (depth > 0) dc->RestoreDc(depth);
  return ended;
}
