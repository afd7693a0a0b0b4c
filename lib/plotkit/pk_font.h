// PLOTKIT's stroke fonts, as the library holds them (not for callers).
#pragma once

#include <cstdint>
#include <span>

// The built-in font: entries 32-126 index the stroke lists of the printable
// codes; a list is (x, y) pairs, a negative x a move to (|x|, y), 999 in the
// x position its end.
std::span<const int16_t> PkBuiltinFont();
// The words of the font file in force, or an empty span while the built-in
// font is selected.
std::span<const uint16_t> PkFileFont();
