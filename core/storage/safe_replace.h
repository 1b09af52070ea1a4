// Safe replacement of a file by a freshly written one: documents and the
// preferences file are written into a temporary file beside the target,
// which takes the target's place only after a complete, flushed write. The
// target is never deleted first, so a failed save leaves the original as it
// was.
#pragma once

#include <string>

#include "core/base/result_code.h"

/*
** Creates a new, empty temporary file with a unique name starting with
** "tmp" in the target's folder (the folder of the file a symbolic link
** names), open for writing: the name is never given up and re-made, so no
** other process can take it. Gives the path and the open descriptor (the
** caller writes through it and closes it; with a null descriptor out the
** file is closed here and stays in place for the caller to open).
** Returns 0; 19 when the target exists and cannot be written or the file
** cannot be made; 29 when the folder does not exist or the name is too
** long. Never an errno.
*/
ResultCode MakeTempFileBeside(const std::string& targetPath, std::string* tempPath, int* descriptor);

/*
** Makes the freshly written temporary file take the target's place: it
** gets the target's permission bits (and owner, where allowed), or the
** normal ones for a new file; it is flushed to the disk; then one rename
** puts it in the target's place atomically and the folder is flushed.
** Returns 0, or 19 on any failure, after which the target is untouched and
** the temporary file is removed.
*/
ResultCode ReplaceWithTempFile(const std::string& targetPath, const std::string& tempPath);
