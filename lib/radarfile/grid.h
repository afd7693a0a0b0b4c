// Trace grids and display images as single contiguous blocks.
//
// A grid holds `num_cols` traces of `num_rows` elements each (trace-header
// words first where the format has them, then the samples); grid[col][row]
// addresses one element and grid[col] is the whole trace.  An image is the
// transpose for display: image[row][col], one unsigned byte per element.
// One block keeps the operators fast; the per-trace view keeps the
// grid[trace][row] indexing of the algorithms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "guarded_alloc.h"  // GridAllocator

template <typename T>
struct GprGrid {
  std::vector<T, GridAllocator<T>> data;
  int64_t num_cols = 0;  // traces (image: columns)
  int64_t num_rows = 0;  // elements per trace (image: rows)

  GprGrid() = default;
  GprGrid(int64_t cols, int64_t rows) { Resize(cols, rows); }
  void Resize(int64_t cols, int64_t rows) {
    num_cols = cols;
    num_rows = rows;
    data.assign(size_t(cols) * size_t(rows), T{});
  }
  void Clear() {
    data.clear();
    data.shrink_to_fit();
    num_cols = num_rows = 0;
  }
  bool Empty() const { return data.empty(); }
  T* operator[](int64_t col) { return data.data() + size_t(col) * size_t(num_rows); }
  const T* operator[](int64_t col) const { return data.data() + size_t(col) * size_t(num_rows); }
  std::span<T> Trace(int64_t col) { return {(*this)[col], size_t(num_rows)}; }
};

// An 8-bit display image: rows of columns.
struct GprImage8 {
  std::vector<uint8_t> data;
  int64_t num_rows = 0;
  int64_t num_cols = 0;

  GprImage8() = default;
  GprImage8(int64_t rows, int64_t cols) { Resize(rows, cols); }
  void Resize(int64_t rows, int64_t cols) {
    num_rows = rows;
    num_cols = cols;
    data.assign(size_t(rows) * size_t(cols), 0);
  }
  uint8_t* operator[](int64_t row) { return data.data() + size_t(row) * size_t(num_cols); }
  const uint8_t* operator[](int64_t row) const { return data.data() + size_t(row) * size_t(num_cols); }
};

// An untyped view of a grid, for the readers and writers that serve several
// element types: the block, its shape and the size of one element.
struct GprGridView {
  uint8_t* data = nullptr;
  int64_t num_cols = 0;
  int64_t num_rows = 0;
  int elem_bytes = 0;
  uint8_t* Col(int64_t col) const { return data + size_t(col) * size_t(num_rows) * size_t(elem_bytes); }
};

template <typename T>
GprGridView ViewOf(GprGrid<T>& g) {
  return {reinterpret_cast<uint8_t*>(g.data.data()), g.num_cols, g.num_rows, int(sizeof(T))};
}
