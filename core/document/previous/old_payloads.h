// The payloads of old object records (the bytes after a record, before its
// parents), read by the reader of each new kind. The geometric kinds'
// readers are the core's own (old_payloads.cpp); captions, loci,
// measurements and calculations, coordinate systems, action buttons and
// tables are read beside their kinds, which register their readers here
// when installed (the layers' InstallOld...Payload functions), like the kind
// table's entries. A kind without a reader, and old kinds without a kind,
// are skipped by the record's lengths and left out (9).
//
// A reader runs in up to three steps around the parents: read (the payload
// bytes, before the parents), finish (after the parents are read and
// ordered: the creation argument, or the object made by the reader
// itself), made (after the object exists). release frees the reader's
// state at the end, after a creation argument no object took has been
// released through its kind's init. The same table carries the two services of the
// layers that the record reader needs: an object's label from its stored
// bytes, and the parameter block of a transformation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/base/geometry_types.h"
#include "core/base/list_pool.h"
#include "core/base/result_code.h"
#include "core/document/previous/old_format.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"

struct OldDocumentRead;
struct Sketch;

// One old object while it is read.
struct OldObjectRead {
  OldDocumentRead* file;
  int32_t index;
  uint8_t record[kOldRecordBytes];  // native layout, swapped already
  CreationSpec spec;                // code, trace, hidden, kind, line style, type
  int32_t parentOrder;              // 0-6
  HandleList parents;               // after the parents step: in the new order
  HandleList values;                // the value block the object is made with
  void* argument;                   // the creation argument a reader built (its kind's init releases it)
  void* state;                      // what a reader keeps from read to finish (its release frees it)
  SketchObject* made;               // an object the reader made itself (buttons, coordinate systems)
  SketchObject* entered;            // what the index table takes instead of a made object (axes)
  bool noObject;                    // the record makes no object
  bool hasPosition;                 // a point's position
  PointD position;
  bool hasLabelOffset;
  int16_t labelOffsetX, labelOffsetY;
  bool hasLabelParameter;
  double labelParameter;
  bool placeFrame;                  // a text-like object's frame goes to the record's position
  bool labelFromPayload;            // the label below replaces the record's
  char label[256];                  // NUL-terminated
};

struct OldPayloadReader {
  ResultCode (*read)(OldObjectRead* read);
  ResultCode (*finish)(OldObjectRead* read);
  void (*made)(OldObjectRead* read, SketchObject* object);
  void (*release)(OldObjectRead* read);
};

struct OldFormatServices {
  OldPayloadReader payloads[kObjectKindCount];
  // The label of an object from the bytes stored in the writer's character
  // set (decoded as the page's stored set says), kept as the user's label;
  // without bytes a shown label takes the next letter. Then shown or not.
  void (*setLabel)(SketchObject* object, std::string_view stored, bool shown);
  // The value block of a transformation's fixed parameters from the two
  // stored values (angles in radians, distances in the writer's pixels at
  // pixelsPerInch); 0 with no list for a construction without a block.
  ResultCode (*transformValues)(int32_t code, double first, double second, double pixelsPerInch, HandleList* values);
};

/* The table, for the layers to fill at start-up (the core's own readers are there already). */
OldFormatServices* MutableOldFormatServices();
const OldFormatServices& OldFormats();

/* Puts the core's own entries back and empties the layers' (tests). */
void ResetOldFormatServices();

// --- What the readers use ---------------------------------------------------------------

/*
** Objects a reader makes through the commands' own builders (a coordinate
** system, buttons) are made as interactively made ones, whose creation
** arguments are the builders' and not records read: for its scope the
** page's creation context is interactive.
*/
class ScopedBuilderCreation {
 public:
  explicit ScopedBuilderCreation(const OldObjectRead* read);
  ~ScopedBuilderCreation();
  ScopedBuilderCreation(const ScopedBuilderCreation&) = delete;
  ScopedBuilderCreation& operator=(const ScopedBuilderCreation&) = delete;

 private:
  Sketch* page_;
  int32_t context_;
};

/* The bytes left in the stream after its position. */
uint32_t OldBytesLeft(const OldObjectRead* read);

/* Reads count bytes (22 at the end of the data); in swapped files the descriptor's fields are reversed. */
ResultCode ReadOldFields(OldObjectRead* read, uint8_t* buffer, uint32_t count, const SwapStep* swap);

/* Passes count bytes, never past the data (22 when they are not there). */
ResultCode SkipOldBytes(OldObjectRead* read, uint32_t count);

/*
** Skips the payload of an object no reader takes, by the record's lengths:
** a total above 116 less twice the parent count and 116 (a negative rest is
** 35); a total of 0: a u16 length and a u16 that must be 0 (else 35), then
** that many bytes. Then 9.
*/
ResultCode SkipOldPayload(OldObjectRead* read);

/* The record's style words as an appearance style. */
TextStyle OldRecordStyle(const OldObjectRead* read);

/* The record's label bytes (up to their NUL within the 72 bytes). */
std::string_view OldRecordLabel(const OldObjectRead* read);

/* The record's position (left, top). */
PointD OldRecordPosition(const OldObjectRead* read);

/*
** A length stored in the writer's pixels, in a distance unit: pixels as
** they are, centimetres stored x 2.54 / pixelsPerInch, inches stored /
** pixelsPerInch.
*/
double OldDistanceInUnit(double stored, int32_t unit, double pixelsPerInch);

/* Whether the file was written on the byte-swapped platform; its writer's pixels per inch. */
bool OldSwapped(const OldObjectRead* read);
double OldPixelsPerInch(const OldObjectRead* read);

/* The object at an index of the file (null outside the table or not made). */
SketchObject* OldObjectAt(const OldObjectRead* read, uint32_t index);

/* The file's coordinate system and its axes, as the coordinate-system reader remembers them. */
SketchObject* OldFileSystem(const OldObjectRead* read);
void RememberOldSystem(OldObjectRead* read, SketchObject* system);

/* Little-endian values of the readers' buffers (swapped files are reversed already). */
inline float LoadOldF32(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline double LoadOldF64(const uint8_t* p) {
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline int16_t LoadOldI16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
inline uint16_t LoadOldU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t LoadOldU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

/*
** The label position of circles and circle interiors from the stored
** direction (x, y): the angle atan2(-y, |x|) (x = 0 gives pi/2 or 3 pi/2 by
** the sign of y, never a division), mirrored to pi minus it when x is
** negative, wrapped into [0, 2 pi); the offset (16 x, 10 y). A direction
** that is not finite gives no label position (false).
*/
bool OldCircleLabel(float x, float y, double* angle, int16_t* offsetX, int16_t* offsetY);
