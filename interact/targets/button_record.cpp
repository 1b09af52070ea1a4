// The stored record of an action button (chunk 2310) and construction 66's
// value block. The record is read as untrusted input: every length is
// checked against the bytes there are, and what does not fit is refused.
#include <algorithm>
#include <cstring>
#include <span>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/object_placement.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/storage/counted_strings.h"
#include "core/storage/record_header.h"
#include "interact/targets/action_buttons.h"
#include "kinds/data/kind_access.h"

namespace {

// The fixed part is six little-endian 16-bit words: type at 0, options at 2, second option at 4,
// button id at 6, x at 8 and y at 10. WriteButton and ReadButton must agree on these offsets.
constexpr uint32_t kFixedBytes = 12;
// A live end is measured as the size of the creation struct, however long the record and its URL
// are.
constexpr int32_t kLiveRecordBytes = static_cast<int32_t>(sizeof(ButtonCreationSpec));
constexpr int32_t kOldestLayout = 1;           // the layout in which a page index of 0xFFFF means none
constexpr int32_t kLastOneWordLayout = 3;      // entries are one word per target up to this layout
constexpr uint16_t kNoPageIndex = 0xFFFF;
constexpr ResultCode kResultUnknownType = 9;   // notice: a type this version does not know (the button is inert)
constexpr ResultCode kResultNotInLayout = 10;  // the layout cannot hold the record

// Both of these forms hold packed record bytes reached through the cursor; any other end is
// handled as a live struct.
bool IsRecordEnd(const TransferEnd& end) { return end.form == kFormImage || end.form == kFormStored; }

/* The URL's stored part: a counted string padded with zeros to a multiple of 4 bytes. */
uint32_t UrlBytes(const char* url) {
  // A null URL counts as an empty string. The rounding moves a size of 6 up to 8 and leaves 8 at
  // 8.
  size_t length = url ? std::min(std::strlen(url), kCountedStringMaxLength) : 0;
  return static_cast<uint32_t>((CountedStringSize(length) + 3) & ~size_t{3});
}

// Packs a live button into a record. The total is worked out before the operation is looked at, so
// the measured length and the length written come from the same sum.
ResultCode WriteButton(TransferContext* c) {
  auto* object = static_cast<SketchObject*>(c->source.base);
  ActionButton* b = ButtonData(object);
  if (!b) return kResultDataMissing;
  const bool url = b->type == kButtonLinkUrl;
  const uint32_t variable = url ? UrlBytes(b->url) : 0;
  const int32_t total = static_cast<int32_t>(kRecordHeaderSize + kFixedBytes + variable);
  // Measuring returns here, before the button or the target is touched.
  if (c->operation == kTransferMeasure) {
    c->target.length = IsRecordEnd(c->target) ? total : kLiveRecordBytes;
    return kResultOk;
  }
  if (!IsRecordEnd(c->target) || !c->target.cursor) return kResultDataMissing;
  // The top left corner is copied into the button itself as well as into the record, so a write
  // changes the live object.
  b->storedX = object->bounds.left;
  b->storedY = object->bounds.top;
  uint8_t* at = c->target.cursor;
  // Clearing the whole record first makes the padding behind the URL zero.
  std::memset(at, 0, static_cast<size_t>(total));
  // The call moves at past the header, so the offsets below count from the fixed part, while the
  // target cursor stays at the start of the record.
  WriteRecordHeader(&at, kRecordTagActionButton, kFixedBytes, variable);
  // A page link keeps its page index in the word that holds the options for other types.
  const int32_t options = b->type == kButtonLinkPage ? b->link.pageIndex : b->options;
  StoreLE16(at, static_cast<uint16_t>(b->type));
  StoreLE16(at + 2, static_cast<uint16_t>(options));
  StoreLE16(at + 4, static_cast<uint16_t>(b->secondOption));
  StoreLE16(at + 6, static_cast<uint16_t>(b->buttonId));
  StoreLE16(at + 8, static_cast<uint16_t>(b->storedX));
  StoreLE16(at + 10, static_cast<uint16_t>(b->storedY));
  if (url) {
    // A null URL is still packed as an empty counted string, because ReadButton refuses a link
    // button whose variable part is under two bytes.
    std::string_view text = b->url ? std::string_view(b->url) : std::string_view();
    PackCountedString(std::span<uint8_t>(at + kFixedBytes, variable), text, text.size());
  }
  if (c->advance) c->target.cursor += total;
  return kResultOk;
}

// Checks the record in full before the target is used, then measures it, copies it as bytes or
// builds a live creation spec from it.
ResultCode ReadButton(TransferContext* c) {
  // A negative length must stop here, since the cast to size_t below would turn it into a huge
  // span.
  if (!c->source.cursor || c->source.length < 0) return kResultDamaged;
  const std::span<const uint8_t> bytes(c->source.cursor, static_cast<size_t>(c->source.length));
  const uint8_t *fixed = nullptr, *variable = nullptr;
  uint32_t fixedLength = 0, variableLength = 0;
  if (bytes.size() < kRecordHeaderSize ||
      ReadRecordHeader(bytes, kRecordTagActionButton, &fixed, &fixedLength, &variable, &variableLength) != kResultOk) {
    return kResultDamaged;
  }
  if (fixedLength < kFixedBytes) return kResultDamaged;
  // A longer fixed part is accepted with a notice, and just its first 12 bytes are interpreted; a
  // shorter one was refused above.
  ResultCode running = fixedLength > kFixedBytes ? kResultRecordLong : kResultOk;
  const uint16_t type = LoadLE16(fixed);
  uint16_t options = LoadLE16(fixed + 2);
  // An unknown type is merged into the running result and reading goes on, so the record is still
  // copied or loaded.
  if (type >= kButtonTypeCount) MergeError(&running, kResultUnknownType);
  // In later layouts 0xFFFF is kept and becomes -1 in the live spec. The change to 0 does not
  // reach a byte-for-byte copy.
  if (type == kButtonLinkPage && options == kNoPageIndex && c->source.version <= kOldestLayout) options = 0;
  uint32_t urlLength = 0;
  if (type == kButtonLinkUrl) {
    // The two length bytes must be there before they are loaded.
    if (variableLength < 2) return kResultDamaged;
    urlLength = LoadLE16(variable);
    // A length of 5 needs 8 bytes: 2 for the length, 5 for the text and 1 for the NUL. The length
    // comes from 16 bits, so adding 3 cannot overflow.
    if (urlLength + 3 > variableLength) return kResultDamaged;  // the text and its NUL must lie in the record
  }
  // Uses the lengths the record states, so advancing also steps over fixed bytes that are not
  // interpreted here.
  const int32_t total = static_cast<int32_t>(kRecordHeaderSize + fixedLength + variableLength);
  if (c->operation == kTransferMeasure) {
    c->target.length = IsRecordEnd(c->target) ? total : kLiveRecordBytes;
    return running;
  }
  if (IsRecordEnd(c->target)) {
    if (!c->target.cursor) return kResultDataMissing;
    // Record to record is a plain copy, which keeps extra fixed bytes and unknown types unchanged.
    std::memcpy(c->target.cursor, c->source.cursor, static_cast<size_t>(total));
  } else {
    auto* spec = LiveCreationRecord<ButtonCreationSpec>(c->target);
    if (!spec) return kResultDataMissing;
    char* url = nullptr;
    if (type == kButtonLinkUrl) {
      // The new URL is allocated before the spec is altered, so running out of memory leaves the
      // old contents whole.
      url = static_cast<char*>(EngineAlloc(urlLength + 1, 0));
      if (!url) return kResultOutOfMemory;
      std::memcpy(url, variable + 2, urlLength);
      url[urlLength] = '\0';
    }
    // The old URL is released before the reset below would lose its pointer, so spec->url must
    // hold a valid value on entry. The spec then owns the new string.
    EngineFree(spec->url);
    *spec = ButtonCreationSpec{};
    spec->type = type;
    // The stored words are unsigned; the cast brings back the sign, so 0xFFFF reads as -1.
    spec->options = static_cast<int16_t>(options);
    spec->secondOption = static_cast<int16_t>(LoadLE16(fixed + 4));
    spec->buttonId = LoadLE16(fixed + 6);
    spec->x = static_cast<int16_t>(LoadLE16(fixed + 8));
    spec->y = static_cast<int16_t>(LoadLE16(fixed + 10));
    spec->hasPosition = 1;
    spec->url = url;
    if (type == kButtonLinkPage) spec->link = {options, options};  // ids come from the indexes when the page is read
  }
  if (c->advance) {
    c->source.cursor += total;
    c->source.length -= total;
    if (IsRecordEnd(c->target)) c->target.cursor += total;
  }
  return running;
}

// The button whose entries the older form's converter writes (one write at a time).
const SketchObject* g_oneWordSource = nullptr;

/* Each target's entry as one word: its flags' bits 28-31 and the index of its nearest named speed. */
void ToOneWordEntries(void* destination, const void*, uint32_t byteCount, int32_t) {
  // The source comes from the global, as the callback's own source argument is ignored;
  // StreamButtonValueBlock must have set it.
  const SketchObject* button = g_oneWordSource;
  const uint32_t words = ListCount(button->values);
  const auto* entries = reinterpret_cast<const AnimationEntry*>(ListItems(button->values));
  auto* out = static_cast<uint8_t*>(destination);
  for (uint32_t i = 0; i < byteCount / 4; ++i) {
    AnimationEntry e;
    InitAnimationEntry(&e);
    // An entry is taken only if all its words are in the list. With values for two entries and
    // three targets, the third is written from the defaults.
    if (kAnimationEntryWords * (i + 1) <= words) e = entries[i];
    StoreLE32(out + 4 * i, OneWordEntry(e));
  }
}

}  // namespace

// The form of the source alone picks the direction: live means writing a record, anything else
// means reading one.
ResultCode StreamButton(TransferContext* context) {
  if (context->operation == kTransferSwap) return kResultDataMissing;
  return context->source.form == kFormLive ? WriteButton(context) : ReadButton(context);
}

// Passes the value block through raw, except when a live animation button goes to a stored layout
// of one word per target; its entries are then converted.
ResultCode StreamButtonValueBlock(TransferContext* context) {
  const TransferEnd& source = context->source;
  const TransferEnd& target = context->target;
  auto* object = source.form == kFormLive ? static_cast<SketchObject*>(source.base) : nullptr;
  if (!object || target.form != kFormStored || target.version > kLastOneWordLayout ||
      ButtonType(object) != kButtonAnimate) {
    return TransferRawValueBlock(context);
  }
  const uint32_t targets = ListCount(object->parents);
  for (uint32_t i = 0; i < targets; ++i) {
    SketchObject* p = ParentAt(object, static_cast<uint16_t>(i));
    // Checked for every parent before the transfer starts, so a refusal here writes nothing.
    if (!p || p->kind != kKindPoint) return kResultNotInLayout;
  }
  // Set only around the transfer, because the converter has no other way to reach the button;
  // nested or parallel conversions would overwrite it.
  g_oneWordSource = object;
  // One 4-byte word for each parent, so three targets give 12 bytes whatever the length of the
  // live list.
  const int32_t bytes = static_cast<int32_t>(4 * targets);
  ResultCode r = TransferValueBlock(context, static_cast<int32_t>(4 * ListCount(object->values)), bytes, false,
                                    ToOneWordEntries);
  g_oneWordSource = nullptr;
  // The live and stored sizes normally differ in this conversion, so a long or short notice is
  // expected and counts as success; other results pass through.
  return r == kResultRecordLong || r == kResultRecordShort ? kResultOk : r;
}

// Connects the button functions to the tables for the kind and its construction. Kind data goes
// through StreamButton and the value block through StreamButtonValueBlock, so the two are streamed
// separately.
void InstallButtonKind() {
  ObjectKind* kind = MutableObjectKind(kKindActionButton);
  kind->recordSize = KindRecordSize<ActionButton>();
  static_assert(sizeof(ButtonCreationSpec) <= sizeof(ActionButton), "a read record fits the kind data");
  kind->refreshTextMetrics = LayoutButtonFace;
  kind->hitTest = [](SketchObject* o, PointD p) -> int { return HitButtonFace(o, p) ? 1 : 0; };
  kind->inRectangle = [](const Rect16*, SketchObject*) -> int { return 1; };
  kind->initData = InitButtonData;
  kind->freeData = FreeButtonData;
  kind->streamGeometry = StreamFrameRect;
  kind->mapGeometry = MapFrameRect;
  kind->streamKindData = StreamButton;
  MutableConstructionOps(kCodeActionButton)->data = StreamButtonValueBlock;
  RegisterParentRole(kCodeActionButton, ButtonParentRole);
}
