// Drives the list pool with a byte-coded sequence of operations and checks
// every list against a plain model after each step: allocation, growth,
// compaction, removal and freeing in any order keep every list's items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/engine_memory.h"
#include "core/list_pool.h"

namespace {

struct Model {
  HandleList handle = 0;
  std::vector<uint32_t> items;
};

void Check(const std::vector<Model>& lists) {
  for (const Model& m : lists) {
    uint32_t capacity = 0;
    if (ListCount(m.handle, &capacity) != m.items.size()) std::abort();
    if (m.handle != 0 && capacity < m.items.size()) std::abort();
    for (size_t i = 0; i < m.items.size(); ++i) {
      if (ListItemAt(m.handle, static_cast<uint16_t>(i)) != m.items[i]) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ListPool* pool = nullptr;
  if (!NewListPool(&pool, 8 + (size > 0 ? data[0] : 0))) return 0;
  ListPool* previous = SetCurrentListPool(pool);
  std::vector<Model> lists(8);
  for (size_t i = 1; i + 1 < size; i += 2) {
    Model& m = lists[data[i] & 7];
    uint8_t arg = data[i + 1];
    switch ((data[i] >> 3) & 7) {
      case 0:
      case 1:
        for (int k = 0; k <= arg % 40; ++k) {
          uint32_t item = (uint32_t{arg} << 8) | static_cast<uint32_t>(k);
          if (ListAppend(&m.handle, item)) m.items.push_back(item);
        }
        break;
      case 2:
        if (!m.items.empty()) {
          uint32_t item = m.items[arg % m.items.size()];
          bool keep = arg & 1;
          ListRemove(m.handle, item, keep);
          size_t at = 0;
          while (m.items[at] != item) ++at;
          if (keep) {
            m.items.erase(m.items.begin() + static_cast<ptrdiff_t>(at));
          } else {
            m.items[at] = m.items.back();
            m.items.pop_back();
          }
        }
        break;
      case 3:
        ListFree(&m.handle);
        m.items.clear();
        break;
      case 4:
        CompactListPool(kCompactMargin);
        break;
      case 5: {
        HandleList copy = ListCopyUnique(m.handle, arg & 1, nullptr);
        ListFree(&copy);
        break;
      }
      case 6:
        if (m.handle == 0) {
          HandleList h;
          uint32_t n = arg % 9;
          if (ListAlloc(arg, n, &h)) {
            m.handle = h;
            for (uint32_t k = 0; k < n; ++k) {
              ListItems(h)[k] = k;
              m.items.push_back(k);
            }
          }
        }
        break;
      default:
        GrowListPool();
        break;
    }
    Check(lists);
  }
  FreeCurrentListPool();
  SetCurrentListPool(previous);
  return 0;
}
