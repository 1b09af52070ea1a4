/*
 * Gives captions their text: creation, value caches, frame, stored record and printing. A
 * CaptionSpec carries a mark-up tree, a style and a position to InitCaptionText, which takes the
 * tree over; the object then owns it until DestroyCaptionText. TransferCaptionText moves the tree
 * and position to and from a record through WriteCaptionRecord and ReadCaptionRecord.
 * InstallCaptionKind enters these functions in the kind table and has to run first, because
 * CaptionTextOf refuses a kind whose record is too small for a CaptionText. While a page is being
 * read or a tool defined, objects get no value cache and are not refreshed.
 */
#include "text/labels/captions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/object_placement.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/text_object_ops.h"
#include "core/model/transfer_context.h"
#include "core/model/type_hierarchy.h"
#include "core/prefs/prefs.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "core/storage/counted_strings.h"
#include "core/storage/record_header.h"
#include "text/charsets/charset_tables.h"
#include "text/drawing/text_drawing.h"
#include "text/labels/label_composer.h"
#include "text/labels/label_records.h"
#include "text/labels/object_text.h"
#include "text/markup/line_stack.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

constexpr int32_t kFixedBytes = 4;   // x, y
constexpr int32_t kTypeValue = 28;
constexpr int32_t kTypeFunction = 54;
constexpr int32_t kTypeAnalytic = 21;
constexpr int32_t kValueCacheItems = 6;
constexpr int32_t kFunctionCacheItems = 1;

// Null until SetMergedTextReset installs a function; ResetValueSlots then clears merged texts' own
// cache like any other.
MergedTextReset g_mergedReset = nullptr;

// Saturates instead of wrapping, so 40000 becomes 32767 and a far-off frame edge keeps its side.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// True while objects come from a stream or go into a tool definition. SetupValueSlots then
// allocates no cache and the refresh tests answer no.
bool StoredConstructionPage() {
  const Sketch* page = CurrentPage();
  return page && (page->creationContext == kCreateReadingStream || page->creationContext == kCreateDefiningTool);
}

/* The text cache size of the object's construction row. */
int32_t CacheSizeOf(const SketchObject* o) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
  // A row without a size (-1) and a missing row both count as no cache, which SetupValueSlots
  // treats as success.
  if (!row || row->textCacheSize == -1) return 0;
  if (row->textCacheSize != kTextCachePerObject) return row->textCacheSize;
  if (o->constructionCode != kCodeIndependent) return 0;  // merged text binds its references itself
  // For independent objects the type decides: 6 slots for a value, 1 for a function, none for the
  // rest.
  if (TypeIsA(o->type, kTypeValue)) return kValueCacheItems;
  if (TypeIsA(o->type, kTypeFunction)) return kFunctionCacheItems;
  return 0;
}

// Image and stored ends hold the same record bytes and are reached through cursor; a live end is
// reached through base.
bool IsRecordEnd(const TransferEnd& end) { return end.form == kFormImage || end.form == kFormStored; }

// A document's reader reads the text part into the kind data of a scratch
// object, which the caption's creation then takes as its creation record.
static_assert(sizeof(CaptionSpec) <= sizeof(CaptionText), "a creation record fits in the kind data");

/* The creation record a live target names: a detached one, or the one in a scratch object's kind data. */
CaptionSpec* LiveSpec(const TransferEnd& end) {
  if (!end.base) return nullptr;
  if (end.addressing == kAddressObject) return KindData<CaptionSpec>(static_cast<SketchObject*>(end.base));
  return static_cast<CaptionSpec*>(end.base);
}

/* Writes the tree as mark-up, or as plain text for variants below 3, into a new engine block. */
char* WriteText(const MarkupNode* root, bool plain, size_t* length) {
  WriteOptions options = {};
  if (plain) options.flags = kWritePlainText;
  *length = root ? WriteMarkup(root, {}, &options) : 0;
  // The extra byte is for the NUL: the span given to WriteMarkup leaves it out. A null root still
  // gives a block, holding an empty string, so a null answer means only that memory was short. The
  // caller frees the block.
  auto* text = static_cast<char*>(EngineAlloc(*length + 1, 0));
  if (!text) return nullptr;
  if (root) WriteMarkup(root, std::span<char>(text, *length), &options);
  text[*length] = '\0';
  return text;
}

// Rounds up to a multiple of 4: 13 gives 16, and 16 stays 16.
int32_t RoundUp4(int32_t n) { return (n + 3) & ~3; }

}  // namespace

// The spec owns the new empty tree until InitCaptionText takes it. When no node can be made, the
// spec is left as it was.
bool NewCaptionSpec(CaptionSpec* spec, const TextStyle& style, int32_t x, int32_t y) {
  MarkupNode* root = NewMarkupNode(kEmptyNode, nullptr, 0);
  if (!root) return false;
  *spec = {root, style, x, y};
  return true;
}

// Besides the kind, the registered record size is checked, so kind data is never addressed beyond
// the end of a record that has no room for a CaptionText. Measurements and calculations share this
// layout with captions.
CaptionText* CaptionTextOf(SketchObject* object) {
  if (!object) return nullptr;
  if (object->kind != kKindCaption && object->kind != kKindMeasurement && object->kind != kKindCalculation) {
    return nullptr;
  }
  const ObjectKind* kind = GetObjectKind(object->kind);
  if (!kind || kind->recordSize < static_cast<int32_t>(kKindDataOffset + sizeof(CaptionText))) return nullptr;
  return KindData<CaptionText>(object);
}

// The argument is a CaptionSpec or null. With a null object the call only disposes of the spec's
// tree. Answers 1 on success and 0 on failure.
int InitCaptionText(SketchObject* object, void* argument) {
  auto* given = static_cast<CaptionSpec*>(argument);
  if (!object) {
    if (given) {
      FreeMarkupNode(given->root);
      given->root = nullptr;
    }
    return 1;
  }
  CaptionText* text = CaptionTextOf(object);
  if (!text) {
    if (given) FreeMarkupNode(given->root);
    return 0;
  }
  CaptionSpec local = {};
  CaptionSpec* spec = given;
  const Sketch* page = CurrentPage();
  // A caption made by applying a tool keeps the spec's text but takes a fresh place and the
  // object's label style, as the spec's position and style belong to the definition.
  const bool applyingTool = page && page->creationContext == kCreateApplyingTool && object->kind == kKindCaption;
  if (!spec || applyingTool) {
    const PointD at = PlaceNewObject(object->kind);
    if (!spec) {
      if (!NewCaptionSpec(&local, object->label.style, 0, 0)) return 0;
      spec = &local;
    } else {
      spec->style = object->label.style;
    }
    spec->x = static_cast<int32_t>(at.x);
    spec->y = static_cast<int32_t>(at.y);
  }
  FreeMarkupNode(object->textTree);
  // The tree changes hands here, and the spec's pointer is cleared so that the spec's owner cannot
  // free it a second time. If a later step fails, the object already owns the tree and
  // DestroyCaptionText frees it.
  object->textTree = spec->root;
  spec->root = nullptr;
  text->style = spec->style;
  // The frame starts as a single point at the top left; FitCaptionFrame then moves only its right
  // and bottom edges.
  object->bounds = {Clamp16(spec->x), Clamp16(spec->y), Clamp16(spec->x), Clamp16(spec->y)};
  if (!SetupValueSlots(object)) return 0;
  FitCaptionFrame(object);
  return 1;
}

void DestroyCaptionText(SketchObject* object) {
  if (CaptionText* text = CaptionTextOf(object)) {
    FreeTextCache(text->cache);
    text->cache = nullptr;
  }
  FreeMarkupNode(object->textTree);
  object->textTree = nullptr;
}

// Frees the old cache first, so it may be called again for the same object. An object that needs
// no cache counts as success; false means no CaptionText or no memory.
bool SetupValueSlots(SketchObject* object) {
  CaptionText* text = CaptionTextOf(object);
  if (!text) return false;
  FreeTextCache(text->cache);
  text->cache = nullptr;
  const int32_t size = CacheSizeOf(object);
  if (size <= 0 || StoredConstructionPage()) return true;
  text->cache = NewTextCache(size);
  return text->cache != nullptr;
}

// Merged texts and value captions go to the installed function; without one they fall through to
// clearing their own cache.
void ResetValueSlots(SketchObject* object) {
  const bool merged = object->constructionCode == kCodeMergedText || object->constructionCode == kCodeValueCaption;
  if (merged && g_mergedReset) {
    g_mergedReset(object);
  } else if (CaptionText* text = CaptionTextOf(object)) {
    ClearTextCache(text->cache);
  }
}

void SetMergedTextReset(MergedTextReset reset) { g_mergedReset = reset; }

// Objects with a given index, stored pages and suspended values refuse in every mode. Otherwise an
// analytic type that is not a function accepts mode 1 alone, other non-values accept every mode,
// and a value accepts mode 0, or another mode when its name style is 0.
int32_t CanRefreshCaptionValues(SketchObject* object, int32_t mode) {
  const CaptionText* text = CaptionTextOf(object);
  if (object->givenIndex != -1 || StoredConstructionPage() || (text && text->valuesSuspended)) return 0;
  if (TypeIsA(object->type, kTypeAnalytic) && !TypeIsA(object->type, kTypeFunction)) return mode == 1 ? 1 : 0;
  if (!TypeIsA(object->type, kTypeValue)) return 1;
  if (mode == 0) return 1;
  const ComposerSources* sources = GetComposerSources();
  return sources && sources->valueNameStyle && sources->valueNameStyle(object) == 0 ? 1 : 0;
}

// Clears the slots before recomputing, so the values are bound anew; RefreshCaptionNumbers
// recomputes with the slots as they are.
void RefreshCaptionValues(SketchObject* object) {
  if (!CaptionValuesRefreshable(object)) return;
  ResetValueSlots(object);
  RecomputeAndRedraw(object);
}

void RefreshCaptionNumbers(SketchObject* object) {
  if (CaptionValuesRefreshable(object)) RecomputeAndRedraw(object);
}

// The part of CanRefreshCaptionValues that holds whatever the type and mode. The const_cast is
// needed because CaptionTextOf takes a mutable object; nothing is written through it.
bool CaptionValuesRefreshable(const SketchObject* object) {
  const CaptionText* text = CaptionTextOf(const_cast<SketchObject*>(object));
  return object->givenIndex == -1 && !StoredConstructionPage() && !(text && text->valuesSuspended);
}

// Keeps the top left corner and sizes the frame from the measured tree. With left 10, a margin of
// 4, width 50 and overhang 2, right becomes 10 + 8 + 50 + 2 = 70. Without a tree or a port the old
// frame stays.
void FitCaptionFrame(SketchObject* object) {
  CaptionText* text = CaptionTextOf(object);
  MarkupNode* root = object->textTree;
  if (!text || !root) return;
  Sketch* page = CurrentPage();
  TextPort* port = AcquireMeasurePort(page, nullptr);
  if (!port) return;
  const TextContext context = {port, text->style, 0, 0};
  MeasureMarkup(root, &context);
  ReleaseMeasurePort(page, port);
  Rect16& b = object->bounds;
  b.right = Clamp16(b.left + 2 * g_displayMetrics.TextMarginX + root->width + root->overhang);
  b.bottom = Clamp16(b.top + 2 * g_displayMetrics.TextMarginY + root->ascent + root->descent);
}

// --- The stored text record ----------------------------------------------------------------

int32_t CaptionRecordSize(const MarkupNode* tree, bool plain) {
  WriteOptions options = {};
  if (plain) options.flags = kWritePlainText;
  // The clipping and the rounding must match WriteCaptionRecord, because TransferCaptionText
  // passes this size as the room available and advances its cursor by it.
  const size_t length = std::min(tree ? WriteMarkup(tree, {}, &options) : 0, kCountedStringMaxLength);
  return RoundUp4(static_cast<int32_t>(kRecordHeaderSize) + kFixedBytes +
                  static_cast<int32_t>(CountedStringSize(length)));
}

// Answers false when the text block cannot be allocated or the record does not fit in size; out is
// untouched in both cases.
bool WriteCaptionRecord(uint8_t* out, int32_t size, const MarkupNode* tree, int32_t x, int32_t y, bool plain) {
  size_t length = 0;
  char* text = WriteText(tree, plain, &length);
  if (!text) return false;
  length = std::min(length, kCountedStringMaxLength);
  const int32_t variable = static_cast<int32_t>(CountedStringSize(length));
  const int32_t total = RoundUp4(static_cast<int32_t>(kRecordHeaderSize) + kFixedBytes + variable);
  if (total > size) {
    EngineFree(text);
    return false;
  }
  // Zeroing the whole record first gives the rounding bytes at its end a fixed value.
  std::memset(out, 0, static_cast<size_t>(total));
  uint8_t* at = out;
  WriteRecordHeader(&at, kCaptionRecordTag, kFixedBytes, static_cast<uint32_t>(total) - kRecordHeaderSize - kFixedBytes);
  StoreLE16(at, static_cast<uint16_t>(x));
  StoreLE16(at + 2, static_cast<uint16_t>(y));
  PackCountedString(std::span<uint8_t>(at + kFixedBytes, static_cast<size_t>(variable)), std::string_view(text, length),
                    length);
  EngineFree(text);
  return true;
}

/*
** A text record is checked before it is read: its header against the
** bytes, a fixed part of the position, a counted text within the variable
** part (35 otherwise); a longer fixed part is notice 4.
*/
ResultCode ReadCaptionRecord(std::span<const uint8_t> bytes, bool plain, CaptionSpec* spec, int32_t* recordBytes) {
  *recordBytes = 0;
  const uint8_t *fixed = nullptr, *variable = nullptr;
  uint32_t fixedLength = 0, variableLength = 0;
  // The size test comes first because the header, including the length at offset 4, may only be
  // read once that many bytes are there.
  if (bytes.size() < kRecordHeaderSize ||
      ReadRecordHeader(bytes, kCaptionRecordTag, &fixed, &fixedLength, &variable, &variableLength) != kResultOk ||
      fixedLength < kFixedBytes || LoadLE32(bytes.data() + 4) > bytes.size()) {
    return kResultDamaged;
  }
  ResultCode running = fixedLength > kFixedBytes ? kResultRecordLong : kResultOk;
  const uint32_t stated = variableLength >= 2 ? LoadLE16(variable) : 0;
  // A counted text takes 2 bytes of count, the text and a NUL, so a stated length of 5 needs at
  // least 8 bytes of variable part.
  if (variableLength < 3 || stated + 3 > variableLength) return kResultDamaged;
  // The padding after the last record may be absent: a total of 30 rounds to 32, but with 30 bytes
  // at hand 30 are reported, so the caller never steps past the end.
  const int32_t total = static_cast<int32_t>(LoadLE32(bytes.data() + 4));
  *recordBytes = std::min(static_cast<int32_t>(bytes.size()), RoundUp4(total));
  // Without a spec the record is checked and sized but its text is not parsed, which is enough for
  // measuring and copying.
  if (!spec) return running;
  std::string_view text(reinterpret_cast<const char*>(variable + 2), stated);
  const Sketch* page = CurrentPage();
  const bool macintosh = page && page->storedCharset == kCharsetMacintosh;
  MarkupNode* root = nullptr;
  if (plain) {
    // A page written on the Macintosh: the plain text's bytes decoded first.
    std::string decoded;
    if (macintosh) {
      // The first call, with a null buffer, gives the decoded length and the second fills the
      // string. The string is declared outside this block because text views it until the tree is
      // built.
      decoded.resize(DecodeMacText(text, nullptr));
      DecodeMacText(text, decoded.data());
      text = decoded;
    }
    root = PlainTextToMarkup(text.data(), text.size(), true);
    if (!root) return kResultOutOfMemory;
  } else {
    ParseOptions options = {};
    options.flags = static_cast<uint16_t>(kParseKeepWrapWidth | (macintosh ? kParseMacintoshText : 0));
    const int32_t r = ParseMarkup(&root, text, &options);
    if (r == kParseOutOfMemory) return kResultOutOfMemory;
    if (r == kParseSyntaxError || !root) return kResultRecordRefused;
  }
  // The old tree is freed only now that the new one exists, so a spec whose text is refused keeps
  // what it had.
  FreeMarkupNode(spec->root);
  spec->root = root;
  // The record holds no base style, so the caption default from the preferences is used.
  spec->style = g_prefs.defaultStyles[kTextCaption];
  // The cast through int16_t brings back the sign: a stored 0xFFF6 is read as -10.
  spec->x = static_cast<int16_t>(LoadLE16(fixed));
  spec->y = static_cast<int16_t>(LoadLE16(fixed + 2));
  return running;
}

/*
** Moves the text part between the object (source), a stored record or an
** image (the same bytes), and a CaptionSpec (target). A text that does not
** parse is never read as plain text instead.
*/
ResultCode TransferCaptionText(TransferContext* c) {
  // A live source is written out as a record; a live target is not served from here and answers
  // kResultDataMissing, except when only measuring.
  if (c->source.form == kFormLive) {
    auto* object = static_cast<SketchObject*>(c->source.base);
    if (!object) return kResultDataMissing;
    // Stored variants below 3 hold plain text, so styles and structure are not written to them. An
    // image always carries mark-up.
    const bool plain = c->target.form == kFormStored && c->target.variant < 3;
    const int32_t total = CaptionRecordSize(object->textTree, plain);
    if (c->operation == kTransferMeasure) {
      c->target.length = IsRecordEnd(c->target) ? total : static_cast<int32_t>(sizeof(CaptionSpec));
      return kResultOk;
    }
    if (!IsRecordEnd(c->target) || !c->target.cursor) return kResultDataMissing;
    if (!WriteCaptionRecord(c->target.cursor, total, object->textTree, object->bounds.left, object->bounds.top,
                            plain)) {
      return kResultOutOfMemory;
    }
    if (c->advance) c->target.cursor += total;
    return kResultOk;
  }
  if (!c->source.cursor || c->source.length < 0) return kResultDamaged;
  const std::span<const uint8_t> bytes(c->source.cursor, static_cast<size_t>(c->source.length));
  int32_t recordBytes = 0;
  const bool toSpec = !IsRecordEnd(c->target) && c->operation != kTransferMeasure;
  const bool plain = c->source.form == kFormStored && c->source.variant <= 2;
  CaptionSpec* spec = toSpec ? LiveSpec(c->target) : nullptr;
  // Checked before reading, since a null spec would make ReadCaptionRecord check the record
  // without delivering its text.
  if (toSpec && !spec) return kResultDataMissing;
  const ResultCode running = ReadCaptionRecord(bytes, plain, spec, &recordBytes);
  // Leaves with both cursors unmoved. A notice such as an overlong fixed part goes on and is
  // answered at the end.
  if (IsFatalError(running) || running == kResultRecordRefused) return running;
  if (c->operation == kTransferMeasure) {
    c->target.length = IsRecordEnd(c->target) ? recordBytes : static_cast<int32_t>(sizeof(CaptionSpec));
    return running;
  }
  if (IsRecordEnd(c->target)) {
    if (!c->target.cursor) return kResultDataMissing;
    // Record to record is a plain copy: the header and counted text have been checked, the mark-up
    // has not been parsed.
    std::memcpy(c->target.cursor, c->source.cursor, static_cast<size_t>(recordBytes));
  }
  if (c->advance) {
    c->source.cursor += recordBytes;
    c->source.length -= recordBytes;
    if (IsRecordEnd(c->target)) c->target.cursor += recordBytes;
  }
  return running;
}

// Cuts trailing blanks and equals signs in place: "m AB = " (7 characters) becomes "m AB" (4). The
// record keeps its length and only the count and the NUL move, so the bytes after the NUL are left
// over. A text of nothing else becomes empty.
bool TrimStoredCaptionText(uint8_t* record, int32_t* length) {
  if (!record || !length || *length < static_cast<int32_t>(kRecordHeaderSize) + kFixedBytes + 3) return false;
  const std::span<const uint8_t> bytes(record, static_cast<size_t>(*length));
  const uint8_t *variable = nullptr;
  uint32_t variableLength = 0, fixedLength = 0;
  const uint8_t* fixed = nullptr;
  if (ReadRecordHeader(bytes, kCaptionRecordTag, &fixed, &fixedLength, &variable, &variableLength) != kResultOk ||
      variableLength < 3) {
    return false;
  }
  // The header reader hands out const pointers, so the writable address is formed from the
  // caller's own pointer by offset.
  uint8_t* counted = record + (variable - record);
  uint32_t n = LoadLE16(counted);
  if (n + 3 > variableLength) return false;
  char* text = reinterpret_cast<char*>(counted + 2);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '=')) --n;  // never below the text's start
  StoreLE16(counted, static_cast<uint16_t>(n));
  text[n] = '\0';
  return true;
}

int32_t CaptionTextRecordSize(const uint8_t* record, int32_t length, ResultCode* code) {
  if (code) *code = kResultOk;
  if (!record || length < static_cast<int32_t>(kRecordHeaderSize)) {
    if (code) *code = kResultDamaged;
    return 0;
  }
  // The length the record states decides, not the bytes it came in.
  const uint32_t stated = LoadLE32(record + 4);
  // A length that is not a multiple of 4 is reported, yet a size is still answered: 30 gives
  // kResultDamaged and 32.
  if (code && stated % 4 != 0) *code = kResultDamaged;
  return RoundUp4(static_cast<int32_t>(stated));
}

void FontFlagsToTextStyle(const CompactFont& font, TextStyle* style) {
  // The font number is saved across FillTextStyle, because this conversion takes only size and
  // flags from the compact font; the caller sets the number.
  const int16_t number = style->font;
  FillTextStyle(style, kStylePlain);
  style->font = number;
  style->size = static_cast<int16_t>(font.size);
  style->nesting = 0;
  // Bits 1, 2 and 4 are bold, italic and underline, so flags of 5 give bold and underline.
  // TextStyleToFontFlags uses the same bits.
  if (font.flags & 1) style->bold = kStyleOn;
  if (font.flags & 2) style->italic = kStyleOn;
  if (font.flags & 4) style->underline = kStyleOn;
}

void TextStyleToFontFlags(const TextStyle& style, CompactFont* font) {
  font->flags = static_cast<uint16_t>((style.bold == kStyleOn ? 1 : 0) | (style.italic == kStyleOn ? 2 : 0) |
                                      (style.underline == kStyleOn ? 4 : 0));
  font->size = static_cast<uint16_t>(style.size);
}

// --- Printing ------------------------------------------------------------------------------

void DrawCaptionForPrint(DrawPort* port, SketchObject* object, const PrintSettings* settings) {
  const ObjectKind* kind = GetObjectKind(object->kind);
  CaptionText* text = CaptionTextOf(object);
  if (!kind || !text || !object->textTree) return;
  const Rect16 saved = object->bounds;
  // The tree still holds screen measurements; marking it dirty makes MeasureMarkup work them out
  // again for the output port.
  MarkSubtreeDirty(object->textTree);
  if (TextPort* out = TextPortOfDrawPort(port)) {
    // Wrapping is off while measuring for output, so lines are not broken anew by the different
    // text widths; the previous setting is put back afterwards.
    const bool wrapping = SetWrappingEnabled(false);
    const TextContext context = {out, text->style, 0, 0};
    MeasureMarkup(object->textTree, &context);
    SetWrappingEnabled(wrapping);
  }
  const double s = g_outputState.outputScale;
  // Shifts by the origin, scales and rounds to the nearest whole number, halves upwards: 10 with
  // origin 5 and scale 2.5 is 37.5, which gives 38.
  auto scale = [&](int32_t v, int16_t origin) { return ScreenCoordinate(std::floor((v + origin) * s + 0.5)); };
  // The kind's draw function takes only the port and the object, so the output frame is lent to
  // the object for the call and the page frame restored after it.
  object->bounds = {scale(saved.left, g_outputState.originX), scale(saved.top, g_outputState.originY),
                    scale(saved.right, g_outputState.originX), scale(saved.bottom, g_outputState.originY)};
  if (kind->draw) kind->draw(port, object);
  object->bounds = saved;
}

// Printing leaves the tree measured for the output port, so it has to be laid out again before the
// screen uses it.
void RemeasureAfterPrint(SketchObject* object) {
  if (object->textTree) MarkSubtreeDirty(object->textTree);
  RelayoutObjectText(object, false);
}

// --- Text operations -----------------------------------------------------------------------

namespace {

TextStyle* TextStyleAddress(SketchObject* object) {
  CaptionText* text = CaptionTextOf(object);
  return text ? &text->style : nullptr;
}

// Writes into an empty span, which yields the length without storing any text.
int32_t WrittenLength(SketchObject* object, int32_t options) {
  WriteOptions o = {};
  o.flags = static_cast<uint16_t>(options);
  return object->textTree ? static_cast<int32_t>(WriteMarkup(object->textTree, {}, &o)) : 0;
}

void SetTextStyle(SketchObject* object, const TextStyle* style) {
  CaptionText* text = CaptionTextOf(object);
  if (!text || !style) return;
  // The style is kept both in the text and in the label, and the two are set together. The frame
  // is not refitted here; the tree is only marked for measuring.
  text->style = *style;
  object->label.style = *style;
  if (object->textTree) MarkSubtreeDirty(object->textTree);
}

constexpr TextObjectOps kCaptionTextOps = {
    .styleAddress = TextStyleAddress,
    .writeText = WrittenLength,
    .setStyle = SetTextStyle,
    .mayRefreshValues = CanRefreshCaptionValues,
    .refreshValues = RefreshCaptionValues,
};

// Both tests accept whatever they are asked, so a caption has no shape finer than the check its
// caller makes beforehand.
int HitByBounds(SketchObject*, PointD) { return 1; }
int InBounds(const Rect16*, SketchObject*) { return 1; }

}  // namespace

const TextObjectOps* CaptionTextOps() { return &kCaptionTextOps; }

void InstallCaptionKind() {
  ObjectKind* kind = MutableObjectKind(kKindCaption);
  // Rounded up to a multiple of 8, so 100 bytes would become 104. CaptionTextOf compares against
  // this size, which makes it a precondition for every function here that reaches the kind data.
  kind->recordSize = static_cast<int32_t>((kKindDataOffset + sizeof(CaptionText) + 7) & ~size_t{7});
  kind->drawScaled = DrawCaptionForPrint;
  kind->refreshTextMetrics = RemeasureAfterPrint;
  kind->hitTest = HitByBounds;
  kind->inRectangle = InBounds;
  kind->initData = InitCaptionText;
  kind->freeData = DestroyCaptionText;
  kind->streamGeometry = StreamFrameRect;
  kind->mapGeometry = MapFrameRect;
  kind->streamKindData = TransferCaptionText;
  kind->textObjectOps = &kCaptionTextOps;
}
