// The transfer context: the one record through which every object kind moves
// its data between three forms (the live object, a memory image in the
// in-memory layout, and the stored record of a file) for saving, loading,
// copying, clipboard transfer and undo. Kind stream functions are written
// once against it; callers choose the operation and the two ends, measure
// first and move second.
//
// Reading never passes the end of a stored record: a stored or image source
// carries its length, a shorter record converts only the bytes present
// (every missing field keeps what the object held, notice 3), a longer one
// is cut (notice 4).
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"
#include "core/base/result_code.h"

enum TransferOperation : int32_t {
  kTransferCopy = 0,     // move the data from source to target
  kTransferMeasure = 1,  // only compute the byte count the target form needs
  kTransferSwap = 2,     // exchange a live field with a memory image
};

enum TransferForm : int32_t {
  kFormLive = 0,    // a live object (or a detached record) in memory
  kFormImage = 1,   // a memory image: the in-memory layout, laid end to end
  kFormStored = 2,  // a stored record: the file layout
};

// How a live end turns a field's offset into its address. Modes 0 and 1 give
// base + offset; 2, 5 and 7 the base itself (a detached record that holds
// only this field); 3, 4 and 6 take the offset as the address.
enum TransferAddressing : int32_t {
  kAddressObject = 0,
  kAddressDetached = 2,
  kAddressAbsolute = 3,
};

// The layout descriptor {mode, version, variant} of the stream being read or
// written; the ends carry copies, and kinds test version and variant.
enum LayoutMode : int32_t {
  kLayoutDocument = 1,
  kLayoutClip = 2,
};
inline constexpr int32_t kLayoutNative = 4;    // native documents and internal copies
inline constexpr int32_t kLayoutHandheld = 1;  // the handheld variant

struct TransferEnd {
  int32_t form = kFormLive;      // TransferForm
  int32_t length = -1;           // stored or image source: the bytes at the cursor;
                                 // image target: its room when not -1; measure: the count computed
  uint8_t* cursor = nullptr;     // forms 1 and 2: the current position
  int32_t addressing = 0;        // form 0: TransferAddressing
  void* base = nullptr;          // form 0: the live object or detached record
  int32_t layoutMode = 0;        // forms 1 and 2: LayoutMode
  int32_t version = kLayoutNative;
  int32_t variant = kLayoutNative;
  // Outputs of a value-block move: the value list made for a live target, and
  // the block's leading word as read, in internal numbers (construction code
  // in the low half, first parent's type in the high half of real blocks).
  HandleList valueList = 0;
  uint32_t leadingWord = 0;
};

struct TransferContext {
  int32_t operation = kTransferCopy;  // TransferOperation
  int32_t advance = 0;                // nonzero: non-live cursors move past each field
  TransferEnd source;
  TransferEnd target;
};

/*
** A field converter: converts one field between the in-memory layout and
** the stored layout. direction 0 converts into the stored form (or between
** images), 1 from the stored form; end is the stored end (or the target), so
** the converter can test version and variant.
*/
using FieldConverter = ResultCode (*)(void* destination, const void* source, int32_t direction,
                                      const TransferEnd* end);

/*
** A value-block converter: moves byteCount bytes of a value list's data;
** direction 1 when the target is not stored.
*/
using ValueBlockConverter = void (*)(void* destination, const void* source, uint32_t byteCount,
                                     int32_t direction);

/* Ends of the common shapes. */
TransferEnd LiveEnd(void* object, int32_t addressing = kAddressObject);
TransferEnd ImageEnd(void* image, int32_t length = -1);
TransferEnd StoredEnd(const void* record, int32_t length, int32_t version = kLayoutNative,
                      int32_t variant = kLayoutNative, int32_t layoutMode = kLayoutDocument);

bool CheckRecordLength(TransferContext* context, ResultCode* running, int32_t minimum, int32_t maximum);

uint8_t* TransferFieldAddress(const TransferEnd* end, uintptr_t offset);

ResultCode TransferField(TransferContext* context, void* scratch, uintptr_t offset, uint32_t size,
                         uint32_t storedSize, FieldConverter converter);

/*
** One block of an object's kind data (offset bytes into it) through the
** context: memorySize bytes in memory, storedSize in a stored record, the
** converter between the two; in measure mode the stored or the memory size
** by the target's form. The kind-data streams of coordinate systems, axes,
** iteration rules, loci and pictures move their blocks with it.
*/
ResultCode TransferKindData(TransferContext* context, uintptr_t offset, uint32_t storedSize, uint32_t memorySize,
                            FieldConverter converter);

ResultCode TransferValueBlock(TransferContext* context, int32_t byteLength, int32_t storedLength,
                              bool isReal, ValueBlockConverter converter);
int32_t ValueBlockLength(const TransferContext* context);

/*
** TransferValueBlock of the whole block the source holds (ValueBlockLength,
** the same length in memory and stored); 35 when the source holds less than
** the leading word.
*/
ResultCode TransferWholeValueBlock(TransferContext* context, bool isReal, ValueBlockConverter converter);
// The whole block as plain bytes, and as doubles with the first parent's type in the leading word.
ResultCode TransferRawValueBlock(TransferContext* context);
ResultCode TransferRealValueBlock(TransferContext* context);

// The byte-count converters of value blocks: plain bytes, and whole items of
// 8 and 16 bytes (a tail shorter than an item is not copied).
void CopyValueBytes(void* destination, const void* source, uint32_t byteCount, int32_t direction);
void CopyEightByteValueItems(void* destination, const void* source, uint32_t byteCount, int32_t direction);
void CopySixteenByteValueItems(void* destination, const void* source, uint32_t byteCount,
                               int32_t direction);

// Largest value list a live object can hold, in bytes.
inline constexpr int32_t kMaxValueBlockBytes = static_cast<int32_t>(kListMaxCapacity) * 4;
