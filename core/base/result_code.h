// Result codes: every engine operation that can fail reports one. 0 is
// success, 1 to 16 are notices (the operation finished, perhaps degraded,
// and the caller may go on), 17 and above are fatal for the operation in
// hand. Long operations carry one running code that each step merges its own
// result into (MergeError), running each next step only while that code is
// not yet fatal.
#pragma once

#include <cstdint>

using ResultCode = int32_t;

enum ResultCodeValue : ResultCode {
  kResultOk = 0,
  kResultPreviousVersion = 1,     // the document comes from the previous version: opens as a copy
  kResultOtherVariant = 2,        // a "DVLc" document (never final on its own)
  kResultRecordShort = 3,         // stored record shorter than this layout: missing fields keep their defaults
  kResultRecordLong = 4,          // stored record longer, or extra data this version cannot read: skipped
  kResultValueClamped = 5,        // a value written in a narrower form than it had
  kResultFirstDocumentNotice = 6, // 6 to 16: notices of the document reader and writer and web export
  kResultOlderFormat = 7,         // a document of an older format (handheld files): opens as a copy
  kResultHandheldSave = 8,        // every save in the handheld format
  kResultUnknownObjects = 9,      // objects this version does not know were left out: opens as a copy
  kResultObjectsLeftOut = 10,     // objects the target format cannot hold were left out while writing
  kResultSectionsSkipped = 11,    // sections of a document were skipped: opens as a copy
  kResultAccessDenied = 19,       // file locked or not writable
  kResultFileNotFound = 21,
  kResultEndOfData = 22,          // a read or seek went past the data of a stream
  kResultBadHandle = 23,
  kResultDiskFull = 24,
  kResultTooManyFiles = 25,
  kResultFileExists = 26,
  kResultInvalidArgument = 27,    // reported as 29 by open and delete
  kResultOtherFileError = 28,
  kResultInvalidName = 29,        // invalid document name
  kResultMemoryStreamDone = 30,   // a finished memory stream waiting to be taken: a state, not a failure
  kResultFixedStreamFull = 31,
  kResultNotADocument = 33,
  kResultOtherVersion = 34,
  kResultDamaged = 35,            // wrong tag, impossible length, record shorter than its required part
  kResultVersion1Or2 = 37,
  kResultOldScript = 38,
  kResultNoSketches = 40,
  kResultOutOfMemory = 100,
  kResultDataMissing = 101,       // missing value list, an operation a stream cannot do, a picture not written
  kResultNotShown = 104,          // a code for which the message table shows nothing
};

inline constexpr ResultCode kLastNotice = 16;

/* True for codes that end the operation in hand (above 16). */
inline constexpr bool IsFatalError(ResultCode code) { return code > kLastNotice; }

/*
** Merges a step's code into a running code by keeping the larger. Returns
** whether the running code is now fatal, so that callers run each next step
** only while this has not yet returned true.
*/
inline bool MergeError(ResultCode* running, ResultCode code) {
  if (code > *running) *running = code;
  return IsFatalError(*running);
}
