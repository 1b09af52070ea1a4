// The chunks of one object in a page stream, written and read: the object
// header (2000), its parents by object number (2002), its value block
// (2003), its kind data (2300 + kind), its label (2005), its style (2008 or
// 2006), its geometry (2200 + kind, free objects only), picture chunks, the
// not-selectable mark (9006) and the end of the object (2007). The kinds'
// own records go through the kind table's stream entries and the
// construction codes' data functions. Shared by the page-stream writer and
// reader (core/document/page_stream.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/result_code.h"
#include "core/document/document_layout.h"
#include "core/model/transfer_context.h"
#include "core/storage/record_stream.h"

struct Sketch;
struct SketchObject;

// A growable scratch buffer for the records written and read (engine memory).
class RecordBuffer {
 public:
  RecordBuffer() = default;
  ~RecordBuffer();
  RecordBuffer(const RecordBuffer&) = delete;
  RecordBuffer& operator=(const RecordBuffer&) = delete;
  /* Room for n bytes, zero-filled; null when memory is short. */
  uint8_t* Zeroed(size_t n);

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// What writing a page stream keeps: the stream, its layout, and the object
// numbers by object handle (0 for objects left out).
struct PageWriter {
  StreamHandle stream;
  LayoutDescriptor layout;
  uint32_t* numbers;      // indexed by handle
  uint32_t numberLimit;   // entries in numbers
  RecordBuffer buffer;
};

/* The object's number in the stream being written; 0 when it is left out. */
uint32_t ObjectNumber(const PageWriter* writer, const SketchObject* object);

/*
** Whether the object can be written in the writer's layout: its
** construction code, type and kind have stored numbers (in the handheld
** layout at most 74, 63 and 11) and every parent is written.
*/
bool ObjectIsWritable(const PageWriter* writer, const SketchObject* object);

/*
** Writes the object's chunks; 10 (nothing written) for an object that is
** left out (number 0). In the handheld layout a line style above 2 and a
** hidden state above 4 are written as 1 with notice 5.
*/
ResultCode WriteObjectRecord(PageWriter* writer, SketchObject* object, int32_t styleIndex);

/*
** Measures the record that move gives from the source in the writer's
** stored layout and writes it as chunk id, padded to even. Nothing is
** written when the measure gives no length (a mover that is not there).
*/
ResultCode WriteMovedChunk(PageWriter* writer, uint32_t id, const TransferEnd& source,
                           ResultCode (*move)(TransferContext*));

// What reading a page stream keeps: the stream, its layout, the page, and
// the objects read so far by number (entries null until read or when
// skipped).
struct PageReader {
  StreamHandle stream;
  LayoutDescriptor layout;
  Sketch* page;
  SketchObject** objects;  // by number; entry 0 unused; capacity entries, grown as objects are read
  uint32_t count;          // the objects the stream's header counts
  uint32_t capacity;
};

/* A stored end over a chunk's data in the reader's layout. */
TransferEnd ReaderStoredEnd(const PageReader* reader, const uint8_t* data, uint32_t length);

/*
** Reads object number `number` and creates it without undo. Returns the
** object's own result: 0 or a notice; 9 when the object was left out (its
** chunks skipped; nothing is created, or the created object is deleted
** again); a fatal code when the stream is damaged or memory ran out, after
** which no half-read object remains.
*/
ResultCode ReadObjectRecord(PageReader* reader, uint32_t number);
