// Little-endian (and big-endian, for SEG-Y input) field access on byte
// buffers.  On-disk records are kept as bytes and read or written field by
// field through these, never by copying C structs.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t GetLeU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline int16_t GetLeI16(const uint8_t* p) { return int16_t(GetLeU16(p)); }
inline uint32_t GetLeU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t GetLeI32(const uint8_t* p) { return int32_t(GetLeU32(p)); }
inline uint64_t GetLeU64(const uint8_t* p) {
  return uint64_t(GetLeU32(p)) | (uint64_t(GetLeU32(p + 4)) << 32);
}
inline float GetLeF32(const uint8_t* p) {
  uint32_t u = GetLeU32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
inline double GetLeF64(const uint8_t* p) {
  uint64_t u = GetLeU64(p);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

inline void PutLeU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void PutLeI16(uint8_t* p, int16_t v) { PutLeU16(p, uint16_t(v)); }
inline void PutLeU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void PutLeI32(uint8_t* p, int32_t v) { PutLeU32(p, uint32_t(v)); }
inline void PutLeU64(uint8_t* p, uint64_t v) {
  PutLeU32(p, uint32_t(v));
  PutLeU32(p + 4, uint32_t(v >> 32));
}
inline void PutLeF32(uint8_t* p, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  PutLeU32(p, u);
}
inline void PutLeF64(uint8_t* p, double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  PutLeU64(p, u);
}

inline uint16_t GetBeU16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline int16_t GetBeI16(const uint8_t* p) { return int16_t(GetBeU16(p)); }
inline uint32_t GetBeU32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline int32_t GetBeI32(const uint8_t* p) { return int32_t(GetBeU32(p)); }
inline void PutBeU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void PutBeU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// Reverses the byte order of `count` elements of `elem_size` bytes (2, 4 or
// 8) in place.  The caller passes a count that fits its buffer.
inline void SwapBytesInPlace(uint8_t* p, uint64_t count, int elem_size) {
  for (uint64_t i = 0; i < count; ++i, p += elem_size) {
    for (int a = 0, b = elem_size - 1; a < b; ++a, --b) {
      uint8_t t = p[a];
      p[a] = p[b];
      p[b] = t;
    }
  }
}
