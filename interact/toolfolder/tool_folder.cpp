#include "interact/toolfolder/tool_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "core/base/chunked_array.h"
#include "core/base/engine_memory.h"
#include "core/base/idle_tasks.h"
#include "core/base/utf8_text.h"
#include "core/document/document_file.h"
#include "core/document/sketch_document.h"
#include "core/services/host_settings.h"
#include "interact/toolbox/toolbox.h"
#include "interact/tools/tool_list.h"

namespace {

constexpr int32_t kScanPriority = 2;
constexpr int32_t kFolderChunk = 5;
constexpr std::string_view kDocumentExtension = ".dvl";

// The scan: its idle task first, so the task leads to the record.
struct FolderScan {
  IdleTask task;
  bool started;        // the first call has looked for the folder
  DIR* directory;      // the folder being read; null before and after
  std::string folder;  // its path with a final '/'
};

FolderScan g_scan = {};
ChunkedArray* g_lists = nullptr;
int32_t g_listCount = 0;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/* Whether the name is longer than the extension and ends in ".dvl", in any letter case. */
bool HasDocumentExtension(std::string_view name) {
  if (name.size() <= kDocumentExtension.size()) return false;
  std::string_view tail = name.substr(name.size() - kDocumentExtension.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    if (Lower(tail[i]) != kDocumentExtension[i]) return false;
  }
  return true;
}

void CloseFolder() {
  if (g_scan.directory) closedir(g_scan.directory);
  g_scan.directory = nullptr;
}

/* Opens the first candidate folder that can be opened; false when none can. */
bool OpenFolder() {
  for (const std::string& candidate : GetToolFolderPaths()) {
    if (candidate.empty()) continue;
    DIR* directory = opendir(candidate.c_str());
    if (!directory) continue;
    g_scan.directory = directory;
    g_scan.folder = candidate;
    if (g_scan.folder.back() != '/') g_scan.folder += '/';
    return true;
  }
  return false;
}

/*
** Opens a regular file without waiting on it (a pipe or a device is
** refused before anything is read) and reads it whole into a memory
** stream: 33 for anything that is not a regular file or too large for a
** stream, the system's error otherwise.
*/
ResultCode OpenRegularFile(const char* path, StreamHandle* stream) {
  *stream = 0;
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return ResultFromErrno(errno, true);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || st.st_size > INT32_MAX) {
    close(fd);
    return kResultNotADocument;
  }
  size_t size = static_cast<size_t>(st.st_size);
  auto* bytes = static_cast<uint8_t*>(EngineAlloc(size > 0 ? size : 1, 0));
  if (!bytes) {
    close(fd);
    return kResultOutOfMemory;
  }
  size_t total = 0;
  while (total < size) {
    ssize_t n = read(fd, bytes + total, size - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<size_t>(n);
  }
  close(fd);
  ResultCode r = StreamOpenOnBlock(bytes, static_cast<int32_t>(total), stream);
  if (r != kResultOk) EngineFree(bytes);
  return r;
}

/* One folder entry: a document (a regular file, reached through a link or not) is loaded; anything else passed over. */
void HandleEntry(std::string_view name) {
  if (!HasDocumentExtension(name)) return;
  std::string path = g_scan.folder;
  path.append(name);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  char display[kFolderNameBytes];
  size_t n = ToolFolderDisplayName(name, display, sizeof display);
  LoadToolFolderDocument(path.c_str(), std::string_view(display, n));
}

}  // namespace

bool AddToolFolderList(ToolList* tools, std::string_view displayName) {
  if (!tools) return false;
  if (!g_lists) g_lists = NewChunkedArray(sizeof(ToolFolderEntry), kFolderChunk, kFolderChunk, 0);
  auto* entry = g_lists ? ChunkedArrayAtT<ToolFolderEntry>(g_lists, g_listCount) : nullptr;
  if (!entry) return false;
  SetToolListOwner(tools, nullptr);
  entry->tools = tools;
  CopyUtf8(entry->displayName, sizeof entry->displayName, displayName);
  ++g_listCount;
  return true;
}

int32_t ToolFolderCount() { return g_listCount; }

ToolFolderEntry* ToolFolderAt(int32_t i) {
  return i >= 0 && i < g_listCount ? ChunkedArrayAtT<ToolFolderEntry>(g_lists, i) : nullptr;
}

void ScheduleToolFolderScan() {
  RemoveIdleTask(&g_scan.task);
  CloseFolder();
  g_scan.started = false;
  g_scan.folder.clear();
  AddIdleTask(&g_scan.task, ScanToolFolder, kScanPriority);
}

int32_t ScanToolFolder(IdleTask* /*task*/, int32_t /*mode*/) {
  if (!g_scan.started) {
    g_scan.started = true;
    if (!OpenFolder()) return 0;
  }
  if (!g_scan.directory) return 0;
  for (;;) {
    dirent* entry = readdir(g_scan.directory);
    if (!entry) {
      CloseFolder();
      return 0;
    }
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    HandleEntry(name);
    return 1;
  }
}

ResultCode LoadToolFolderDocument(const char* path, std::string_view displayName) {
  StreamHandle stream = 0;
  ResultCode r = OpenRegularFile(path, &stream);
  if (r != kResultOk) return r;
  ToolList* tools = nullptr;
  r = ReadToolDocument(stream, &tools);
  StreamDiscard(stream);
  if (tools && !AddToolFolderList(tools, displayName)) {
    FreeToolList(tools);
    return kResultOutOfMemory;
  }
  return r;
}

ResultCode ReadToolDocument(StreamHandle stream, ToolList** tools) {
  *tools = nullptr;
  SketchDocument* document = nullptr;
  bool copy = false;
  ResultCode r = ReadDocument(stream, &document, &copy, nullptr, nullptr, true);
  if (IsFatalError(r) || !document) return r;
  if (ToolCount(document->tools) > 0) {
    *tools = document->tools;
    document->tools = nullptr;
    SetToolListOwner(*tools, nullptr);
  }
  FreeSketchDocument(document);
  return r;
}

size_t ToolFolderDisplayName(std::string_view name, char* buffer, size_t size) {
  if (HasDocumentExtension(name)) name.remove_suffix(kDocumentExtension.size());
  name = name.substr(0, Utf8PrefixBytes(name, kFolderNameMaxCharacters));
  return CopyUtf8(buffer, size, name);
}

void FreeToolFolder() {
  RemoveIdleTask(&g_scan.task);
  CloseFolder();
  g_scan.started = false;
  for (int32_t i = 0; i < g_listCount; ++i) {
    ToolFolderEntry* entry = ChunkedArrayAtT<ToolFolderEntry>(g_lists, i);
    bool released = false;
    ReleaseCurrentToolIfIn(entry->tools, &released);
    if (released) LeaveCustomToolItem();
    FreeToolList(entry->tools);
    entry->tools = nullptr;
  }
  FreeChunkedArray(g_lists);
  g_lists = nullptr;
  g_listCount = 0;
}
