// The style table of a page stream: every font the page's objects use is
// stored once by name (chunk 1201) and every distinct appearance style once
// (chunk 1203); objects name their style by index (chunk 2008) or, in the
// handheld layout, carry a compact style of their own (chunk 2006). Text
// styles name fonts by number in this machine's installed-font table, so the
// table is what carries them to another machine.
//
// One table exists while one stream is written or read (module state):
// FontNumberToStored and StoredToFontNumber, which the text of captions
// installs while its mark-up is written or read, consult it.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/result_code.h"
#include "core/base/text_style.h"
#include "core/storage/record_stream.h"

struct LayoutDescriptor;
struct SketchObject;

// An entry of a stream's object table: the object and its style index.
struct ObjectTableEntry {
  SketchObject* object;
  int32_t styleIndex;
};

inline constexpr uint32_t kStyleChunkBytes = 20;
inline constexpr uint32_t kCompactStyleBytes = 6;
inline constexpr uint32_t kStyleIndexBytes = 2;

// Flags of the compact style.
enum CompactStyleFlag : uint16_t {
  kCompactBold = 1,
  kCompactItalic = 2,
  kCompactUnderline = 4,
};

/*
** Builds the table for writing, from the objects in table order: each
** object with text (text category below 5) enters its style (its text
** operations' style, else its appearance style) and the style's font when
** they are new, and the fonts used inside its formatted text (its text
** operations write it, measuring only, while FontNumberToStored enters
** every font it is asked for); the style's index goes into the entry.
** 100 when memory is short (the table is freed).
*/
ResultCode BuildStyleTable(std::span<ObjectTableEntry> objects);

/*
** Makes an empty table for reading; for layout versions up to 2 the font
** list starts with the default font, so that the compact styles' stored
** index plus one meets the stream's fonts. 100 when memory is short.
*/
ResultCode BeginStyleTableRead(const LayoutDescriptor& layout);

/* Frees the table (nothing when there is none). */
void FreeStyleTable();

/* Writes chunk 1201 for each font and, except in the handheld layout, 1203 for each style; the first error ends it. */
ResultCode WriteStyleTable(StreamHandle stream, bool handheld);

/*
** Reads consecutive 1201 chunks: each stored font (its style word and the
** face name at offset 2, ending at its NUL or the chunk's end) becomes an
** installed font number through the font finder and joins the font list.
*/
ResultCode ReadFontChunks(StreamHandle stream);

/*
** Reads consecutive 1203 chunks into the style list; a stored font index
** outside the font list takes its first font (font 1 when the list is
** empty). A record shorter than 20 bytes leaves the missing fields unset.
*/
ResultCode ReadStyleChunks(StreamHandle stream);

/* Chunk 2008 with the style index. */
ResultCode WriteStyleIndex(StreamHandle stream, int32_t index);

/*
** When the next chunk is 2008, reads it and copies the indexed style into
** *style (*read tells); an index the list does not hold leaves *style as
** it was with notice 4.
*/
ResultCode ReadStyleIndex(StreamHandle stream, TextStyle* style, bool* read);

/* Chunk 2006: the indexed style's bold, italic and underline flags, its size and its font index + 1. */
ResultCode WriteCompactStyle(StreamHandle stream, int32_t index);

/*
** When the next chunk is 2006, reads it into *style (*read tells): every
** field plain, the font number at list position (stored value), else font
** 1, the size from the record (12 when the record is shorter), the flags'
** fields on, nesting level 0.
*/
ResultCode ReadCompactStyle(StreamHandle stream, TextStyle* style, bool* read);

/*
** The stored font index of a font number, and the font number of a stored
** index; without a table, or for a number or index the table does not hold,
** the argument itself. While a table is built, a font number that is not in
** it yet is entered.
*/
int32_t FontNumberToStored(int32_t fontNumber);
int32_t StoredToFontNumber(int32_t storedIndex);

/* The number of fonts and styles in the table (0 without one). */
int32_t StyleTableFontCount();
int32_t StyleTableStyleCount();
