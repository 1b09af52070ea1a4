// Helpers for tests of stored files: a scratch folder, whole-file reads and
// writes, and chunked record-stream files built from (id, data) items.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder, removed with its contents.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  int EntryCount() const;

 private:
  std::filesystem::path path_;
};

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);

Bytes U16(uint16_t v);
Bytes U32(uint32_t v);

struct Chunk {
  uint32_t id;
  Bytes data;
};

/* A record-stream file: each item as {u32 length, u32 id, data}, odd data padded. */
Bytes ChunkFile(const std::vector<std::pair<uint32_t, Bytes>>& items);

/* A preferences file: the empty chunk 20001, then the items. */
Bytes PrefsFile(const std::vector<std::pair<uint32_t, Bytes>>& items);

/* The chunks of a record-stream file (stops at a chunk that runs past the end). */
std::vector<Chunk> SplitChunks(const Bytes& file);

/* The data of every chunk with the id, in order. */
std::vector<Bytes> ChunksWithId(const std::vector<Chunk>& chunks, uint32_t id);
