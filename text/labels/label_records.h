// The stored forms of labels and label sequences, moved through the
// transfer context between the live form, a memory image and the stored
// record. Records read from files are untrusted: every length is checked
// against the record before anything is copied.
//
//   label (chunk 2005)       u16 origin, u16 shown, u16 flags, u16 offset x, u16 offset y, u16 0,
//                            u16 0, f64 anchor parameter, the text as a counted string
//   sequence (2400 + kind,   u16 next letter index, u16 round, u16 0
//             and 2399)
//   sequences (1200)         13 of those: stored kinds 0-12, entry 11 holding sequence 18
//
// The memory image of a label is its stored record. The live end of a label
// is an object (its label fields) or a detached LabelBlock; of a sequence a
// LabelSequence; of the 1200 record the page's 19 sequences.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"

struct TransferContext;

// A stored record the reader refuses (an unknown value, a text that does not
// parse): the object it belongs to is not made, and the document opens with
// the notice.
inline constexpr ResultCode kResultRecordRefused = 9;

inline constexpr int32_t kStoredLabelFixedBytes = 22;
inline constexpr int32_t kStoredSequenceBytes = 6;
inline constexpr int32_t kStoredSequencesBytes = 78;

/*
** The label's record transfer. Reading refuses a record shorter than its
** fixed part or than the counted text it states (35) and an origin above 8
** (9); a heap text that cannot be made is 100.
*/
ResultCode TransferLabelText(TransferContext* context);

/* One stored sequence: shorter than 6 bytes is refused (35), longer read with notice 4; the counter becomes 1. */
ResultCode TransferLabelSequence(TransferContext* context);

/*
** All sequences in the 78-byte record: shorter is refused (35), longer read
** with notice 4; when any entry holds a letter index above 512 or a round
** above 32768 the record is ignored and the sequences keep their values.
*/
ResultCode TransferLabelSequences(TransferContext* context);
