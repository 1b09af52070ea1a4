// WorkArray: the stack or queue of an iterative walk over the objects. A few
// slots live inside the array itself, so that the usual short walk needs no
// memory; beyond them it grows in engine memory, doubling. Growing can fail
// (Push answers false) and the walk then decides what to answer. Elements
// are copied as plain values; Back() and operator[] are invalid after a Push.
#pragma once

#include <algorithm>
#include <cstddef>

#include "core/base/engine_memory.h"

template <class T, size_t Inline>
class WorkArray {
  static_assert(Inline > 0, "a work array keeps at least one slot inline");

 public:
  WorkArray() = default;
  ~WorkArray() {
    if (items_ != inline_) EngineFree(items_);
  }
  WorkArray(const WorkArray&) = delete;
  WorkArray& operator=(const WorkArray&) = delete;

  /* Appends value; false when the array is full and cannot grow (nothing changes). */
  bool Push(const T& value) {
    if (size_ == capacity_ && !Grow()) return false;
    items_[size_++] = value;
    return true;
  }
  T& Back() { return items_[size_ - 1]; }
  void Pop() { --size_; }
  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  T* Data() { return items_; }
  T& operator[](size_t i) { return items_[i]; }

 private:
  /* Doubles the capacity; the first growth moves the items out of the inline slots. */
  bool Grow() {
    size_t grown = capacity_ * 2;
    if (items_ == inline_) {
      auto* fresh = static_cast<T*>(EngineAlloc(grown * sizeof(T), 0));
      if (!fresh) return false;
      std::copy(inline_, inline_ + size_, fresh);
      items_ = fresh;
    } else {
      void* p = items_;
      if (!EngineRealloc(&p, grown * sizeof(T), true)) return false;
      items_ = static_cast<T*>(p);
    }
    capacity_ = grown;
    return true;
  }

  T inline_[Inline];
  T* items_ = inline_;
  size_t size_ = 0;
  size_t capacity_ = Inline;
};
