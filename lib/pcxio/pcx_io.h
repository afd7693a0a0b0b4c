// PCX coder: 8-bit single-plane PCX images (version 5, run-length coded,
// 256-colour palette at the end of the file).
//
// A file is the 128-byte header (SetPcxHeader), then each row from the top
// down encoded by itself (PcxEncodeLine; runs never cross rows), then the
// byte kPcxPaletteMark and 256 palette entries of red, green, blue.
//
// Run coding: a byte C0h..FFh is a count byte whose low six bits (0..63)
// say how often the next byte is repeated; any other byte is one pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <vector>

inline constexpr std::size_t kPcxHeaderSize = 128;
inline constexpr uint8_t kPcxPaletteMark = 0x0C;
inline constexpr std::size_t kPcxPaletteSize = 768;
// Longest run one count byte holds.
inline constexpr int kPcxMaxRun = 63;

// The file header as it is stored (16-bit fields little-endian).
struct PcxHdr {
  std::array<uint8_t, kPcxHeaderSize> bytes{};
};

// Clears the header and fills it: manufacturer 10, version 5, encoding 1 and
// the arguments at their places (16-bit fields take the low 16 bits).
void SetPcxHeader(int bits_per_pixel, int xmin, int ymin, int xmax, int ymax, int hres,
                  int vres, int planes, int bytes_per_line, int palette_info, int hscreen,
                  int vscreen, PcxHdr* hdr);

// Encodes the n pixels of one row and appends them to `out`; returns the
// number of bytes appended (at most 2 × n).  Runs are cut at 63 pixels; a
// single pixel of 40h or more is written with a count byte of one.
std::size_t PcxEncodeLine(const uint8_t* row, std::vector<uint8_t>& out, std::size_t n);

// Decodes runs from `stream` into buffer[0..n): returns the number of
// pixels stored (n unless the stream ends), or -1 when the stream ends or
// fails before the buffer is full.  A run longer than the room left stays
// pending and is copied first by the next call; the decoder keeps that one
// pending run for the whole program, so a reader starting a new file calls
// PcxResetRun first.
int PcxReadRun(uint8_t* buffer, int n, std::istream& stream);

// Forgets the pending run.
void PcxResetRun();
