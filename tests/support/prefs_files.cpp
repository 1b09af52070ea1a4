#include "tests/support/prefs_files.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

ScratchFolder::ScratchFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() / ("dravelin-test-" + std::to_string(random()));
  if (!std::filesystem::create_directory(path_)) throw std::runtime_error("no scratch folder");
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

int ScratchFolder::EntryCount() const {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path_)) ++n;
  return n;
}

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes U16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

Bytes U32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

Bytes ChunkFile(const std::vector<std::pair<uint32_t, Bytes>>& items) {
  Bytes file;
  for (const auto& [id, data] : items) {
    Bytes d = data;
    if (d.size() & 1) d.push_back(0);
    Bytes length = U32(static_cast<uint32_t>(d.size())), tag = U32(id);
    file.insert(file.end(), length.begin(), length.end());
    file.insert(file.end(), tag.begin(), tag.end());
    file.insert(file.end(), d.begin(), d.end());
  }
  return file;
}

Bytes PrefsFile(const std::vector<std::pair<uint32_t, Bytes>>& items) {
  std::vector<std::pair<uint32_t, Bytes>> all = {{20001, {}}};
  all.insert(all.end(), items.begin(), items.end());
  return ChunkFile(all);
}

std::vector<Chunk> SplitChunks(const Bytes& file) {
  std::vector<Chunk> chunks;
  size_t at = 0;
  auto le32 = [&](size_t p) {
    return static_cast<uint32_t>(file[p] | file[p + 1] << 8 | file[p + 2] << 16 | uint32_t{file[p + 3]} << 24);
  };
  while (at + 8 <= file.size()) {
    uint32_t length = le32(at), id = le32(at + 4);
    if (length > file.size() - at - 8) break;
    chunks.push_back({id, Bytes(file.begin() + static_cast<ptrdiff_t>(at + 8),
                                file.begin() + static_cast<ptrdiff_t>(at + 8 + length))});
    at += 8 + length;
  }
  return chunks;
}

std::vector<Bytes> ChunksWithId(const std::vector<Chunk>& chunks, uint32_t id) {
  std::vector<Bytes> found;
  for (const Chunk& c : chunks) {
    if (c.id == id) found.push_back(c.data);
  }
  return found;
}
