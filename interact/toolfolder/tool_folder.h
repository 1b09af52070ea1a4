// The Tool Folder: a folder whose documents lend their custom tools to
// every document. At engine start-up its scan is queued as an idle task of
// priority 2 that handles one folder entry per idle pass, so the tools come
// in while the program is otherwise idle and the tool menus show whatever
// has been loaded so far. The lists live until engine shut-down.
//
// The folder is the first of the host's candidate paths that can be opened
// (GetToolFolderPaths). Of its entries, only regular files whose names end
// in ".dvl" (in any letter case) are read; symbolic links are followed (a
// link to a document elsewhere lists that document under the link's name);
// subfolders, pipes, sockets and devices are passed over, and so is every
// document that cannot be read: the folder's files are untrusted input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base/result_code.h"
#include "core/storage/record_stream.h"

struct IdleTask;
struct ToolList;

inline constexpr int32_t kFolderNameMaxCharacters = 35;
inline constexpr size_t kFolderNameBytes = 4 * kFolderNameMaxCharacters + 1;  // UTF-8

// A Tool Folder document with tools: its list (owned, belonging to no
// document) and its display name.
struct ToolFolderEntry {
  ToolList* tools;
  char displayName[kFolderNameBytes];
};

/* The number of Tool Folder lists loaded, and list i (null outside). */
int32_t ToolFolderCount();
ToolFolderEntry* ToolFolderAt(int32_t i);

/*
** Appends a list (owned from now on, its owner cleared) under a display name;
** false when memory is short (the list stays the caller's).
*/
bool AddToolFolderList(ToolList* tools, std::string_view displayName);

/* Resets the scan (no folder open) and queues it as an idle task of priority 2. */
void ScheduleToolFolderScan();

/*
** The scan's idle callback: the first call opens the folder; each call
** handles one folder entry. Answers nonzero while entries remain; 0 ends the
** task (the folder is closed, or none could be opened).
*/
int32_t ScanToolFolder(IdleTask* task, int32_t mode);

/*
** Reads the file at path as a Tool Folder document (only a regular file,
** opened without waiting) and, when it has tools, appends its list under
** the display name. Returns the reader's result, 0 when nothing was read;
** nothing is shown.
*/
ResultCode LoadToolFolderDocument(const char* path, std::string_view displayName);

/*
** Reads a document from the stream in tools-only mode; when it has tools,
** its list is taken out of it (*tools, owned by no document) and the
** document freed. *tools is null otherwise. Returns the reader's result.
*/
ResultCode ReadToolDocument(StreamHandle stream, ToolList** tools);

/*
** The display name of a folder entry's name: without a final ".dvl" in any
** letter case, cut to 35 characters on a character boundary. Returns its
** length in bytes (the buffer is terminated).
*/
size_t ToolFolderDisplayName(std::string_view name, char* buffer, size_t size);

/*
** At shut-down: a current custom tool of a folder list is released, then
** every list is freed with its tools, and the folder's record.
*/
void FreeToolFolder();
