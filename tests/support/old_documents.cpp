/*
 * Builds byte images of old documents in two layouts, a little-endian native one and a big-endian
 * swapped one, and makes action buttons for tests. The payload functions produce the kind-specific
 * bytes that a caller stores in a record, and OldDocumentBytes joins the header, the records and
 * the native trailing blocks. OldRecordOffsets sizes records with the same ObjectBytes, so its
 * offsets agree with the written bytes. The swapped flag given to a payload function must match
 * that of the document, because payloads are copied in unchanged.
 */
#include "tests/support/old_documents.h"

#include <algorithm>
#include <cstring>

#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/sketch.h"
#include "interact/targets/action_buttons.h"
#include "kinds/data/kind_access.h"

namespace {

// Both sizes leave out the 4 bytes in front, the magic or the count, so the first record starts at
// 326 in a native document and at 360 in a swapped one.
constexpr size_t kNativeHeader = 322, kSwappedHeader = 356;
constexpr size_t kNativeRecord = 116, kSwappedRecord = 136;

// Writes in place and does not grow the vector, so at + 1 must lie inside it. With big set, 0x1234
// becomes 12 34, otherwise 34 12.
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x, bool big) {
  v[at + (big ? 1 : 0)] = static_cast<uint8_t>(x);
  v[at + (big ? 0 : 1)] = static_cast<uint8_t>(x >> 8);
}
// Shifting the value, rather than copying its memory, makes the result independent of the host's
// byte order.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x, bool big) {
  for (size_t i = 0; i < 4; ++i) v[at + (big ? 3 - i : i)] = static_cast<uint8_t>(x >> (8 * i));
}
// Copies the bit pattern, not the number: 1.5 is 0x3FC00000 and is written big-endian as 3F C0 00
// 00.
void PutF32(std::vector<uint8_t>& v, size_t at, float f, bool big) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  Put32(v, at, bits, big);
}
/* A NUL-terminated text of at most size - 1 bytes. */
void PutCString(std::vector<uint8_t>& v, size_t at, const std::string& s, size_t size) {
  // No terminator is written; the callers' buffers start zeroed, so the byte after the text is
  // already 0. A 40-character label in a 32-byte field keeps 31 characters.
  const size_t n = std::min(s.size(), size - 1);
  std::memcpy(v.data() + at, s.data(), n);
}
/* A length byte and at most size - 1 characters. */
void PutPascal(std::vector<uint8_t>& v, size_t at, const std::string& s, size_t size) {
  // The length byte holds the clipped length, so size must not exceed 256 for it to fit.
  const size_t n = std::min(s.size(), size - 1);
  v[at] = static_cast<uint8_t>(n);
  std::memcpy(v.data() + at + 1, s.data(), n);
}

/* The 322-byte native header (after the magic). */
std::vector<uint8_t> NativeHeader(const OldDocument& d, uint32_t count) {
  std::vector<uint8_t> h(kNativeHeader, 0);
  // The native count is part of the header, while the swapped count stands in front of it.
  Put32(h, 0, count, false);
  Put16(h, 4, d.version, false);
  Put16(h, 8, d.headerSize, false);
  Put16(h, 10, static_cast<uint16_t>(d.left), false);
  Put16(h, 12, static_cast<uint16_t>(d.top), false);
  Put16(h, 14, static_cast<uint16_t>(d.width), false);
  Put16(h, 16, static_cast<uint16_t>(d.height), false);
  // The second precision comes before the first here, as in the swapped header, so the indexes run
  // 1, 0, 2.
  Put16(h, 312, d.precisions[1], false);
  Put16(h, 314, d.precisions[0], false);
  Put16(h, 316, d.precisions[2], false);
  h[318] = d.angleUnit;
  h[319] = d.distanceUnit;
  h[320] = d.gridSnapping;
  h[321] = d.gridFlag;
  return h;
}

/*
** The 356-byte swapped header (after the count), big-endian: the version
** at 0, the window's outer rectangle as top, left, bottom, right at 2, the
** frame flag at 19, the position (y, x) at 20, the grid bytes at 321, the
** precisions (second, first, third) at 328 and the units at 334.
*/
std::vector<uint8_t> SwappedHeader(const OldDocument& d) {
  std::vector<uint8_t> h(kSwappedHeader, 0);
  Put16(h, 0, d.version, true);
  Put16(h, 2, static_cast<uint16_t>(d.top), true);
  Put16(h, 4, static_cast<uint16_t>(d.left), true);
  // The swapped rectangle holds edges rather than a size: top 20 and height 300 give a bottom of
  // 320.
  Put16(h, 6, static_cast<uint16_t>(d.top + d.height), true);
  Put16(h, 8, static_cast<uint16_t>(d.left + d.width), true);
  h[19] = d.frameFlag;
  Put16(h, 20, static_cast<uint16_t>(d.moduleY), true);
  Put16(h, 22, static_cast<uint16_t>(d.moduleX), true);
  h[321] = d.gridSnapping;
  h[322] = d.gridFlag;
  Put16(h, 328, d.precisions[1], true);
  Put16(h, 330, d.precisions[0], true);
  Put16(h, 332, d.precisions[2], true);
  h[334] = d.angleUnit;
  h[335] = d.distanceUnit;
  return h;
}

// The little-endian 116-byte record. Unlike the swapped one it stores the total length, orders the
// rectangle as left, top, right, bottom, and ends its label with a NUL. Bytes that are not set
// stay zero.
std::vector<uint8_t> NativeRecord(const OldRecord& r) {
  std::vector<uint8_t> b(kNativeRecord, 0);
  Put16(b, 0, r.type, false);
  Put32(b, 2, r.total, false);
  Put16(b, 8, static_cast<uint16_t>(r.left), false);
  Put16(b, 10, static_cast<uint16_t>(r.top), false);
  Put16(b, 12, static_cast<uint16_t>(r.right), false);
  Put16(b, 14, static_cast<uint16_t>(r.bottom), false);
  // Only the number of parents is in the record; ObjectBytes writes the parents themselves after
  // the payload.
  Put16(b, 16, static_cast<uint16_t>(r.parents.size()), false);
  PutF32(b, 18, r.first, false);
  Put16(b, 22, r.styleFlags, false);
  Put16(b, 24, r.styleFont, false);
  Put16(b, 26, r.styleSize, false);
  b[28] = r.kind;
  b[29] = r.colour;
  b[30] = r.construction;
  b[31] = r.labelOffset;
  b[32] = r.trace;
  b[33] = r.hidden;
  b[34] = r.lineStyle;
  b[35] = r.labelShown;
  PutF32(b, 36, r.second, false);
  // The field covers bytes 41 to 72, the last of them kept for the NUL.
  PutCString(b, 41, r.label, 32);
  b[115] = r.measureFlag;
  return b;
}

/*
** The 136-byte swapped record, big-endian: the rectangle as top, left,
** bottom, right at 0, the parent count at 8, the first value at 10, the
** type at 14, the style flags byte at 16, font and size at 18, colour and
** construction at 39, the kind at 43, the label-offset, trace, hidden,
** line-style and label-shown bytes at 46, the second value at 52, the
** label as a length byte and 31 characters at 58, the measurement flag at
** 134. The total length is not recorded.
*/
std::vector<uint8_t> SwappedRecord(const OldRecord& r) {
  std::vector<uint8_t> b(kSwappedRecord, 0);
  Put16(b, 0, static_cast<uint16_t>(r.top), true);
  Put16(b, 2, static_cast<uint16_t>(r.left), true);
  Put16(b, 4, static_cast<uint16_t>(r.bottom), true);
  Put16(b, 6, static_cast<uint16_t>(r.right), true);
  Put16(b, 8, static_cast<uint16_t>(r.parents.size()), true);
  PutF32(b, 10, r.first, true);
  Put16(b, 14, r.type, true);
  // The swapped layout has one byte for the style flags, so flags above 0xFF are dropped.
  b[16] = static_cast<uint8_t>(r.styleFlags);
  Put16(b, 18, r.styleFont, true);
  Put16(b, 20, r.styleSize, true);
  b[39] = r.colour;
  b[40] = r.construction;
  b[43] = r.kind;
  b[46] = r.labelOffset;
  b[47] = r.trace;
  b[48] = r.hidden;
  b[49] = r.lineStyle;
  b[50] = r.labelShown;
  PutF32(b, 52, r.second, true);
  PutPascal(b, 58, r.label, 32);
  b[134] = r.measureFlag;
  return b;
}

// The two vectors must be different objects, since inserting a vector's own range into itself is
// not allowed.
void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

/* A record, its payload and its parents. */
std::vector<uint8_t> ObjectBytes(const OldRecord& r, bool swapped) {
  // The order is fixed: record, payload, then one u16 per parent. A native record with a 12-byte
  // payload and two parents takes 116 + 12 + 4 = 132 bytes.
  std::vector<uint8_t> b = swapped ? SwappedRecord(r) : NativeRecord(r);
  Append(b, r.payload);
  OldFields parents(swapped);
  for (uint16_t p : r.parents) parents.U16(p);
  Append(b, parents.v);
  return b;
}

}  // namespace

// Creates a shown action button and then writes the type into its record, as the creation spec has
// no place for it. The last two parameters are ignored. The result is null when creation fails,
// and the status code is dropped.
SketchObject* MakeTestButton(int32_t type, uint32_t targets, uint32_t data, int32_t, int32_t) {
  ReserveKindRecord<ActionButton>(kKindActionButton);
  const CreationSpec spec{kCodeActionButton, 0, kShown, kKindActionButton, kLineNormal, 20, 0};
  int32_t status = 0;
  SketchObject* button = CreateObject(&spec, nullptr, targets, data, nullptr, true, false, &status, false);
  if (button) KindData<ActionButton>(button)->type = type;
  return button;
}

// Answers -1 when the object yields no action button record, so a test can compare the result
// without checking for null.
int32_t TestButtonType(const SketchObject* button) {
  const ActionButton* record = KindDataOf<ActionButton>(button, kKindActionButton);
  return record ? record->type : -1;
}

// The methods that add fields return the object itself, so a payload reads as one chain in the
// order of its bytes.
OldFields& OldFields::U8(uint8_t x) {
  v.push_back(x);
  return *this;
}
OldFields& OldFields::U16(uint16_t x) {
  // Grow first, because Put16 writes only into existing bytes; the new field is then the last two.
  v.resize(v.size() + 2);
  Put16(v, v.size() - 2, x, swapped_);
  return *this;
}
OldFields& OldFields::U32(uint32_t x) {
  v.resize(v.size() + 4);
  Put32(v, v.size() - 4, x, swapped_);
  return *this;
}
OldFields& OldFields::F32(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  // Going through U32 gives the float the same byte order as the integers.
  return U32(bits);
}
OldFields& OldFields::F64(double x) {
  uint8_t bytes[8];
  std::memcpy(bytes, &x, sizeof bytes);
  // The bytes were copied in host order, which is taken to be little-endian, so only the swapped
  // layout needs them turned round.
  if (swapped_) std::reverse(bytes, bytes + 8);
  v.insert(v.end(), bytes, bytes + 8);
  return *this;
}
// The swapped layout stores the two halves the other way round as well as big-endian: Pair(6, 4)
// gives 06 00 04 00 natively and 00 04 00 06 swapped.
OldFields& OldFields::Pair(int16_t first, int16_t second) {
  if (swapped_) return U16(static_cast<uint16_t>(second)).U16(static_cast<uint16_t>(first));
  return U16(static_cast<uint16_t>(first)).U16(static_cast<uint16_t>(second));
}
OldFields& OldFields::Text(std::string_view text) {
  v.insert(v.end(), text.begin(), text.end());
  return *this;
}
OldFields& OldFields::Zeros(size_t n) {
  v.insert(v.end(), n, 0);
  return *this;
}

std::vector<uint8_t> OldDocumentBytes(const OldDocument& d) {
  // A negative count means the real number of records; zero or more is written as it stands, so a
  // test can make the header disagree with the records.
  const auto count = static_cast<uint32_t>(d.count >= 0 ? d.count : static_cast<int64_t>(d.records.size()));
  std::vector<uint8_t> bytes;
  if (d.swapped) {
    // A swapped document has no magic: it opens with the big-endian count, and the header follows.
    OldFields c(true);
    c.U32(count);
    bytes = c.v;
    Append(bytes, SwappedHeader(d));
  } else {
    bytes = {'D', 'V', 'L', 'k'};
    Append(bytes, NativeHeader(d, count));
  }
  for (const OldRecord& r : d.records) Append(bytes, ObjectBytes(r, d.swapped));
  // Trailing blocks exist only in the native layout; for a swapped document d.trailing is ignored.
  if (!d.swapped) Append(bytes, d.trailing);
  return bytes;
}

std::vector<size_t> OldRecordOffsets(const OldDocument& d) {
  std::vector<size_t> offsets;
  // The 4 is the magic in a native document and the count in a swapped one.
  size_t at = 4 + (d.swapped ? kSwappedHeader : kNativeHeader);
  for (const OldRecord& r : d.records) {
    offsets.push_back(at);
    at += ObjectBytes(r, d.swapped).size();
  }
  // One more entry than there are records: the end of the last record, where native trailing
  // blocks start. A native document without records gives just 326.
  offsets.push_back(at);
  return offsets;
}

// A block is a u16 id, a u32 length that counts only the data, and the data, all little-endian. Id
// 3000 with the data 1, 2, 3 gives B8 0B 03 00 00 00 01 02 03.
std::vector<uint8_t> OldBlock(uint16_t id, const std::vector<uint8_t>& data) {
  OldFields f(false);
  f.U16(id).U32(static_cast<uint32_t>(data.size()));
  Append(f.v, data);
  return f.v;
}

std::vector<uint8_t> OldFontBlock(std::initializer_list<std::pair<uint16_t, std::string>> fonts) {
  std::vector<uint8_t> data;
  for (const auto& [number, name] : fonts) {
    // Entries have a fixed 34 bytes, a u16 number and a 32-byte name field, so a block with one
    // font takes 6 + 34 = 40 bytes.
    std::vector<uint8_t> entry(34, 0);
    Put16(entry, 0, number, false);
    PutCString(entry, 2, name, 32);
    Append(data, entry);
  }
  return OldBlock(2001, data);
}

// Just two zero bytes: unlike the result of OldBlock, it has no length field.
std::vector<uint8_t> OldEndBlock() { return {0, 0}; }

// Twelve bytes: two floats and a pair, whose halves change places in the swapped layout.
std::vector<uint8_t> OldPointPayload(bool swapped, float x, float y, int16_t dx, int16_t dy) {
  return OldFields(swapped).F32(x).F32(y).Pair(dx, dy).v;
}

// Thirty bytes: three doubles, of which only the third is set, then the pair, a zero byte and the
// form.
std::vector<uint8_t> OldStraightPayload(bool swapped, double labelParameter, int16_t dx, int16_t dy, uint8_t form) {
  return OldFields(swapped).F64(0).F64(0).F64(labelParameter).Pair(dx, dy).U8(0).U8(form).v;
}

// Three zero floats come before x and y, so x starts at offset 12.
std::vector<uint8_t> OldCirclePayload(bool swapped, float x, float y) {
  return OldFields(swapped).F32(0).F32(0).F32(0).F32(x).F32(y).v;
}

std::vector<uint8_t> OldPolygonPayload(bool swapped, uint16_t version, uint16_t count, float first, float second) {
  OldFields f(swapped);
  f.U16(count);
  // Versions up to 10 have no such floats, so the version must be the one in the document's
  // header. A count of 3 takes 2 + 8 + 24 = 34 bytes in version 11 and 26 in version 10.
  if (version > 10) f.F32(first).F32(second);
  return f.Zeros(size_t{count} * 8).v;
}

std::vector<uint8_t> OldCaptionPayload(bool swapped, std::string_view text) {
  OldFields f(swapped);
  // The native caption has no total and no style runs: two zero u16s, the text length and the
  // text.
  if (!swapped) return f.U16(0).U16(0).U16(static_cast<uint16_t>(text.size())).Text(text).v;
  // Two style runs of one u16 each, and 4 bytes after the text that the total counts.
  const uint32_t runs = 2, after = 4;
  // The total leaves out its own 4 bytes. The 12 stands for six u16s, the five written here and
  // the text length; with 4 bytes of runs and 4 after the text, a 10-character text gives 30.
  f.U32(static_cast<uint32_t>(12 + 2 * runs + text.size() + after)).U16(0).U16(0).U16(0).U16(runs).U16(0);
  f.U16(7).U16(8).U16(static_cast<uint16_t>(text.size())).Text(text).Zeros(after);
  return f.v;
}

// Three u16s. For a joined locus the third is 0x100, which puts the 1 at offset 5 in the native
// layout and at offset 4 in the swapped one.
std::vector<uint8_t> OldLocusPayload(bool swapped, uint16_t samples, bool joined) {
  // The byte at offset 5 is the low byte of the third u16 in the native layout.
  return OldFields(swapped).U16(0).U16(samples).U16(static_cast<uint16_t>(joined ? 0x100 : 0)).v;
}

// The part up to the flag has a fixed 515 bytes when swapped, whatever the name, but follows the
// name's length when native: "AB = " gives 1 + 6 + 1 + 5 + 1 + 1 = 15. Tokens are written only for
// measure type 12.
std::vector<uint8_t> OldValuePayload(bool swapped, uint8_t measureType, std::string_view name,
                                     std::initializer_list<uint16_t> tokens, uint8_t flag) {
  OldFields f(swapped);
  f.U8(measureType).Zeros(swapped ? 7 : 6);
  if (swapped) {
    // The swapped name sits in a 255-byte field, a length byte and at most 254 characters,
    // followed by a 251-byte field left at zero.
    std::vector<uint8_t> first(255, 0), second(251, 0);
    PutPascal(first, 0, std::string(name), 255);
    Append(f.v, first);
    Append(f.v, second);
  } else {
    f.U8(static_cast<uint8_t>(name.size())).Text(name).U8(0);
  }
  f.U8(flag);
  // The token count is written even when the list is empty. For other types the tokens argument
  // has no effect.
  if (measureType == 12) {
    f.Zeros(swapped ? 6 : 5).U16(static_cast<uint16_t>(tokens.size()));
    for (uint16_t t : tokens) f.U16(t);
  }
  return f.v;
}

std::vector<uint8_t> OldSystemPayload(bool swapped) { return OldFields(swapped).Zeros(16).v; }

// The zero filler differs in length between the layouts, so the flag matters here although no byte
// order is involved.
std::vector<uint8_t> OldArcPayload(bool swapped) { return OldFields(swapped).Zeros(swapped ? 58 : 41).v; }

// The body is built first because its length goes in front of it. It takes 10 bytes, 16 for each
// entry and 2 at the end: 12 without entries and 28 with one. The length does not count its own 4
// bytes.
std::vector<uint8_t> OldButtonPayload(bool swapped, uint8_t oldType, std::initializer_list<OldAnimation> entries) {
  OldFields body(swapped);
  body.U8(oldType).U8(0).U16(static_cast<uint16_t>(entries.size())).U16(0).U16(0).U16(0);
  for (const OldAnimation& e : entries) body.U16(e.object).U16(e.path).U16(e.speed).U16(e.direction).Zeros(8);
  body.Zeros(2);  // bytes the length counts beyond the entries
  OldFields f(swapped);
  f.U32(static_cast<uint32_t>(body.v.size()));
  Append(f.v, body.v);
  return f.v;
}

// The cells lie inside the counted record when swapped, and after it when native, where the record
// gives their size instead. Two rows, one column and two values make a native record of 14 bytes
// with 10 bytes of cells behind it, and a swapped record of 14 + 12 = 26 bytes.
std::vector<uint8_t> OldTablePayload(bool swapped, uint16_t rows, uint16_t columns,
                                     const std::vector<uint16_t>& rowNumbers, const std::vector<float>& values) {
  OldFields record(swapped);
  OldFields cells(swapped);
  for (float value : values) {
    // A cell is a float and filler, 5 bytes native and 6 swapped; the cell size below is taken
    // from these bytes.
    cells.F32(value).Zeros(swapped ? 2 : 1);
  }
  record.U16(rows).U16(columns).U32(swapped ? 0 : static_cast<uint32_t>(cells.v.size()));
  for (uint16_t n : rowNumbers) record.U16(n).U8(0);
  if (swapped) Append(record.v, cells.v);
  OldFields f(swapped);
  f.U32(static_cast<uint32_t>(record.v.size()));
  Append(f.v, record.v);
  if (!swapped) Append(f.v, cells.v);
  return f.v;
}

// Parents and animation entries name records by their position in this list, counted from 1, and
// refer only to earlier ones. Inserting or moving a record therefore means renumbering the later
// references, and OldEveryKindExpected must be kept in step.
OldDocument OldEveryKindDocument(bool swapped) {
  OldDocument d;
  d.swapped = swapped;
  d.left = 10;
  d.top = 20;
  // Only the swapped header stores this position; it is set equal to the window's left and top.
  d.moduleX = 10;
  d.moduleY = 20;
  auto point = [&](float x, float y, const char* label, uint8_t colour = 5) {
    OldRecord r;
    r.kind = 1;
    r.type = 3;
    r.colour = colour;
    r.label = label;
    r.labelShown = 1;
    r.payload = OldPointPayload(swapped, x, y);
    return r;
  };
  // Takes the record by value and returns the changed copy, so it can wrap a fresh point in one
  // expression.
  auto on = [](OldRecord r, std::initializer_list<uint16_t> parents, uint8_t construction) {
    r.parents = parents;
    r.construction = construction;
    return r;
  };
  // Segment, ray and line share kind 2 and construction 2; only the type and the form byte,
  // besides the label, tell them apart.
  auto straight = [&](uint16_t type, uint8_t form, const char* label) {
    OldRecord r;
    r.label = label;
    r.kind = 2;
    r.type = type;
    r.construction = 2;
    r.parents = {2, 1};  // parent order 1: reversed
    r.payload = OldStraightPayload(swapped, 0.25, 6, 4, form);
    return r;
  };
  std::vector<OldRecord>& rs = d.records;
  rs.push_back(point(100, 100, "A"));                                            //  1
  rs.push_back(point(200, 100, "B", 0));                                         //  2 a black point: the page's colour
  rs.push_back(straight(10, 2, "s"));                                               //  3 segment AB
  rs.push_back(straight(9, 1, "r"));                                                //  4 ray
  rs.push_back(straight(8, 0, "l"));                                                //  5 line
  OldRecord c = point(150, 200, "C", 0);
  c.trace = 1;                                                                   //  6 black and traced: black
  rs.push_back(c);
  OldRecord circle;
  circle.kind = 3;
  circle.type = 24;
  circle.construction = 8;
  circle.parents = {1, 6};
  circle.label = "c1";
  circle.payload = OldCirclePayload(swapped, 1, -1);
  rs.push_back(circle);                                                          //  7 circle about A through C
  rs.push_back(on(point(160, 120, "P"), {3}, 9));                               //  8 point on AB
  OldRecord mid = on(point(0, 0, "M"), {1, 2}, 1);
  mid.type = 7;
  rs.push_back(mid);                                                             //  9 midpoint
  OldRecord polygon;
  polygon.kind = 5;
  polygon.type = 11;
  polygon.construction = 18;
  polygon.parents = {1, 2, 6};
  polygon.label = "poly";
  // The document's own version is passed on, so that the two floats are present exactly when the
  // header's version calls for them.
  polygon.payload = OldPolygonPayload(swapped, d.version, 3, 1.5f);
  rs.push_back(polygon);                                                         // 10 polygon ABC
  OldRecord disc;
  disc.kind = 5;
  disc.type = 12;
  disc.construction = 21;
  disc.parents = {7};
  disc.label = "disc";
  disc.payload = OldPolygonPayload(swapped, d.version, 0, 0, -1);
  rs.push_back(disc);                                                            // 11 interior of the circle
  OldRecord caption;
  caption.kind = 0;
  caption.type = 15;
  caption.left = 300;
  caption.top = 40;
  caption.right = 420;
  caption.bottom = 60;
  caption.styleFlags = 1;
  caption.label = "cap";
  // The native size field holds 14 * 192 - 8 * 12 = 2592, while the swapped one holds the plain
  // 14.
  caption.styleSize = swapped ? 14 : static_cast<uint16_t>(14 * 192 - 8 * 12);
  caption.payload = OldCaptionPayload(swapped, "An old caption wrapped at its width");
  rs.push_back(caption);                                                         // 12 caption
  OldRecord traced;
  traced.kind = 3;
  traced.type = 24;
  traced.construction = 8;
  traced.parents = {8, 6};
  traced.label = "c2";
  traced.payload = OldCirclePayload(swapped, 0, 1);
  rs.push_back(traced);                                                          // 13 circle about the point on AB
  OldRecord locus;
  locus.kind = 14;
  locus.type = 40;
  locus.construction = 63;
  locus.parents = {3, 8, 13};  // path, driver, traced
  locus.label = "loc";
  locus.payload = OldLocusPayload(swapped, 40, false);
  rs.push_back(locus);                                                           // 14 locus
  OldRecord distance;
  distance.kind = 1;  // a measurement type makes it a measurement whatever its old kind
  distance.type = 29;
  distance.construction = 22;
  distance.left = 30;
  distance.top = 300;
  distance.parents = {2, 1};
  distance.label = "ignored";  // the payload's name is the label
  distance.payload = OldValuePayload(swapped, 1, "AB = ");
  rs.push_back(distance);                                                        // 15 distance AB
  // The copy keeps the kind, type, construction and left edge of the distance; measure type 12 in
  // the new payload is what brings in the tokens.
  OldRecord calc = distance;
  calc.top = 330;
  calc.parents = {15};
  calc.label = "k";
  calc.payload = OldValuePayload(swapped, 12, "", {0xFF9C, 0xFFFD, 2});
  rs.push_back(calc);                                                            // 16 distance x 2
  rs.push_back(point(320, 240, "O"));                                            // 17 origin
  rs.push_back(point(370, 240, "U"));                                            // 18 unit point
  OldRecord system;
  system.kind = 12;
  system.type = 35;
  system.construction = 50;
  system.parents = {17, 18};
  system.label = "sys";
  system.payload = OldSystemPayload(swapped);
  rs.push_back(system);                                                          // 19 coordinate system
  OldRecord axis;
  axis.kind = 13;
  axis.type = 34;
  axis.construction = 52;
  axis.parents = {17, 18};
  axis.payload = OldStraightPayload(swapped, 0.75);
  rs.push_back(axis);                                                            // 20 its first axis
  // The first axis is already copied into the list, so changing this record affects only the
  // second.
  axis.construction = 53;
  axis.hidden = 1;
  rs.push_back(axis);                                                            // 21 its second axis, hidden
  rs.push_back(on(point(0, 0, "X"), {21, 7}, 11));                              // 22 the axis and the circle
  OldRecord animate;
  animate.kind = 7;
  animate.type = 19;
  animate.construction = 28;
  animate.left = 40;
  animate.top = 400;
  animate.right = 140;
  animate.bottom = 420;
  animate.label = "Go";
  // The animated point (8) and its path (3) are named in the payload entry; the record itself has
  // no parents.
  animate.payload = OldButtonPayload(swapped, 3, {{8, 3, 2, 1}});
  rs.push_back(animate);                                                         // 23 animate the point on AB
  // Copied from the animate button, so kind, type, construction and the left and right edges stay
  // the same; the old type byte, 2 instead of 3, sets the action apart.
  OldRecord hide = animate;
  hide.top = 430;
  hide.bottom = 450;
  hide.label = "Hide C";
  hide.parents = {6};
  hide.payload = OldButtonPayload(swapped, 2);
  rs.push_back(hide);                                                            // 24 hide C
  OldRecord table;
  table.kind = 4;
  table.type = 18;
  table.construction = 27;
  table.left = 450;
  table.top = 300;
  table.parents = {15};
  table.label = "tab";
  // Two row numbers and two values, to match 2 rows of 1 column.
  table.payload = OldTablePayload(swapped, 2, 1, {1, 2}, {1.5f, 2.5f});
  rs.push_back(table);                                                           // 25 table of the distance
  OldRecord arc;
  arc.kind = 10;
  arc.type = 25;
  arc.construction = 34;
  arc.parents = {1, 6, 2};
  arc.label = "arc";
  arc.payload = OldArcPayload(swapped);
  rs.push_back(arc);                                                             // 26 arc about A
  OldRecord unknown;
  unknown.kind = 6;  // no payload reader
  unknown.type = 0;
  unknown.parents = {1};
  if (swapped) {
    // A swapped record has no total, so here the payload itself opens with a 5, the number of its
    // closing bytes, and a zero u16.
    unknown.payload = OldFields(true).U16(5).U16(0).Zeros(5).v;
  } else {
    // The total covers the record, one parent number and the payload, 123 bytes in all. It is set
    // only on this record, whose kind has no payload reader to tell where it ends.
    unknown.total = 116 + 2 + 5;
    unknown.payload = OldFields(false).Zeros(5).v;
  }
  rs.push_back(unknown);                                                         // 27 left out
  if (!swapped) {
    // Three parts in a row: a block with id 3000 of 9 bytes, a font block of 40 bytes that names
    // font 0, and the two zero bytes of an end block, 51 bytes in all.
    d.trailing = OldBlock(3000, {1, 2, 3});
    const std::vector<uint8_t> fonts = OldFontBlock({{0, "DejaVu Sans"}});
    d.trailing.insert(d.trailing.end(), fonts.begin(), fonts.end());
    d.trailing.push_back(0);
    d.trailing.push_back(0);
  }
  return d;
}

// There are 24 entries for 27 records, in the same order: the two axes (20 and 21) and the unknown
// record (27) have none. The distance is expected as "AB", although its payload says "AB = ".
// Segment, ray and line have the same old construction but different expected numbers: 2, 68 and
// 67.
std::vector<OldExpectedObject> OldEveryKindExpected() {
  return {
      {"A", 0, 1},     {"B", 0, 1},     {"s", 2, 2},     {"r", 68, 2},     {"l", 67, 2},    {"C", 0, 1},
      {"c1", 3, 3},    {"P", 15, 1},    {"M", 1, 1},     {"poly", 8, 4},   {"disc", 10, 5}, {"cap", 0, 0},
      {"c2", 3, 3},    {"loc", 39, 6},  {"AB", 41, 7},   {"k", 52, 11},    {"O", 0, 1},     {"U", 0, 1},
      {"sys", 65, 8},  {"X", 12, 1},    {"Go", 66, 10},  {"Hide C", 66, 10}, {"tab", 91, 17}, {"arc", 82, 12},
  };
}
