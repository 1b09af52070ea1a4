// The numbers of the native document file: its chunk ids, the stored layout
// descriptor that says how the records of a page stream are laid out, and
// the writer platform that travels with every page stream.
#pragma once

#include <cstdint>

// Chunk ids of documents and page streams.
enum DocumentChunk : uint32_t {
  kChunkDocumentHeader = 900,
  kChunkDocumentEnd = 901,
  kChunkSectionHeader = 902,
  kChunkSectionEnd = 903,
  kChunkPageHeader = 1000,   // document mode
  kChunkPageEnd = 1001,
  kChunkClipHeader = 1002,   // clip mode
  kChunkClipEnd = 1003,
  kChunkMenuBlock = 1004,
  kChunkMenuBlockEnd = 1005,
  kChunkPageName = 1100,
  kChunkPageNameOld = 1101,  // skipped
  kChunkHandheldSequences = 1200,
  kChunkFont = 1201,
  kChunkStyle = 1203,
  kChunkToolGivens = 1204,
  kChunkObjectHeader = 2000,
  kChunkParents = 2002,
  kChunkValueBlock = 2003,
  kChunkLabel = 2005,
  kChunkCompactStyle = 2006,
  kChunkObjectEnd = 2007,
  kChunkStyleIndex = 2008,
  kChunkGeometryOld = 2199,  // read as a geometry chunk
  kChunkGeometry = 2200,     // + stored kind
  kChunkKindData = 2300,     // + stored kind
  kChunkFillerSequence = 2399,
  kChunkLabelSequence = 2400,  // + stored kind; to 2499
  kChunkLabelSequenceLast = 2499,
  kChunkPictureFirst = 8000,
  kChunkPictureLast = 8002,
  kChunkReservedLast = 8999,
  kChunkSelection = 9000,
  kChunkPageId = 9001,
  kChunkPageColour = 9003,
  kChunkBuildTag = 9004,
  kChunkMarkedSystem = 9005,
  kChunkNotSelectable = 9006,
  kChunkToolComment = 9007,
  kChunkResolution = 9008,
};

// The stored layout of a stream's records: {mode, version, variant}. The
// writer uses {document or clip, 4, 4}, and {document, 1, 1} for the
// handheld variant; the reader uses what the file's headers say.
enum StreamMode : int32_t {
  kStreamDocument = 1,  // a page of a document: 1000 ... 1001
  kStreamClip = 2,      // a tool or a copied construction: 1002 ... 1003
};
inline constexpr int32_t kNativeLayoutVersion = 4;
inline constexpr int32_t kHandheldLayoutVersion = 1;

struct LayoutDescriptor {
  int32_t mode;     // StreamMode
  int32_t version;  // layout version; 1 is the handheld layout
  int32_t variant;  // the file's format version
};

inline constexpr LayoutDescriptor NativeLayout(int32_t mode) {
  return {mode, kNativeLayoutVersion, kNativeLayoutVersion};
}
inline constexpr LayoutDescriptor kHandheldLayout = {kStreamDocument, kHandheldLayoutVersion,
                                                     kHandheldLayoutVersion};

// Which platform wrote a page stream; it decides the character-set
// translation of the page's texts at load.
enum WriterPlatform : int32_t {
  kPlatformUnknown = 0,
  kPlatformOther = 1,
  kPlatformByteSwapped = 2,  // build tags holding "_M_", byte-swapped previous-version documents
  kPlatformThis = 3,         // build tags holding "_W_": this program's files
};
