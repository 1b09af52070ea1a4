// Documents of the previous version, written by hand for the tests, the
// committed fixtures and the fuzz corpus, in both byte orders: "DVLk" and
// the 322-byte little-endian header, or the big-endian object count and the
// 356-byte swapped header, then the object records (116 or 136 bytes), each
// followed by its payload and its parent indexes, and the trailing blocks of
// native files. The swapped layouts are written here from their own field
// offsets, not by running the reader's remap tables backwards, so that the
// tests check those tables.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SketchObject;

/*
** A button as the tests make it in place of the action buttons' own
** creation (see SetOldButtonMaker): an object of construction 66 over the
** targets with the data as its value list, an action button's record with the
** type; TestButtonType reads the type back (-1 for another object).
*/
SketchObject* MakeTestButton(int32_t type, uint32_t targets, uint32_t data, int32_t askProperties, int32_t recordUndo);
int32_t TestButtonType(const SketchObject* button);

// Fields in a file's byte order: little-endian, or big-endian for the
// byte-swapped platform (where a pair of shorts swapped as one 4-byte field
// comes second first).
class OldFields {
 public:
  explicit OldFields(bool swapped) : swapped_(swapped) {}
  OldFields& U8(uint8_t v);
  OldFields& U16(uint16_t v);
  OldFields& U32(uint32_t v);
  OldFields& F32(float v);
  OldFields& F64(double v);
  OldFields& Pair(int16_t first, int16_t second);  // two shorts swapped as one 4-byte field
  OldFields& Text(std::string_view text);          // the bytes as they are
  OldFields& Zeros(size_t n);
  std::vector<uint8_t> v;

 private:
  bool swapped_;
};

// One old object record, in its native meaning.
struct OldRecord {
  uint16_t type = 3;            // old type index
  uint32_t total = 0;           // 0: not recorded
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  float first = 0, second = 0;  // the two stored values
  uint16_t styleFlags = 0, styleFont = 0, styleSize = 0;
  uint8_t kind = 1;             // old kind
  uint8_t colour = 5;
  uint8_t construction = 0;     // old construction index
  uint8_t labelOffset = 0;
  uint8_t trace = 0;
  uint8_t hidden = 0;
  uint8_t lineStyle = 1;        // old byte: 1 is the thick style, 0 the normal one
  uint8_t labelShown = 0;
  std::string label;            // at most 31 bytes
  uint8_t measureFlag = 0;
  std::vector<uint8_t> payload; // in the file's byte order (a builder below)
  std::vector<uint16_t> parents;  // old indexes, 0xFFFF none
};

struct OldDocument {
  bool swapped = false;
  uint16_t version = 12;
  int64_t count = -1;           // the header's object count; -1: the records'
  uint16_t headerSize = 326;    // native files
  // Native: the visible rectangle. Swapped: the outer rectangle is (left,
  // top, left + width, top + height) and the position the module point.
  int16_t left = 0, top = 0, width = 640, height = 480;
  int16_t moduleX = 0, moduleY = 0;
  uint8_t frameFlag = 1;
  uint16_t precisions[3] = {1, 2, 3};  // distances, angles, other values
  uint8_t angleUnit = 0;        // old units: 0 degrees, 1 directed degrees, 2 radians
  uint8_t distanceUnit = 1;     // old units: 0 inches, 1 centimetres, 2 pixels
  uint8_t gridSnapping = 0;
  uint8_t gridFlag = 0;
  std::vector<OldRecord> records;
  std::vector<uint8_t> trailing;  // native files: the blocks after the records
};

/* The whole file. */
std::vector<uint8_t> OldDocumentBytes(const OldDocument& document);

/* Where each record starts in the file, and the file's length (the record boundaries). */
std::vector<size_t> OldRecordOffsets(const OldDocument& document);

// Trailing blocks of native files.
std::vector<uint8_t> OldFontBlock(std::initializer_list<std::pair<uint16_t, std::string>> fonts);
std::vector<uint8_t> OldBlock(uint16_t id, const std::vector<uint8_t>& data);
std::vector<uint8_t> OldEndBlock();

// Payloads by new kind, in the byte order asked for.
std::vector<uint8_t> OldPointPayload(bool swapped, float x, float y, int16_t dx = 0, int16_t dy = 0);
std::vector<uint8_t> OldStraightPayload(bool swapped, double labelParameter = 0.5, int16_t dx = 0, int16_t dy = 0,
                                        uint8_t form = 2);
std::vector<uint8_t> OldCirclePayload(bool swapped, float x, float y);
std::vector<uint8_t> OldPolygonPayload(bool swapped, uint16_t version, uint16_t count, float first = 0, float second = 0);
std::vector<uint8_t> OldCaptionPayload(bool swapped, std::string_view text);
std::vector<uint8_t> OldLocusPayload(bool swapped, uint16_t samples, bool joined);
std::vector<uint8_t> OldValuePayload(bool swapped, uint8_t measureType, std::string_view name = {},
                                     std::initializer_list<uint16_t> tokens = {}, uint8_t flag = 0);
std::vector<uint8_t> OldSystemPayload(bool swapped);
std::vector<uint8_t> OldArcPayload(bool swapped);

// An entry of an old animation: the object and path indexes, speed code, direction.
struct OldAnimation {
  uint16_t object, path, speed, direction;
};
std::vector<uint8_t> OldButtonPayload(bool swapped, uint8_t oldType, std::initializer_list<OldAnimation> entries = {});

std::vector<uint8_t> OldTablePayload(bool swapped, uint16_t rows, uint16_t columns,
                                     const std::vector<uint16_t>& rowNumbers, const std::vector<float>& values);

/*
** A page of every kind the payloads cover, in the byte order asked for:
** free points, a segment, a ray and a line, a circle, a point on the
** segment, a midpoint, a polygon and a circle interior, a caption, a second
** circle, a locus, a distance measurement and a calculation on it, a
** coordinate system with its two axes, an intersection of its vertical
** axis and the circle, an animate and a hide button, a table, an arc and a
** record no reader takes (27 records; the axes and the last make no
** object). Native files end with a block to skip, a font block and the end
** block.
*/
OldDocument OldEveryKindDocument(bool swapped);

// What the records of the page of every kind become: the object's label,
// construction code and kind.
struct OldExpectedObject {
  const char* label;
  int32_t code;
  int32_t kind;
};
std::vector<OldExpectedObject> OldEveryKindExpected();
