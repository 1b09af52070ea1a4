// Result codes: every engine operation that can fail reports one. 0 is
// success, 1 to 16 are notices (the operation finished, perhaps degraded),
// 17 and above are fatal for the operation in hand.
#pragma once

#include <cstdint>

using ResultCode = int32_t;

enum ResultCodeValue : ResultCode {
  kResultOk = 0,
  kResultPreviousVersion = 1,     // opens as a copy
  kResultRecordShort = 3,         // stored record shorter than this layout
  kResultRecordLong = 4,          // stored record longer, or unknown extra data
  kResultAccessDenied = 19,
  kResultFileNotFound = 21,
  kResultEndOfData = 22,
  kResultBadHandle = 23,
  kResultDiskFull = 24,
  kResultTooManyFiles = 25,
  kResultFileExists = 26,
  kResultInvalidArgument = 27,
  kResultOtherFileError = 28,
  kResultInvalidName = 29,
  kResultMemoryStreamDone = 30,   // a state of a finished memory stream
  kResultFixedStreamFull = 31,
  kResultNotADocument = 33,
  kResultOtherVersion = 34,
  kResultDamaged = 35,
  kResultVersion1Or2 = 37,
  kResultOldScript = 38,
  kResultNoSketches = 40,
  kResultOutOfMemory = 100,
  kResultDataMissing = 101,
  kResultNotShown = 104,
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
