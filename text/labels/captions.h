// Captions (object kind 0): free text objects (construction row 0, type
// 19) and texts built by constructions (merged text, coordinates,
// equations). Their kind data is the text part that measurements and
// calculations begin with too (text/drawing/caption_text.h): the tree (the object
// header's textTree), its style and the text cache.
//
// The stored text record (chunk 2300 + kind): a record header (tag 2300)
// with a 4-byte fixed part (x, y of the frame's top-left as i16) and the
// text as a counted string, mark-up for variants above 2 and plain text for
// 2 and below (the handheld files); the record rounded up to 4 bytes. The
// memory image is the stored record. The live end is the object (source)
// or a CaptionSpec (target), which the object's creation takes.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/result_code.h"
#include "core/base/text_style.h"
#include "text/drawing/caption_text.h"

struct DrawPort;
struct MarkupNode;
struct PrintSettings;
struct SketchObject;
struct TextObjectOps;
struct TransferContext;

inline constexpr uint32_t kCaptionRecordTag = 2300;

// The creation record of a text part.
struct CaptionSpec {
  MarkupNode* root;  // owned by the record until an object takes it
  TextStyle style;
  int32_t x, y;
};

/* A creation record with a new EmptyNode root, the style and the position; false when memory is short. */
bool NewCaptionSpec(CaptionSpec* spec, const TextStyle& style, int32_t x, int32_t y);

/* The text part of a caption, measurement or calculation; null for any other object. */
CaptionText* CaptionTextOf(SketchObject* object);

/*
** The init entry of captions: the creation record's root and style, the frame's
** top-left at its position (at the default place of a new object without a
** creation record, and for captions on a page applying a custom tool), and the text
** cache. With a null object it only frees the record's root. 0 when the
** cache cannot be made (the record's root is freed too).
*/
int InitCaptionText(SketchObject* object, void* spec);

/* The free entry: the text cache and the tree. */
void DestroyCaptionText(SketchObject* object);

/*
** Makes the text cache by the construction row's size (row 0: 6 items for
** value objects, 1 for functions, none otherwise); false when memory is short.
*/
bool SetupValueSlots(SketchObject* object);

/* Empties the text cache (the texts keep no nodes of before); merged text drops its renderings instead. */
void ResetValueSlots(SketchObject* object);

/* The cache reset of merged text (rows 77 and 90), installed by merged text; null: the cache is emptied. */
using MergedTextReset = void (*)(SketchObject* merged);
void SetMergedTextReset(MergedTextReset reset);

/*
** Whether the object's texts may be refreshed in the mode (0 its own, 1
** because a name it shows changed, 2 because a text it shows changed): never
** for a custom tool's given, on a page holding a stored construction, or
** while its values are suspended; analytic measurements only in mode 1;
** value objects in modes 1 and 2 only with an automatic name.
*/
int32_t CanRefreshCaptionValues(SketchObject* object, int32_t mode);

/* Empties the cache and recomputes and redraws the object (when it may be refreshed at all). */
void RefreshCaptionValues(SketchObject* object);

/*
** Recomputes and redraws the object keeping its cache, so that the recompute
** writes only the numbers into the slots the text has (when it may be
** refreshed at all, as RefreshCaptionValues): for a text none of whose other
** parts can change.
*/
void RefreshCaptionNumbers(SketchObject* object);

/* Whether the object's values may be refreshed at all: what RefreshCaptionValues asks first. */
bool CaptionValuesRefreshable(const SketchObject* object);

/*
** Lays out the object's text (on the page's measuring port) and fits its
** frame: right = left + 2 horizontal margins + width + overhang, bottom =
** top + 2 vertical margins + ascent + descent.
*/
void FitCaptionFrame(SketchObject* object);

/* The kind-data stream of the text part (see above). */
ResultCode TransferCaptionText(TransferContext* context);

/*
** A text record of any tree at (x, y), for the kinds whose record holds
** another text (a measurement's custom name): its size (rounded up to 4),
** and writing it into size bytes. plain writes plain text (the handheld
** variants). WriteCaptionRecord answers false when memory is short.
*/
int32_t CaptionRecordSize(const MarkupNode* tree, bool plain);
bool WriteCaptionRecord(uint8_t* out, int32_t size, const MarkupNode* tree, int32_t x, int32_t y, bool plain);

/*
** Reads a text record from the bytes (checked against them) into a creation record:
** plain text, or mark-up (9 when it does not parse, 100 short of memory).
** *recordBytes is the record's size within the bytes.
*/
ResultCode ReadCaptionRecord(std::span<const uint8_t> bytes, bool plain, CaptionSpec* spec, int32_t* recordBytes);

/*
** Cuts trailing blanks and "=" signs from the text of a stored text record
** (the reader's own copy): its counted length drops and a NUL ends it. False
** when the bytes are no text record.
*/
bool TrimStoredCaptionText(uint8_t* record, int32_t* length);

/* The size of a stored text record rounded up to 4; 35 (in *code) when the length it states is not a multiple of 4. */
int32_t CaptionTextRecordSize(const uint8_t* record, int32_t length, ResultCode* code);

// The flags and size of a compact font record: bit 0 bold, 1 italic, 2 underline.
struct CompactFont {
  uint16_t flags;
  uint16_t size;
};
void FontFlagsToTextStyle(const CompactFont& font, TextStyle* style);
void TextStyleToFontFlags(const TextStyle& style, CompactFont* font);

/* Printing: the tree measured at the output scale with wrapping off, the frame scaled, drawn, then put back. */
void DrawCaptionForPrint(DrawPort* port, SketchObject* object, const PrintSettings* settings);
/* After printing: the tree laid out again for the screen. */
void RemeasureAfterPrint(SketchObject* object);

/* The text operations of captions, measurements and calculations. */
const TextObjectOps* CaptionTextOps();

/* Fills the caption kind's entries (and the text entries the value kinds share). */
void InstallCaptionKind();
