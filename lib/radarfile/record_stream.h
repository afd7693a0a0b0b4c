// Internal to the library: reading equal records (scans or traces) from a
// file in large blocks, seeking over records that are skipped, and writing
// records through one large block.  Every offset is 64-bit.
#pragma once

#include <cstdint>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform.h"

static_assert(sizeof(long) >= 8, "file offsets must be 64-bit");
// Samples are little-endian on disk and copied into native words as they are.
static_assert(std::endian::native == std::endian::little, "the readers assume a little-endian host");

// Size of the stdio buffer the streams get, as the suite's readers use.
constexpr size_t kStreamBufferBytes = 65536;
// Size of the blocks records are read and written in.
constexpr size_t kRecordBlockBytes = size_t(1) << 20;

struct RecordReader {
  FileHandle file;
  int64_t data_start = 0;    // file offset of record 0
  int64_t record_bytes = 0;
  int64_t file_records = 0;  // whole records in the file
  int64_t next_index = 0;    // record the next read returns
  // Read buffer, filled by fread before any byte of it is used, so it is
  // taken without zeroing.
  std::unique_ptr<uint8_t[]> block;
  size_t block_bytes = 0;
  size_t pos = 0, len = 0;   // unread part of the block
  bool at_eof = false;       // the last failed read met the end of the file

  RecordReader() = default;
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  ~RecordReader() { Close(); }

  // Opens the file and reserves the block; false when the open fails.
  bool Open(const char* name, int64_t start, int64_t bytes_per_record) {
    file.reset(OpenFile(name, "rb"));
    if (!file) return false;
    std::setvbuf(file.get(), nullptr, _IOFBF, kStreamBufferBytes);
    data_start = start;
    record_bytes = bytes_per_record;
    int64_t size = StreamSize(file.get());
    file_records = size > start && record_bytes > 0 ? (size - start) / record_bytes : 0;
    return true;
  }
  // Reserves the block: whole records up to kRecordBlockBytes, at least
  // one record and, once a file is open, no more than it holds.  False when
  // memory is short.
  bool Reserve() {
    const size_t rec = size_t(record_bytes);
    size_t records = rec >= kRecordBlockBytes ? 1 : kRecordBlockBytes / rec;
    if (file && uint64_t(file_records) < records) records = file_records > 0 ? size_t(file_records) : 1;
    const size_t n = records * rec;
    if (!MemoryAvailableFor(n)) return false;
    block.reset(new (std::nothrow) uint8_t[n]);
    if (!block) return false;
    block_bytes = n;
    return true;
  }
  void Close() {
    file.Close();
  }
  // Positions the stream at record `index` (dropping what was buffered).
  // An index past the file's records positions at its end, so the next read
  // meets the end of the file (the offset of a far index would not fit).
  bool SeekRecord(int64_t index) {
    pos = len = 0;
    next_index = index;
    int64_t at = index < 0 ? 0 : index > file_records ? file_records : index;
    return std::fseek(file.get(), long(data_start + at * record_bytes), SEEK_SET) == 0;
  }
  // The next record, or null when it cannot be read whole (at_eof tells why).
  const uint8_t* Next() {
    if (len - pos < size_t(record_bytes)) {
      size_t keep = len - pos;  // a partial record left by a short read
      if (keep > 0) std::memmove(block.get(), block.get() + pos, keep);
      size_t want = block_bytes - keep;
      size_t got = std::fread(block.get() + keep, 1, want, file.get());
      len = keep + got;
      pos = 0;
      if (len < size_t(record_bytes)) {
        at_eof = std::feof(file.get()) != 0;
        return nullptr;
      }
    }
    const uint8_t* r = block.get() + pos;
    pos += size_t(record_bytes);
    ++next_index;
    return r;
  }
  // Moves over `count` records without reading them: within the block when
  // they are buffered, else by a seek.
  void Skip(int64_t count) {
    if (int64_t(len - pos) >= count * record_bytes) {
      pos += size_t(count * record_bytes);
      next_index += count;
    } else {
      SeekRecord(next_index + count);
    }
  }
  // Reads `count` records straight into `dst` (contiguous), using what is
  // buffered first.  Returns the number of whole records read.
  int64_t ReadInto(uint8_t* dst, int64_t count) {
    int64_t done = 0;
    while (done < count && len - pos >= size_t(record_bytes)) {
      std::memcpy(dst + done * record_bytes, block.get() + pos, size_t(record_bytes));
      pos += size_t(record_bytes);
      ++done;
    }
    next_index += done;
    if (done == count) return done;
    size_t keep = len - pos;
    if (keep > 0) std::memcpy(dst + done * record_bytes, block.get() + pos, keep);
    pos = len = 0;
    size_t want = size_t((count - done) * record_bytes) - keep;
    size_t got = std::fread(dst + done * record_bytes + int64_t(keep), 1, want, file.get());
    int64_t more = int64_t(keep + got) / record_bytes;
    if (done + more < count) at_eof = std::feof(file.get()) != 0;
    next_index += more;
    return done + more;
  }
};
