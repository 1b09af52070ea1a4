// Copying a sketch by writing it to memory and reading it back.
#include "core/base/engine_memory.h"
#include "core/document/document_layout.h"
#include "core/document/page_stream.h"
#include "core/storage/record_stream.h"

// Writes the sketch into a memory stream, takes the bytes out as one block and reads that block
// into a new sketch, with the mode choosing both the writer and the layout read back.
ResultCode CopySketchThroughMemory(Sketch* source, int32_t mode, SketchDocument* owner, ProgressRecord* progress,
                                   Sketch** copy) {
  *copy = nullptr;
  const bool clip = mode == kStreamClip;
  StreamHandle stream = 0;
  ResultCode result = StreamOpenMemory(0, &stream);
  if (!result) {
    MergeError(&result, clip ? WriteSketchAsClip(stream, source, progress)
                             : WriteSketchAsDocument(stream, source, false, progress));
  }
  if (stream && !IsFatalError(result)) MergeError(&result, StreamClose(stream, nullptr));
  int32_t length = 0;
  void* bytes = stream && !IsFatalError(result) ? StreamTakeContents(stream, &length) : nullptr;
  // A notice alone must not be returned here, since *copy is still null.
  if (!bytes) {
    if (stream) StreamDiscard(stream);
    return IsFatalError(result) ? result : kResultOutOfMemory;
  }
  StreamHandle in = 0;
  // The block is freed here only when the open fails; afterwards just the stream is discarded.
  if (ResultCode opened = StreamOpenOnBlock(bytes, length, &in)) {
    EngineFree(bytes);
    return opened;
  }
  int32_t platform = 0;
  // Write notices outlive the read: 10 stays when reading gives 0. Clips ignore the owner passed.
  MergeError(&result, ReadSketchStream(in, copy, clip ? nullptr : owner, false,
                                       NativeLayout(clip ? kStreamClip : kStreamDocument), progress, &platform));
  StreamDiscard(in);
  if (IsFatalError(result)) *copy = nullptr;
  return result;
}
