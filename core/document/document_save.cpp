/*
 * Opens and saves document files so that a target is replaced only after a write without a fatal
 * code. A save fills a temporary file, closes it, replaces the target and only then lets
 * CommitSavedState mark pages and tools as saved; a fatal code from writing or closing deletes the
 * temporary file. An open reads the file into one block and lets ReadDocument work on a stream
 * over it.
 */
#include "core/document/document_save.h"

#include "core/base/engine_memory.h"
#include "core/document/document_file.h"
#include "core/document/sketch_document.h"
#include "core/model/layer_hooks.h"
#include "core/model/undo_records.h"
#include "core/storage/record_stream.h"
#include "core/storage/safe_replace.h"

// Other notices, such as 8, mark pages and tools as saved but leave the changed flag as it is.
void CommitSavedState(SketchDocument* document, ResultCode writeResult, bool handheld) {
  if (!document || handheld || IsFatalError(writeResult)) return;
  for (int32_t i = 0; i < document->pageCount; ++i) MarkUndoPositionSaved(document->pages[i]);
  for (int32_t i = 0; i < layers::ToolCount(document->tools); ++i) {
    layers::ClearToolFlags(document->tools, i, kToolUnsavedFlags);
  }
  // Objects the file could not hold are not saved: the document stays changed.
  if (writeResult == kResultOk || writeResult == kResultObjectsLeftOut) {
    SetDocumentChanged(document, writeResult == kResultObjectsLeftOut ? 1 : 0);
  }
}

ResultCode SaveDocumentFile(SketchDocument* document, const char* path, bool handheld) {
  char temp[kTempNameSize];
  StreamHandle stream = 0;
  ResultCode result = StreamOpenTempFile(path, temp, sizeof temp, &stream);
  if (result != kResultOk) return result;
  result = WriteDocument(stream, document, handheld);
  ResultCode closed = StreamClose(stream, nullptr);
  // A fatal write code is kept over the close code, since it came first.
  if (!IsFatalError(result) && closed != kResultOk) result = closed;
  if (IsFatalError(result)) {
    StreamDeleteFile(temp);
    return result;
  }
  ResultCode replaced = ReplaceWithTempFile(path, temp);
  if (replaced != kResultOk) return replaced;
  CommitSavedState(document, result, handheld);
  return result;
}

ResultCode OpenDocumentFile(const char* path, SketchDocument** document, bool* openAsCopy, void* owner, char** notice,
                            bool toolsOnly) {
  *document = nullptr;
  *openAsCopy = false;
  if (notice) *notice = nullptr;
  // The whole file is read into memory first and closed: the reader peeks
  // at every chunk, which on a file would seek back each time.
  StreamHandle file = 0;
  ResultCode result = StreamOpenFileForRead(path, &file);
  if (result != kResultOk) return result;
  int32_t length = 0;
  void* bytes = nullptr;
  result = StreamLength(file, &length);
  if (result == kResultOk) result = StreamReadNew(file, &bytes, static_cast<uint32_t>(length), 0);
  StreamDiscard(file);
  if (result != kResultOk) return result;
  StreamHandle stream = 0;
  result = StreamOpenOnBlock(bytes, length, &stream);
  // Only a failed open leaves the block to be freed here; after a successful one, discarding the
  // stream is the only clean-up.
  if (result != kResultOk) {
    EngineFree(bytes);
    return result;
  }
  result = ReadDocument(stream, document, openAsCopy, owner, notice, toolsOnly);
  StreamDiscard(stream);
  return result;
}
