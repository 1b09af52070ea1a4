// Reading a document of the previous version into an empty page
// (core/document/previous/old_format.h describes the format): the old
// header becomes the page's settings, each old object record is mapped onto
// today's kinds, types and constructions and made without undo (its
// payload read by core/document/previous/old_payloads.h), and the trailing
// blocks give the fonts. The document always opens as a copy (at least
// result 1).
//
// Every byte is untrusted: each table index is checked before it indexes
// anything, each count and length is bounded by what the record and the
// stream hold before anything is allocated or read, parent indexes are
// range-checked and the objects not made (null entries) tolerated. The end
// of the data inside the objects ends the list: the page keeps what was
// read, with notice 9.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"
#include "core/document/previous/old_format.h"
#include "core/storage/record_stream.h"

struct ChunkedArray;
struct ProgressRecord;
struct Sketch;
struct SketchDocument;
struct SketchObject;

// The trailing block of the font table, and its entries.
inline constexpr uint16_t kOldFontBlock = 2001;
inline constexpr uint32_t kOldFontEntryBytes = 34;  // u16 old font number, 32-byte face name

// What the read of one old document keeps, shared by the record reader and
// the payload readers.
struct OldDocumentRead {
  StreamHandle stream;
  Sketch* page;
  SketchDocument* document;   // null when none owns the page
  bool swapped;               // written on the byte-swapped platform
  int32_t version;            // 10-12
  double pixelsPerInch;       // of the writer's stored pixels: 72 swapped, 96 native
  uint32_t objectCount;       // what the header counts (below 16384)
  uint8_t header[kOldHeaderBytes];  // native form
  uint8_t modulePoint[4];     // swapped files: the window's position
  ChunkedArray* indexes;      // SketchObject* by index, 1 to objectCount; null entries: not made
  SketchObject* system;       // the coordinate system read from the file, or null
  SketchObject* systemAxes[2];  // its first two parents (the axes)
};

/*
** Reads the whole old document into the empty page (the caller makes it
** current and recomputes it afterwards): the header, then the objects one
** by one (a fatal result stops; an empty slot, a record that fails the
** range checks or the end of the data ends the list), then, in native
** files, the trailing blocks, whose result is not passed on. Returns the
** running result, at least 1.
*/
ResultCode ReadOldDocument(StreamHandle stream, Sketch* page, SketchDocument* document, ProgressRecord* progress);

/*
** Seeks to the start and reads the header into read (which it sets up):
** "DVLk" then the 322-byte native header, whose u16 header size must be
** 326; otherwise the big-endian object count and the 356-byte swapped
** header, remapped and swapped. The object count must be below 16384 and
** the version 10 to 12 (else 34, also for a header cut short). Then the
** page settings: the visible rectangle and the document's window size
** (corrected for swapped files), the units, the three precisions and the
** white background.
*/
ResultCode ReadOldHeader(SketchDocument* document, StreamHandle stream, Sketch* page, OldDocumentRead* read);

/*
** Reads the object record of the index with its payload and parents, makes
** the object and enters it (or none) in the index table. *endsList is set
** for an empty slot (result 0) and for a record whose kind, construction,
** type or trace is out of range (result 9); the end of the data inside the
** object gives 22. Otherwise 0 or a notice (9: the object is left out), or
** a fatal code.
*/
ResultCode ReadOldObject(OldDocumentRead* read, int32_t index, bool* endsList);

/*
** The trailing blocks of a native file: {u16 id, u32 length, data} until id
** 0; block 2001 maps old font numbers to installed fonts, every other block
** is skipped by its length (bounded by the stream). Afterwards every
** object's fonts go through the map (an unmapped number becomes font 1)
** and every object's text is measured again.
*/
ResultCode ReadOldTrailingBlocks(OldDocumentRead* read);

/* The object entered at an index; null for an index outside 1 to the count, or one not made. */
SketchObject* OldIndexedObject(const OldDocumentRead* read, uint32_t index);
