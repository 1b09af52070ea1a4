#include "core/model/type_hierarchy.h"

#include <cstring>
#include <string_view>

#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"

namespace {

constexpr int32_t S = kPathSegment, R = kPathRay, L = kPathLine, P = kPathPolygon, C = kPathCircle,
                  O = kPathLocus, A = kPathArc, N = kPathNone;
constexpr int32_t gS = kGivenSegment, gR = kGivenRay, gL = kGivenLine, gC = kGivenCircle,
                  g_ = kGivenNothing;
constexpr int32_t I = kTypeImageTakesParentType;

// clang-format off
//  stored parent generic path given flags     type  name (list 0)
constexpr TypeRow kTypes[kTypeCount] = {
  {  0,  0,  0, N, g_, 0 },  //  0  (no type)
  {  1,  0,  1, N, g_, 0 },  //  1  object
  {  2,  1,  2, N, g_, 0 },  //  2  object
  {  3,  2,  3, N, g_, 0 },  //  3  object
  {  4,  3,  4, N, g_, 0 },  //  4  point
  {  5,  2,  5, N, gS, 0 },  //  5  path object
  {  6,  5,  6, N, gS, 0 },  //  6  path object
  {  7,  6,  7, N, gS, 0 },  //  7  straight object
  {  8,  6,  8, N, gC, 0 },  //  8  curve
  {  9,  6,  9, N, g_, 0 },  //  9  interior
  { 10,  4, 10, N, g_, I },  // 10  free point
  { 11,  4,  4, N, g_, I },  // 11  midpoint
  { 12,  7, 12, L, gL, 0 },  // 12  line
  { 13,  7, 13, R, gR, 0 },  // 13  ray
  { 14,  7, 14, S, gS, 0 },  // 14  segment
  { 15,  9, 15, P, g_, 0 },  // 15  polygon interior
  { 16,  9, 16, C, g_, 0 },  // 16  circle interior
  { 17,  1, 17, N, g_, 0 },  // 17  text
  { 18, 17, 18, N, g_, 0 },  // 18  measurement
  { 19, 17, 19, N, g_, 0 },  // 19  caption
  { 23,  1, 20, N, g_, 0 },  // 20  action button
  { 27, 17, 21, N, g_, 0 },  // 21  analytic measurement
  { 28,  8, 22, C, gC, 0 },  // 22  circle
  { 66,  8, 23, N, g_, 0 },  // 23  arc
  { 67, 23, 24, A, g_, 0 },  // 24  arc
  { 71, 23, 25, A, g_, 0 },  // 25  arc interior
  { 68, 25, 26, A, g_, 0 },  // 26  arc sector
  { 69, 25, 27, A, g_, 0 },  // 27  arc segment
  { 33, 18, 28, N, g_, 0 },  // 28  measurement
  { 34, 21, 29, N, g_, 0 },  // 29  coordinates
  { 35, 21, 30, N, g_, 0 },  // 30  equation
  { 36, 30, 31, N, g_, 0 },  // 31  linear equation
  { 37, 30, 32, N, g_, 0 },  // 32  quadratic equation
  { 38, 12, 33, L, g_, I },  // 33  axis
  { 39,  2, 34, N, g_, 0 },  // 34  coordinate system
  { 40,  4, 35, N, g_, I },  // 35  unit point
  { 41,  4,  4, N, g_, I },  // 36  origin point
  { 42,  5, 37, O, g_, 0 },  // 37  locus of a point (a path)
  { 43,  2, 38, N, g_, 0 },  // 38  locus of another object
  { 44, 13, 13, R, g_, I },  // 39  bisector
  { 45,  4,  4, N, g_, I },  // 40  intersection
  { 46, 12, 12, L, g_, I },  // 41  parallel line
  { 47, 12, 12, L, g_, I },  // 42  perpendicular line
  { 48, 28, 43, N, g_, 0 },  // 43  distance measurement
  { 49, 28, 44, N, g_, 0 },  // 44  angle measurement
  { 50, 28, 45, N, g_, 0 },  // 45  area measurement
  { 51, 28, 46, N, g_, 0 },  // 46  measurement
  { 52, 15, 15, P, g_, 0 },  // 47  triangle
  { 53, 15, 15, P, g_, 0 },  // 48  quadrilateral
  { 54, 15, 15, P, g_, 0 },  // 49  pentagon
  { 55, 15, 15, P, g_, 0 },  // 50  hexagon
  { 64,  1, 51, N, g_, 0 },  // 51  iteration rule
  { 65,  2, 52, N, g_, 0 },  // 52  iterated image
  { 56,  4,  4, N, g_, I },  // 53  plotted point
  { 57, 30, 54, N, g_, 0 },  // 54  function
  { 58,  5, 55, O, g_, 0 },  // 55  function plot
  { 59, 19, 56, N, g_, 0 },  // 56  merged text
  { 70, 54, 54, N, g_, 0 },  // 57  derivative
  { 75, 57, 54, N, g_, 0 },  // 58  derivative
  { 76, 57, 54, N, g_, 0 },  // 59  approximate derivative
  { 77,  1, 60, N, g_, 0 },  // 60  imported object
  { 78, 60, 61, N, g_, 0 },  // 61  picture
  { 79, 46, 62, N, g_, 0 },  // 62  parameter
  { 80, 43, 63, N, g_, 0 },  // 63  distance parameter
  { 81, 44, 64, N, g_, 0 },  // 64  angle parameter
  { 82,  1, 65, N, g_, I },  // 65  table
  { 83, 65, 66, N, g_, I },  // 66  table
  { 84, 65, 67, N, g_, I },  // 67  table
  { 60, 14, 43, N, gS, 0 },  // 68  union: segment | distance measurement
  { 61, 22, 16, N, gC, 0 },  // 69  union: circle | circle interior
  { 62, 22,  9, N, gC, 0 },  // 70  union: circle | interior
  { 63,  6,  3, N, g_, 0 },  // 71  union: path object | object (pre-image)
  { 72, 69, 23, N, gC, 0 },  // 72  union: (69) | arc
  { 73, 70, 25, N, gC, 0 },  // 73  union: (70) | arc interior
  { 74, 15, 25, N, g_, 0 },  // 74  union: polygon interior | arc interior
};
// clang-format on

// Stored types read back for every type but the tables (65-67), which are
// recovered from their construction code.
constexpr bool StoredTypeReadsBack(int32_t t) { return t < 65 || t > 67; }

struct StoredTypeMap {
  int32_t type[kStoredTypeCount];
};

constexpr StoredTypeMap BuildStoredTypeMap() {
  StoredTypeMap m{};
  for (int32_t s = 0; s < kStoredTypeCount; ++s) m.type[s] = kTypeUnknown;
  for (int32_t t = 0; t < kTypeCount; ++t) {
    if (StoredTypeReadsBack(t)) m.type[kTypes[t].stored] = t;
  }
  return m;
}
constexpr StoredTypeMap kStoredToType = BuildStoredTypeMap();

// Every parent (and both union alternatives) is a smaller number for plain
// types, and stored numbers are unique.
constexpr bool HierarchyIsWellFormed() {
  for (int32_t t = 1; t < kFirstUnionType; ++t) {
    if (kTypes[t].parent >= t) return false;
  }
  bool seen[kStoredTypeCount] = {};
  for (int32_t t = 0; t < kTypeCount; ++t) {
    int32_t s = kTypes[t].stored;
    if (s < 0 || s >= kStoredTypeCount || seen[s]) return false;
    seen[s] = true;
  }
  return true;
}
static_assert(HierarchyIsWellFormed(), "type table: parents precede children, stored numbers unique");

bool IsType(int32_t t) { return t >= 0 && t < kTypeCount; }

// Unions nest (72 and 73 hold 69 and 70); a depth bound keeps a bad table
// from recursing without end.
bool TypeIsAUnion(int32_t a, int32_t b, int depth);

bool TypeIsAPlain(int32_t a, int32_t b) {
  if (a >= kFirstUnionType) return false;
  while (b < a) a = kTypes[a].parent;
  return a == b;
}

bool TypeIsAUnion(int32_t a, int32_t b, int depth) {
  if (depth > 8) return false;
  for (int32_t alt : {kTypes[b].parent, kTypes[b].generic}) {
    bool hit = alt >= kFirstUnionType ? TypeIsAUnion(a, alt, depth + 1) : TypeIsAPlain(a, alt);
    if (hit) return true;
  }
  return false;
}

// --- Type names --------------------------------------------------------------

constexpr int kPrecomputedForms = 6;
constexpr size_t kNameMax = 255;

struct FormSpan {
  uint16_t offset;
  uint16_t length;
};

// [type][plural][form]
FormSpan g_forms[kTypeCount][2][kPrecomputedForms];
bool g_namesReady = false;
char g_separator = '|';

struct NameCacheEntry {
  int32_t type = -1;
  bool plural = false;
  int form = -1;
  size_t length = 0;
  char text[kNameMax + 1] = {};
};
NameCacheEntry g_cache[3];
int g_cacheNext = 0;

std::string_view NameItem(int32_t type, bool plural) {
  return ListString(0, 2 * type - 2 + (plural ? 1 : 0));
}

/* The form-th separator-delimited segment of text; segment 0 when there is none. */
std::string_view Segment(std::string_view text, int form) {
  size_t start = 0;
  for (int i = 0; i < form; ++i) {
    size_t sep = text.find(g_separator, start);
    if (sep == std::string_view::npos) return Segment(text, 0);
    start = sep + 1;
  }
  size_t end = text.find(g_separator, start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

const TypeRow* GetTypeRow(int32_t type) { return IsType(type) ? &kTypes[type] : nullptr; }

/*
** True when type a is b or lies below b; for a union b, when a is either
** alternative or lies below one. A union a is never below anything, not even
** itself; a number outside the table is below nothing.
*/
bool TypeIsA(int32_t a, int32_t b) {
  if (!IsType(a) || !IsType(b)) return false;
  if (b >= kFirstUnionType) return TypeIsAUnion(a, b, 0);
  return TypeIsAPlain(a, b);
}

/*
** The nearest type both lie below. b = 0 gives a; when either is a union the
** answer is that union if both are equal, else 1. Numbers outside the table
** give 0.
*/
int32_t CommonAncestorType(int32_t a, int32_t b) {
  if (!IsType(a) || !IsType(b)) return 0;
  if (b == 0) return a;
  if (a >= kFirstUnionType || b >= kFirstUnionType) return a == b ? a : 1;
  while (a != b) {
    if (a > b) {
      a = kTypes[a].parent;
    } else {
      b = kTypes[b].parent;
    }
  }
  return a;
}

int32_t TypeFromStored(int32_t stored) {
  if (stored < 0 || stored >= kStoredTypeCount) return kTypeUnknown;
  return kStoredToType.type[stored];
}

int32_t EffectiveObjectType(const SketchObject* object) {
  const Sketch* page = CurrentPage();
  if (page && page->givensMap && object->givenIndex >= 0 && object->givenIndex < page->givenCount) {
    return page->givensMap[object->givenIndex].type;
  }
  return object->type;
}

/*
** Records, for every type 1-74 and both numbers, where forms 0-5 of its name
** lie in the list-0 item; the separator comes from list 3 item 48.
*/
void InitTypeNames() {
  std::string_view sep = ListString(3, 48);
  g_separator = sep.empty() ? '|' : sep[0];
  for (int32_t t = 1; t < kTypeCount; ++t) {
    for (int plural = 0; plural < 2; ++plural) {
      std::string_view item = NameItem(t, plural != 0);
      for (int form = 0; form < kPrecomputedForms; ++form) {
        std::string_view seg = Segment(item, form);
        g_forms[t][plural][form] = {static_cast<uint16_t>(seg.data() - item.data()),
                                    static_cast<uint16_t>(seg.size())};
      }
    }
  }
  for (auto& entry : g_cache) entry = NameCacheEntry{};
  g_namesReady = true;
}

/*
** Writes form `form` of the singular or plural name of the type into buffer
** (size bytes, cut on a character boundary, always terminated) and returns its
** length. Types outside 1-74 give an empty text; a size of 0 writes nothing.
** The last three names asked for are kept in a small round-robin cache.
*/
size_t TypeName(int32_t type, bool plural, int form, char* buffer, size_t size) {
  if (size == 0 || buffer == nullptr) return 0;
  buffer[0] = '\0';
  if (type < 1 || type >= kTypeCount || form < 0) return 0;
  for (const auto& entry : g_cache) {
    if (entry.type == type && entry.plural == plural && entry.form == form) {
      return CopyUtf8(buffer, size, std::string_view(entry.text, entry.length));
    }
  }
  if (!g_namesReady) InitTypeNames();
  std::string_view item = NameItem(type, plural);
  std::string_view name;
  if (form < kPrecomputedForms) {
    FormSpan span = g_forms[type][plural ? 1 : 0][form];
    name = item.substr(span.offset, span.length);
  } else {
    name = Segment(item, form);
  }
  NameCacheEntry& slot = g_cache[g_cacheNext];
  g_cacheNext = (g_cacheNext + 1) % 3;
  slot.type = type;
  slot.plural = plural;
  slot.form = form;
  slot.length = CopyUtf8(slot.text, sizeof slot.text, name);
  return CopyUtf8(buffer, size, std::string_view(slot.text, slot.length));
}
