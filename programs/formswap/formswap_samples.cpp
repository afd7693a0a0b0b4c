// Sample conversions of FORMSWAP, as one loop per element type and target
// so that no sample goes through a call by pointer.
#include "formswap_samples.h"

#include "gen_io.h"
#include "platform.h"

namespace {

// Reads one raw element of W bytes at p, zero-extended to 32 bits. For W 1 the byte order does not
// matter; for 2 and 4 the order is fixed by BE at compile time, so no sample tests it at run time.
template <int W, bool BE>
inline uint32_t LoadRaw(const uint8_t* p) {
  if constexpr (W == 1) {
    return p[0];
  } else if constexpr (W == 2) {
    return BE ? GetBeU16(p) : GetLeU16(p);
  } else {
    return BE ? GetBeU32(p) : GetLeU32(p);
  }
}

// Keeps only the low 8 or 16 bits of v, passing through uint64_t so that negative values wrap; for
// example 0x10010 stored as uint16_t keeps 0x0010.
template <class Out>
inline void Store(Out* out, int64_t v) {
  if constexpr (sizeof(Out) == 1) {
    *out = Out(uint8_t(uint64_t(v)));
  } else {
    *out = Out(uint16_t(uint64_t(v)));
  }
}

// Steps src by W bytes and out by one element per sample. fn is a template parameter, so each
// lambda is inlined into its own loop.
template <int W, bool BE, class Out, class Fn>
void Loop(const uint8_t* src, size_t n, Out* out, Fn fn) {
  for (size_t i = 0; i < n; ++i, src += W) Store(out + i, fn(LoadRaw<W, BE>(src)));
}

// The value each input type holds, from its raw bits.
inline int64_t S8(uint32_t r) { return int8_t(uint8_t(r)); }
// These reinterpret raw bits as the signed value of the same width; for example S16(0x8000) is
// -32768 and S8(0xFF) is -1.
inline int64_t S16(uint32_t r) { return int16_t(uint16_t(r)); }
inline int64_t S32(uint32_t r) { return int32_t(r); }

// Maps every convertible type to unsigned output centred on 128 or 32768. Type 1 traced: byte 0x80
// (-128) gives 0 in both widths, and 0x7F gives 255 for 8-bit and 65280 for 16-bit.
template <bool BE, class Out>
bool ToDzt(int type, const uint8_t* src, size_t n, Out* out) {
  // A compile-time constant, so the capture-free lambdas below can read it and each picks its
  // width's arithmetic when compiled.
  constexpr bool eight = sizeof(Out) == 1;
  switch (type) {
    case -1:
      Loop<1, BE>(src, n, out, [](uint32_t r) -> int64_t { return eight ? r : int64_t(r) * 256; });
      return true;
    case 1:
      Loop<1, BE>(src, n, out, [](uint32_t r) -> int64_t {
        return eight ? S8(r) + 128 : (S8(r) + 128) * 256;
      });
      return true;
    case -2:
      // For 8-bit output the high byte is kept: 0x1234 gives 0x12.
      Loop<2, BE>(src, n, out, [](uint32_t r) -> int64_t { return eight ? r / 256 : r; });
      return true;
    case -5:
      // Scaled by 16 both ways: r = 0x0FFF gives 0xFF for 8-bit and 0xFFF0 for 16-bit.
      Loop<2, BE>(src, n, out, [](uint32_t r) -> int64_t { return eight ? r / 16 : int64_t(r) * 16; });
      return true;
    case 2:
      Loop<2, BE>(src, n, out, [](uint32_t r) -> int64_t {
        return eight ? (S16(r) + 32768) / 256 : S16(r) + 32768;
      });
      return true;
    case -3:
      Loop<4, BE>(src, n, out, [](uint32_t r) -> int64_t { return eight ? r / 16777216u : r / 65536u; });
      return true;
    case -6:
      // r = 0x00ABCD00 gives 0xAB for 8-bit and 0xABCD for 16-bit.
      Loop<4, BE>(src, n, out, [](uint32_t r) -> int64_t { return eight ? r / 65536u : r / 256u; });
      return true;
    case 3:
      // Division truncates toward zero before the lift, so -65537 gives 32767 while -65535 gives
      // 32768.
      Loop<4, BE>(src, n, out, [](uint32_t r) -> int64_t {
        return eight ? S32(r) / 16777216 + 128 : S32(r) / 65536 + 32768;
      });
      return true;
    // Returns before any write, so out is untouched for a refused type.
    default:
      return false;
  }
}

// Centres unsigned types by subtracting their mid value and scales signed ones up to 16 bits; for
// type -1, byte 0 gives -32768 and 255 gives 32512.
template <bool BE>
bool ToSigned16(int type, const uint8_t* src, size_t n, int16_t* out) {
  switch (type) {
    case -1: Loop<1, BE>(src, n, out, [](uint32_t r) { return (int64_t(r) - 128) * 256; }); return true;
    case 1: Loop<1, BE>(src, n, out, [](uint32_t r) { return S8(r) * 256; }); return true;
    case -2: Loop<2, BE>(src, n, out, [](uint32_t r) { return int64_t(r) - 32768; }); return true;
    case -5: Loop<2, BE>(src, n, out, [](uint32_t r) { return (int64_t(r) - 2048) * 16; }); return true;
    case 2: Loop<2, BE>(src, n, out, [](uint32_t r) { return S16(r); }); return true;
    // Keeps the top 16 bits, then centres them: 0xFFFF0000 gives 32767.
    case -3: Loop<4, BE>(src, n, out, [](uint32_t r) { return int64_t(r / 65536u) - 32768; }); return true;
    case -6:
      // r = 0x00FF0000 gives (255 - 128) * 256 = 32512; a larger quotient leaves bits above 16
      // that Store drops.
      Loop<4, BE>(src, n, out, [](uint32_t r) { return (int64_t(r / 65536u) - 128) * 256; });
      return true;
    case 3: Loop<4, BE>(src, n, out, [](uint32_t r) { return S32(r) / 65536; }); return true;
    default: return false;
  }
}

// Gives the untyped out buffer the element type that the target names.
template <bool BE>
bool Dispatch(int type, const uint8_t* src, size_t n, SampleTarget target, void* out) {
  switch (target) {
    case SampleTarget::kDzt8: return ToDzt<BE>(type, src, n, static_cast<uint8_t*>(out));
    case SampleTarget::kDzt16: return ToDzt<BE>(type, src, n, static_cast<uint16_t*>(out));
    case SampleTarget::kSigned16: return ToSigned16<BE>(type, src, n, static_cast<int16_t*>(out));
  }
  // Reached only for a target value outside the three enumerators.
  return false;
}

template <class Out>
void Divided(const uint8_t* src, size_t n, int64_t divisor, int64_t lift, Out* out) {
  // Input here is always 4-byte little-endian; each word is taken as int32_t and passed with the
  // divisor to NarrowSigned32, then the lift is added.
  Loop<4, false>(src, n, out, [=](uint32_t r) { return NarrowSigned32(int32_t(r), divisor) + lift; });
}

}  // namespace

void ConvertDividedSamples(const uint8_t* src, size_t n, int64_t divisor, SampleTarget target, void* out) {
  switch (target) {
    // The lift is 128 for 8-bit DZT, 32768 for 16-bit DZT and 0 for signed output.
    case SampleTarget::kDzt8: return Divided(src, n, divisor, 128, static_cast<uint8_t*>(out));
    case SampleTarget::kDzt16: return Divided(src, n, divisor, 32768, static_cast<uint16_t*>(out));
    case SampleTarget::kSigned16: return Divided(src, n, divisor, 0, static_cast<int16_t*>(out));
  }
}

// This list must match the cases in ToDzt and ToSigned16; a type accepted here but missing there
// would make ConvertSamples return false.
bool ConvertibleInputType(int type) {
  switch (type) {
    case -1: case 1: case -2: case -5: case 2: case -3: case -6: case 3: return true;
    default: return false;
  }
}

bool ConvertSamples(int in_type, bool big_endian, const uint8_t* src, size_t n,
                    SampleTarget target, void* out) {
  // The byte order picks one template instance per call, not per sample.
  return big_endian ? Dispatch<true>(in_type, src, n, target, out)
                    : Dispatch<false>(in_type, src, n, target, out);
}

int64_t ConvertSampleValue(int in_type, int64_t value, SampleTarget target) {
  uint8_t raw[4];
  // The value is written as four little-endian bytes, and a narrower type reads only the low ones:
  // -1 of type 1 becomes 0xFF, which S8 reads as -1, and 8-bit DZT output gives 127.
  PutLeU32(raw, uint32_t(uint64_t(value)));
  uint16_t wide = 0;
  uint8_t narrow = 0;
  int16_t sgn = 0;
  void* out = target == SampleTarget::kDzt8    ? static_cast<void*>(&narrow)
              : target == SampleTarget::kDzt16 ? static_cast<void*>(&wide)
                                                : static_cast<void*>(&sgn);
  GPR_ASSERT(ConvertSamples(in_type, false, raw, 1, target, out), "formswap");
  // The result widens to int64_t; only kSigned16 keeps a sign.
  return target == SampleTarget::kDzt8 ? narrow : target == SampleTarget::kDzt16 ? wide : sgn;
}
