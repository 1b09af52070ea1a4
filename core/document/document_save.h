// Opening and saving documents as files, for the shell's document class.
// Saving never loses work: the document is written into a temporary file
// beside the target, which replaces the target only when it is complete,
// and only then do its pages and tools count as saved. A failed save leaves
// the target as it was and the document modified.
#pragma once

#include "core/base/result_code.h"

struct SketchDocument;

/*
** The document's saved state after a save whose write gave writeResult:
** every page's undo position at the last save becomes its current one, the
** tools lose their changed flags, and the changed flag is cleared for a
** result of 0 and set for 10 (objects the file could not hold were left out,
** so the document still holds unsaved work). A handheld save commits nothing (the document stays modified),
** nor does a fatal result. Called once the written file is in place (or a
** memory stream's contents are kept), with nothing changed in between.
*/
void CommitSavedState(SketchDocument* document, ResultCode writeResult, bool handheld);

/*
** Saves the document to path, natively or in the handheld variant: written
** into a temporary file beside path, which then replaces path; the saved
** state is committed only after that. Returns the write's result (0 or a
** notice such as 8 or 10) or the failure: the temporary file's or the
** write's code, or 19 when the target could not be replaced. On failure
** path is untouched and the temporary file removed.
*/
ResultCode SaveDocumentFile(SketchDocument* document, const char* path, bool handheld);

/*
** Reads the file at path as a document (ReadDocument), from a copy in
** memory; the file is closed before the document is read. The file's code
** when it cannot be read (100 when it does not fit in memory), else the
** reader's.
*/
ResultCode OpenDocumentFile(const char* path, SketchDocument** document, bool* openAsCopy, void* owner, char** notice,
                            bool toolsOnly);
