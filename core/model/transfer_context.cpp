#include "core/model/transfer_context.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/packed_reals.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/storage/record_header.h"

namespace {

constexpr uint32_t kLeadingWordSize = 4;
constexpr size_t kLocalFieldBytes = 256;

/* The bytes a stored or image source holds at its cursor (0 when none is known). */
uint32_t Available(const TransferEnd& end) { return end.length > 0 ? static_cast<uint32_t>(end.length) : 0; }

/*
** Moves a non-live end's cursor past a field; a source with a length also
** uses it up, and so does an image target that was given its room.
*/
void AdvanceEnd(TransferEnd* end, uint32_t size, uint32_t storedSize, bool isSource) {
  if (end->form == kFormLive) return;
  uint32_t step = end->form == kFormStored ? storedSize : size;
  if ((isSource || end->form == kFormImage) && end->length >= 0) {
    step = std::min(step, Available(*end));
    end->length -= static_cast<int32_t>(step);
  }
  end->cursor += step;
}

/*
** Converts a field with the converter, or copies it when there is none: the
** smaller of the two sizes is copied and a larger stored destination is
** zero-filled behind it.
*/
ResultCode Convert(FieldConverter converter, void* destination, const void* source, int32_t direction,
                   const TransferEnd* end, uint32_t destinationSize, uint32_t sourceSize) {
  if (converter) return converter(destination, source, direction, end);
  uint32_t n = std::min(destinationSize, sourceSize);
  std::memcpy(destination, source, n);
  if (direction == 0 && destinationSize > n) {
    std::memset(static_cast<uint8_t*>(destination) + n, 0, destinationSize - n);
  }
  return kResultOk;
}

/*
** Converts a field out of a stored record into destination (a live field of
** size bytes, or an image). A record at least storedSize long is converted as
** it stands. A shorter one is never read past its end: its bytes are laid
** over the stored image of what the destination holds now (a live field) or
** over zeros (an image), and that full-size image is converted, so every
** field the record lacks keeps its value. Returns the converter's code.
*/
ResultCode ConvertFromStored(TransferEnd* source, uint8_t* destination, bool destinationIsLive,
                             uint32_t size, uint32_t storedSize, FieldConverter converter) {
  uint32_t available = Available(*source);
  if (available >= storedSize) {
    return Convert(converter, destination, source->cursor, 1, source, size, storedSize);
  }
  if (!converter) {
    if (available > 0) std::memcpy(destination, source->cursor, std::min(available, size));
    return kResultOk;
  }
  uint8_t local[kLocalFieldBytes];
  uint8_t* image = storedSize <= sizeof local ? local : static_cast<uint8_t*>(EngineAlloc(storedSize, 0));
  if (!image) return kResultOutOfMemory;
  ResultCode result = kResultOk;
  if (destinationIsLive) {
    result = converter(image, destination, 0, source);
  } else {
    std::memset(image, 0, storedSize);
  }
  if (!IsFatalError(result)) {
    if (available > 0) std::memcpy(image, source->cursor, available);
    MergeError(&result, converter(destination, image, 1, source));
  }
  if (image != local) EngineFree(image);
  return result;
}

/* The type of the object's first parent, or 0 when it has none. */
int32_t FirstParentType(const SketchObject* object) {
  const SketchObject* parent = ObjectAt(object->parents, 0);
  return parent && !IsNotLinked(parent) ? parent->type : 0;
}

uint32_t PackLeadingWord(int32_t code, int32_t type) {
  return (static_cast<uint32_t>(code) & 0xFFFF) | (static_cast<uint32_t>(type) & 0xFFFF) << 16;
}

int32_t StoredTypeOf(int32_t type) {
  const TypeRow* row = GetTypeRow(type);
  return row ? row->stored : type;
}

/*
** Works out the leading word of a value block in internal numbers: from a
** live source the object's construction code and, for real blocks, its first
** parent's type; from an image or stored source the word at the cursor (a
** handheld stored word keeps code and type in bytes 0 and 2), mapped back from
** stored numbers when the source is stored.
*/
void ReadLeadingWord(const TransferEnd& source, bool isReal, int32_t* code, int32_t* type) {
  if (source.form == kFormLive) {
    const auto* object = static_cast<const SketchObject*>(source.base);
    *code = object->constructionCode;
    *type = isReal ? FirstParentType(object) : 0;
    return;
  }
  const uint8_t* p = source.cursor;
  if (source.form == kFormStored && source.version == kLayoutHandheld) {
    *code = static_cast<int8_t>(p[0]);
    *type = static_cast<int8_t>(p[2]);
  } else {
    *code = LoadLE16(p);
    *type = LoadLE16(p + 2);
  }
  if (source.form == kFormStored) {
    *code = ConstructionCodeFromStored(*code);
    if (isReal) *type = TypeFromStored(*type);
  }
}

/*
** Writes the leading word at an image or stored target's cursor: internal
** numbers into an image; stored numbers into a stored record, packed as the
** four bytes {code, data length up to 255, type, 0} in the handheld layout.
*/
void WriteLeadingWord(const TransferEnd& target, bool isReal, int32_t code, int32_t type, int32_t byteLength) {
  uint8_t* p = target.cursor;
  if (target.form != kFormStored) {
    StoreLE32(p, PackLeadingWord(code, type));
    return;
  }
  int32_t storedCode = StoredConstructionCode(code);
  int32_t storedType = isReal ? StoredTypeOf(type) : type;
  if (target.version == kLayoutHandheld) {
    p[0] = static_cast<uint8_t>(storedCode);
    p[1] = static_cast<uint8_t>(std::min(byteLength, 255));
    p[2] = static_cast<uint8_t>(storedType);
    p[3] = 0;
  } else {
    StoreLE32(p, PackLeadingWord(storedCode, storedType));
  }
}

}  // namespace

TransferEnd LiveEnd(void* object, int32_t addressing) {
  TransferEnd end;
  end.form = kFormLive;
  end.base = object;
  end.addressing = addressing;
  return end;
}

TransferEnd ImageEnd(void* image, int32_t length) {
  TransferEnd end;
  end.form = kFormImage;
  end.cursor = static_cast<uint8_t*>(image);
  end.length = length;
  return end;
}

/*
** A stored end over a record of length bytes. The cursor is not const
** because the same end serves as a target; a source is only ever read.
*/
TransferEnd StoredEnd(const void* record, int32_t length, int32_t version, int32_t variant,
                      int32_t layoutMode) {
  TransferEnd end;
  end.form = kFormStored;
  end.cursor = static_cast<uint8_t*>(const_cast<void*>(record));
  end.length = length;
  end.version = version;
  end.variant = variant;
  end.layoutMode = layoutMode;
  return end;
}

/*
** The length check every kind stream function starts with; it acts only
** when the source is a stored record. A record shorter than minimum merges
** 35 and returns true (the caller stops); a nonzero maximum below the
** record's length merges 4 and returns false; otherwise false.
*/
bool CheckRecordLength(TransferContext* context, ResultCode* running, int32_t minimum, int32_t maximum) {
  const TransferEnd& source = context->source;
  if (source.form != kFormStored) return false;
  if (source.length < minimum) {
    MergeError(running, kResultDamaged);
    return true;
  }
  if (maximum != 0 && maximum < source.length) MergeError(running, kResultRecordLong);
  return false;
}

/*
** The address of a field of a live end under its addressing mode: base +
** offset (modes 0, 1), the base itself (2, 5, 7) or the offset taken as the
** address (3, 4, 6). Null for an unknown mode.
*/
uint8_t* TransferFieldAddress(const TransferEnd* end, uintptr_t offset) {
  auto* base = static_cast<uint8_t*>(end->base);
  switch (end->addressing) {
    case 0:
    case 1:
      return base ? base + offset : nullptr;
    case 2:
    case 5:
    case 7:
      return base;
    case 3:
    case 4:
    case 6:
      return reinterpret_cast<uint8_t*>(offset);
    default:
      return nullptr;
  }
}

/*
** Moves one field: size bytes at offset in a live object, storedSize bytes
** in the stored form.
**
** Measure sets (not adds to) the target's length: storedSize for a stored
** target, else size. Swap exchanges the live target field with size bytes
** at the image source's cursor (through scratch, at least size bytes, when
** given). Transfer copies between live fields and images and converts when
** a stored end takes part (converter null: a plain copy); a stored source is
** compared with storedSize and merges 4 when longer, 3 when shorter, and is
** never read past its length (see ConvertFromStored). With advance set, each
** end that is not live moves past the field (a source by no more than it
** holds). An image target given a length (its room) takes no field larger
** than the room left. Returns 0, a notice, or 35 (an image shorter than the
** field), 100, 101 (a missing cursor or field, or a swap between other
** forms).
*/
ResultCode TransferField(TransferContext* context, void* scratch, uintptr_t offset, uint32_t size,
                         uint32_t storedSize, FieldConverter converter) {
  TransferEnd& source = context->source;
  TransferEnd& target = context->target;
  if (size > INT32_MAX || storedSize > INT32_MAX) return kResultDamaged;
  if (context->operation == kTransferMeasure) {
    target.length = static_cast<int32_t>(target.form == kFormStored ? storedSize : size);
    return kResultOk;
  }
  if (source.form == kFormImage && source.length >= 0 && Available(source) < size) return kResultDamaged;
  // An image target with a length has that much room: a field that does not fit is refused.
  if (context->operation == kTransferCopy && target.form == kFormImage && target.length >= 0 &&
      Available(target) < size) {
    return kResultDamaged;
  }

  ResultCode result = kResultOk;
  if (context->operation == kTransferSwap) {
    if (target.form != kFormLive || source.form != kFormImage) return kResultDataMissing;
    uint8_t* field = TransferFieldAddress(&target, offset);
    if (!field || !source.cursor) return kResultDataMissing;
    if (scratch) {
      std::memcpy(scratch, field, size);
      std::memcpy(field, source.cursor, size);
      std::memcpy(source.cursor, scratch, size);
    } else {
      std::swap_ranges(field, field + size, source.cursor);
    }
  } else if (context->operation == kTransferCopy) {
    uint8_t* field = nullptr;
    if (source.form == kFormLive || target.form == kFormLive) {
      field = TransferFieldAddress(source.form == kFormLive ? &source : &target, offset);
      if (!field) return kResultDataMissing;
    }
    bool sourceNeedsBytes = source.form == kFormImage || (source.form == kFormStored && Available(source) > 0);
    if ((sourceNeedsBytes && !source.cursor) || (target.form != kFormLive && !target.cursor)) {
      return kResultDataMissing;
    }
    switch (source.form) {
      case kFormLive:
        if (target.form == kFormStored) {
          result = Convert(converter, target.cursor, field, 0, &target, storedSize, size);
        } else if (target.form == kFormImage) {
          std::memcpy(target.cursor, field, size);
        } else {
          uint8_t* to = TransferFieldAddress(&target, offset);
          if (!to) return kResultDataMissing;
          std::memmove(to, field, size);
        }
        break;
      case kFormImage:
        if (target.form == kFormLive) {
          std::memcpy(field, source.cursor, size);
        } else {
          uint32_t targetSize = target.form == kFormStored ? storedSize : size;
          result = Convert(converter, target.cursor, source.cursor, 0, &target, targetSize, size);
        }
        break;
      case kFormStored: {
        uint8_t* destination = target.form == kFormLive ? field : target.cursor;
        result = ConvertFromStored(&source, destination, target.form == kFormLive, size, storedSize,
                                   converter);
        uint32_t available = Available(source);
        if (available > storedSize) MergeError(&result, kResultRecordLong);
        if (available < storedSize) MergeError(&result, kResultRecordShort);
        break;
      }
      default:
        return kResultDataMissing;
    }
  } else {
    return kResultDataMissing;
  }
  if (context->advance && !IsFatalError(result)) {
    AdvanceEnd(&source, size, storedSize, true);
    AdvanceEnd(&target, size, storedSize, false);
  }
  return result;
}

/*
** The byte length of the value list that a value-block move would carry: 4
** times the list's count for a live source; the source's length less the
** leading word for an image or stored source, or -1 when the source holds
** less than the leading word.
*/
int32_t ValueBlockLength(const TransferContext* context) {
  const TransferEnd& source = context->source;
  if (source.form == kFormLive) {
    const auto* object = static_cast<const SketchObject*>(source.base);
    return object ? static_cast<int32_t>(4 * ListCount(object->values)) : 0;
  }
  return source.length < static_cast<int32_t>(kLeadingWordSize)
             ? -1
             : source.length - static_cast<int32_t>(kLeadingWordSize);
}

/*
** Moves an object's value list with its leading word (the construction code,
** and for real blocks the first parent's type). byteLength is the data's
** size in memory, storedLength in the stored form.
**
** Measure sets the target's length: byteLength (live), byteLength + 4
** (image) or storedLength + 4 (stored). Otherwise the leading word is worked
** out (ReadLeadingWord) and handed back in the target's leadingWord; into a
** live target a new value list of ceil(byteLength / 4) zeroed items is made
** and handed back in the target's valueList; into an image or stored target
** the word is written at the cursor and the data after it. Neither cursor
** moves. The data passes through the converter when exactly one end is
** stored, else it is copied. Data longer than the target holds is cut
** (notice 4); shorter data leaves the rest zero (notice 3).
**
** Returns 0, 3 or 4; 35 for a negative length, a source shorter than the
** leading word or a block too long for a value list; 100 when the list
** cannot be made; 101 for a missing list, pool or cursor, or a swap.
*/
ResultCode TransferValueBlock(TransferContext* context, int32_t byteLength, int32_t storedLength,
                              bool isReal, ValueBlockConverter converter) {
  TransferEnd& source = context->source;
  TransferEnd& target = context->target;
  if (byteLength < 0 || storedLength < 0) return kResultDamaged;
  if (context->operation == kTransferMeasure) {
    switch (target.form) {
      case kFormLive: target.length = byteLength; break;
      case kFormImage: target.length = byteLength + static_cast<int32_t>(kLeadingWordSize); break;
      default: target.length = storedLength + static_cast<int32_t>(kLeadingWordSize); break;
    }
    return kResultOk;
  }
  if (context->operation != kTransferCopy) return kResultDataMissing;

  // The source: its data and byte count.
  const SketchObject* sourceObject = nullptr;
  uint32_t sourceBytes = 0;
  if (source.form == kFormLive) {
    sourceObject = static_cast<const SketchObject*>(source.base);
    if (!sourceObject || sourceObject->values == 0 || !CurrentListPool()) return kResultDataMissing;
    sourceBytes = 4 * ListCount(sourceObject->values);
  } else {
    if (!source.cursor) return kResultDataMissing;
    if (source.length < static_cast<int32_t>(kLeadingWordSize)) return kResultDamaged;
    sourceBytes = static_cast<uint32_t>(source.length) - kLeadingWordSize;
  }
  int32_t code = 0, type = 0;
  ReadLeadingWord(source, isReal, &code, &type);
  target.leadingWord = PackLeadingWord(code, type);

  // The target: room for its data.
  uint8_t* data = nullptr;
  uint32_t targetBytes = 0;
  if (target.form == kFormLive) {
    if (byteLength > kMaxValueBlockBytes) return kResultDamaged;
    if (!CurrentListPool()) return kResultDataMissing;
    uint32_t items = (static_cast<uint32_t>(byteLength) + 3) / 4;
    HandleList list = 0;
    if (!ListAlloc(items, items, &list)) return kResultOutOfMemory;
    target.valueList = list;
    data = reinterpret_cast<uint8_t*>(ListItems(list));  // after the allocation: the pool may move
    targetBytes = static_cast<uint32_t>(byteLength);
    std::memset(data, 0, 4 * items);
  } else {
    if (!target.cursor) return kResultDataMissing;
    WriteLeadingWord(target, isReal, code, type, byteLength);
    data = target.cursor + kLeadingWordSize;
    targetBytes = static_cast<uint32_t>(target.form == kFormStored ? storedLength : byteLength);
  }
  const uint8_t* from = sourceObject ? reinterpret_cast<const uint8_t*>(ListItems(sourceObject->values))
                                     : source.cursor + kLeadingWordSize;

  uint32_t moved = std::min(sourceBytes, targetBytes);
  if (target.form != kFormLive) std::memset(data, 0, targetBytes);
  bool oneStored = (source.form == kFormStored) != (target.form == kFormStored);
  if (oneStored && converter) {
    converter(data, from, moved, target.form == kFormStored ? 0 : 1);
  } else {
    std::memmove(data, from, moved);
  }
  if (sourceBytes > targetBytes) return kResultRecordLong;
  if (sourceBytes < targetBytes) return kResultRecordShort;
  return kResultOk;
}

ResultCode TransferWholeValueBlock(TransferContext* context, bool isReal, ValueBlockConverter converter) {
  int32_t n = ValueBlockLength(context);
  if (n < 0) return kResultDamaged;
  return TransferValueBlock(context, n, n, isReal, converter);
}

ResultCode TransferRawValueBlock(TransferContext* context) {
  return TransferWholeValueBlock(context, false, CopyValueBytes);
}

ResultCode TransferRealValueBlock(TransferContext* context) {
  return TransferWholeValueBlock(context, true, CopyEightByteValueItems);
}

void CopyValueBytes(void* destination, const void* source, uint32_t byteCount, int32_t) {
  std::memmove(destination, source, byteCount);
}

/* CopyEightByteItems over a byte count (a value list holds at most 32767 such items). */
void CopyEightByteValueItems(void* destination, const void* source, uint32_t byteCount, int32_t) {
  CopyEightByteItems(destination, source, static_cast<uint16_t>(std::min<uint32_t>(byteCount / 8, 0xFFFF)));
}

void CopySixteenByteValueItems(void* destination, const void* source, uint32_t byteCount, int32_t) {
  std::memmove(destination, source, byteCount / 16 * 16);
}

ResultCode TransferKindData(TransferContext* context, uintptr_t offset, uint32_t storedSize, uint32_t memorySize,
                            FieldConverter converter) {
  return TransferField(context, nullptr, kKindDataOffset + offset, memorySize, storedSize, converter);
}
