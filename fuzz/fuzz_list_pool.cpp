// Drives the list pool with a byte-coded sequence of operations and checks,
// after each step, every list against a plain model and the whole pool
// against its layout rules (ListPoolFault): allocation, growth, compaction,
// removal and freeing in any order keep every list's items, and every block
// the free list can serve is the one a walk of the list would choose.
//
// Input: byte 0 sizes the pool (8 + byte words); then pairs of bytes, the
// first {bits 0-4 list, bits 5-7 operation}, the second an argument.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/list_pool.h"

namespace {

constexpr size_t kLists = 32;

struct Model {
  HandleList handle = 0;
  std::vector<uint32_t> items;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_list_pool: %s\n", what);
  std::abort();
}

void Check(const std::vector<Model>& lists) {
  if (const char* fault = ListPoolFault(CurrentListPool())) Fail(fault);
  for (const Model& m : lists) {
    uint32_t capacity = 0;
    if (ListCount(m.handle, &capacity) != m.items.size()) Fail("count differs from the model");
    if (m.handle != 0 && capacity < m.items.size()) Fail("capacity below the count");
    for (size_t i = 0; i < m.items.size(); ++i) {
      if (ListItemAt(m.handle, static_cast<uint16_t>(i)) != m.items[i]) Fail("item differs from the model");
    }
  }
}

/* The lowest free block whose body holds b words, by a walk of the free list; 0 when none. */
uint32_t FirstFitByWalk(uint32_t b) {
  const ListPool* pool = CurrentListPool();
  uint32_t f = pool[0];
  while (f != 0 && pool[f / 4 + 1] < b) f = pool[f / 4];
  return f;
}

/* Appends one item; when the list must move, checks that it moves to the first-fit block. */
void Append(Model& m, uint32_t item) {
  uint32_t capacity = 0, count = ListCount(m.handle, &capacity);
  uint32_t expected = 0;
  if (m.handle == 0) {
    expected = FirstFitByWalk(2);
  } else if (count == capacity && capacity < kListMaxCapacity) {
    uint32_t grown = capacity <= 30 ? 2 * capacity : capacity + 32;
    expected = FirstFitByWalk(grown > kListMaxCapacity ? kListMaxCapacity : grown);
  }
  if (!ListAppend(&m.handle, item)) return;
  if (expected != 0 && m.handle != expected) Fail("append did not move to the first-fit block");
  m.items.push_back(item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ListPool* pool = nullptr;
  if (!NewListPool(&pool, 8 + (size > 0 ? data[0] : 0))) return 0;
  ListPool* previous = SetCurrentListPool(pool);
  std::vector<Model> lists(kLists);
  for (size_t i = 1; i + 1 < size; i += 2) {
    Model& m = lists[data[i] % kLists];
    uint8_t arg = data[i + 1];
    switch (data[i] >> 5) {
      case 0:
        for (int k = 0; k <= arg % 40; ++k) Append(m, (uint32_t{arg} << 8) | static_cast<uint32_t>(k));
        break;
      case 1:
        if (m.handle != 0) {
          uint32_t n = arg % (m.items.size() + 1);
          if (!ListSetCount(m.handle, n)) Fail("a lower count was refused");
          m.items.resize(n);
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
          uint32_t expected = FirstFitByWalk(arg < 2 ? 2 : arg);
          if (ListAlloc(arg, n, &h)) {
            if (expected != 0 && h != expected) Fail("allocation did not take the first-fit block");
            m.handle = h;
            for (uint32_t k = 0; k < n; ++k) {
              ListItems(h)[k] = k;
              m.items.push_back(k);
            }
          }
        }
        break;
      default:
        // Growth past 1 MiB only slows the run (every step checks the whole pool).
        if (CurrentListPool()[1] < (1u << 20)) GrowListPool();
        break;
    }
    Check(lists);
  }
  FreeCurrentListPool();
  SetCurrentListPool(previous);
  return 0;
}
