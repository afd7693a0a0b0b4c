// FORMSWAP's sample conversions: every input element type to the unsigned
// 8- or 16-bit samples of a DZT output, or to the signed 16-bit samples of a
// DT1 or SEG-Y output.  Integer division truncates toward zero; each result
// is stored in the output width with its higher bits dropped.
#pragma once

#include <cstddef>
#include <cstdint>

// The sample kind an output takes.
enum class SampleTarget { kDzt8, kDzt16, kSigned16 };

// True when `type` is an input element type FORMSWAP converts (the integer
// types; floating point is refused).
bool ConvertibleInputType(int type);

// Converts `n` samples of element type `in_type`, stored at `src` in little-
// endian order (big-endian when `big_endian`, for SEG-Y input), into `out`.
// `out` holds uint8_t for kDzt8, uint16_t for kDzt16 and int16_t for
// kSigned16.  False (nothing written) for a type that is not convertible.
bool ConvertSamples(int in_type, bool big_endian, const uint8_t* src, size_t n,
                    SampleTarget target, void* out);

// Converts `n` signed 32-bit little-endian samples divided by `divisor`
// (truncating toward zero; the narrowing rule of recent units' DZT files),
// lifted by the mid value for the DZT kinds, stored like ConvertSamples.
void ConvertDividedSamples(const uint8_t* src, size_t n, int64_t divisor, SampleTarget target, void* out);

// One sample value through the same conversion (the value as the element
// type holds it: 0..255 for unsigned 8-bit, -128..127 for signed 8-bit,
// ...).  Returns the stored output value (unsigned for the DZT kinds,
// signed for kSigned16).  Meant for checks; the bulk function is the fast path.
int64_t ConvertSampleValue(int in_type, int64_t value, SampleTarget target);
