// Page streams: one sketch as a stream of chunks. In document mode (a page
// of a document file) the stream runs from 1000 to 1001 and carries the
// page's name, label sequences, build tag, resolution, fonts and styles and
// document preferences, then its objects in construction order, then the
// selection, the page id (handheld) and the marked coordinate system. In
// clip mode (a custom tool, a copied construction) it runs from 1002 to 1003
// and ends with the tool's givens and comment.
//
// Objects are numbered 1 to n in construction order; parents, the
// selection, the mark and the givens name objects by number. Objects the
// layout cannot hold are left out (10), with every object built on them,
// and the numbers stay without gaps. Reading creates every object without
// undo and recomputes the page: an object of a kind, type or construction
// this version does not know is left out (9) and the rest is read; only
// structural damage, memory and, in clip mode, the end of the stream stop
// the read, which then frees the sketch.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"
#include "core/document/document_layout.h"
#include "core/storage/record_stream.h"

struct ProgressRecord;
struct Sketch;
struct SketchDocument;

// The build tag of the writer (chunk 9004), with its NUL 24 bytes.
inline constexpr char kBuildTag[] = "DVL4_W_0516/Aug  7 2002";

/*
** Writes the page in document mode: {document, 4, 4}, or the handheld
** layout {document, 1, 1}. Returns the largest code met: 10 when objects
** were left out, 5 when a value was clamped, or the first fatal one.
** Nothing counts as saved here: the document's save commits that after the
** whole file has replaced its target.
*/
ResultCode WriteSketchAsDocument(StreamHandle stream, Sketch* page, bool handheld, ProgressRecord* progress);

/* Writes the sketch in clip mode {clip, 4, 4}: a custom tool or a copied construction. */
ResultCode WriteSketchAsClip(StreamHandle stream, Sketch* sketch, ProgressRecord* progress);

/*
** Reads one stream of the layout into a new sketch owned by the document
** (none for tools and copies) and gives it in *sketch: the page's creation
** context is 1 in document mode and 2 in clip mode while objects are made,
** every object is recomputed at the end in document mode, and a freshly read
** page counts as saved. *writerPlatform is set from the build tag when it is
** still 0. The end of the stream before the end chunk gives, in document
** mode, 9 when the page holds objects and 11 when it holds none. On a fatal
** result the sketch is freed and *sketch is null. With oldFormat the stream
** holds a document of the previous version, which its own reader reads
** (core/document/previous/old_document.h) into the page, decoding the texts
** of a byte-swapped writer as they are read.
*/
ResultCode ReadSketchStream(StreamHandle stream, Sketch** sketch, SketchDocument* document, bool oldFormat,
                            const LayoutDescriptor& layout, ProgressRecord* progress, int32_t* writerPlatform);

/*
** A copy of a sketch through memory: written in the mode (kStreamDocument,
** a page; kStreamClip, a tool or a copied construction) into a memory
** stream and read back as a new sketch owned by the document (none for
** clips). Returns the largest code met; on a fatal one *copy is null and
** nothing is left behind.
*/
ResultCode CopySketchThroughMemory(Sketch* source, int32_t mode, SketchDocument* owner, ProgressRecord* progress,
                                   Sketch** copy);
