// The stored forms of labels in page streams: an object's label record
// (chunk 2005), one label sequence (chunks 2400 + kind and 2399) and the
// handheld layout's record of all sequences (chunk 1200). Each is a
// transfer-context callback between a live end and a stored record, measured
// first and moved second; the document code calls them through the core's
// layer hooks.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"

struct TransferContext;

inline constexpr int32_t kLabelRecordFixedBytes = 22;  // before the counted text
inline constexpr int32_t kLabelSequenceBytes = 6;
inline constexpr int32_t kHandheldSequenceEntries = 13;  // stored kinds 0-12; entry 11 holds the fillers
inline constexpr int32_t kHandheldSequencesBytes = kHandheldSequenceEntries * kLabelSequenceBytes;

/*
** The label record of an object, between a live object (the end's base, or a
** record laid out as one) and a stored record: u16 origin, shown, flags (the
** low 16 bits), offset x, offset y, two zero words, the anchor parameter as
** an f64 and the text as a counted string (22 bytes and the string).
** Reading refuses (35) a record shorter than 22 bytes or too short for the
** text and its NUL, and (9) an origin above 8, changing nothing; the text is
** stored as the label's (100 when it cannot be); an anchor that is not a
** finite number reads as unset; bytes after the string give notice 4.
** Other forms give 101.
*/
ResultCode TransferLabelText(TransferContext* context);

/*
** One label sequence, between the LabelSequence the live end's base names
** and the stored {u16 next letter index, u16 round, u16 0}: a shorter
** record is refused (35), a longer one read with notice 4; the counter is
** not stored and is 1 after reading.
*/
ResultCode TransferLabelSequence(TransferContext* context);

/*
** The 19 label sequences of a page (the live end's base names the array)
** and the handheld record of 13 stored sequences, those of stored kinds 0
** to 12 except that entry 11 holds the fillers (sequence 18). A record
** shorter than 78 bytes is refused (35), a longer one read with notice 4;
** when an entry holds a letter index above 512 or a round above 32768 the
** whole record is ignored and the sequences keep their values.
*/
ResultCode TransferLabelSequences(TransferContext* context);
