// Large allocations.  Linux over-commits memory, so a request that cannot be
// met may succeed now and kill the program later.  Grids and other big
// buffers are therefore sized through GuardedResize, which refuses a request
// above the free-memory figure (FreeMemoryBytes, capped by GPR_MEMORY_MB)
// the same way an allocation failure would be refused.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform.h"

// The allocator of grid blocks.  Growing a block by resize() leaves the new
// elements unset instead of zeroing them: a block of hundreds of megabytes
// that is about to be filled whole is then written once, not twice.  Resize()
// and elements given a value are set as usual.
template <typename T>
struct GridAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = GridAllocator<U>;
  };
  GridAllocator() = default;
  template <typename U>
  GridAllocator(const GridAllocator<U>&) noexcept {}
  // Blocks of 8 MB or more are backed by large pages where the system can.
  T* allocate(size_t n) {
    T* p = std::allocator<T>::allocate(n);
    if (n * sizeof(T) >= (size_t(8) << 20)) AdviseLargeBlock(p, n * sizeof(T));
    return p;
  }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Bytes needed for `count` elements of `elem_size` bytes; false when the
// product does not fit in 64 bits.
inline bool AllocationBytes(uint64_t count, uint64_t elem_size, uint64_t& bytes) {
  if (elem_size != 0 && count > std::numeric_limits<uint64_t>::max() / elem_size) return false;
  bytes = count * elem_size;
  return true;
}

// Resizes `v` to `count` elements, new ones set as v's allocator sets them
// (zero for a plain vector; unset for a grid block, which the caller fills).
// False, with `v` unchanged, when the bytes needed exceed the free memory or
// the allocation itself fails.
template <class T, class A>
bool GuardedResize(std::vector<T, A>& v, uint64_t count) {
  uint64_t bytes = 0;
  if (!AllocationBytes(count, sizeof(T), bytes)) return false;
  if (count > v.max_size()) return false;
  // Growing past the capacity allocates the whole new block.
  if (count > v.capacity() && !MemoryAvailableFor(bytes)) return false;
  try {
    v.resize(size_t(count));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}
