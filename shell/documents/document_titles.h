// Names that no open document uses: "未命名 N" for new documents, counted
// over the whole run, and "X 的副本" or "X 的副本 N" for documents opened as
// copies. Widths count bytes of UTF-8 text with room for a terminator (as
// the fixed buffers of the stored titles do), and every cut falls on a
// character boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

/* Whether no open document has the name as its path name or title. */
using NameFreeFn = std::function<bool(const std::string& name)>;

/*
** "未命名 %d" (string list 3 item 7) with the counter raised by one, again
** and again until the name is free. The counter keeps its value, so names
** are not reused within a run. The name has at most width - 1 bytes.
*/
std::string NextUntitledName(int32_t* counter, size_t width, const NameFreeFn& nameFree);

/*
** A free copy name of at most width - 1 bytes: a four-character extension
** (".dvl") is set aside, then "%.*s 的副本" (list 3 item 8) and, while that is
** taken, "%.*s 的副本 %d" (item 9) with 2, 3, 4 ...; the name is cut so that
** the whole text with the extension fits the width.
*/
std::string MakeCopyName(const std::string& name, size_t width, const NameFreeFn& nameFree);
