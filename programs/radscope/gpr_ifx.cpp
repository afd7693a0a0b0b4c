// Amplitude-to-colour tables.
#include "gpr_ifx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform.h"

namespace {

constexpr int kTableSize = 256;

void DebugPrintTable(const char* heading, const int* table, int size) {
  if (!DebugMode()) return;
  std::printf("%s", heading);
  for (int i = 0; i < size; ++i) std::printf("%d ", table[i]);
  std::printf("\n");
  DebugPause();
}

// Stores `value` at `index` when the index lies in the table.
void PutEntry(int* table, int index, int value) {
  if (index >= 0 && index < kTableSize) table[index] = value;
}

void EpcTable(int* table, int epc_threshold, int epc_contrast, int epc_sign, double epc_gain) {
  const int t = std::clamp(epc_threshold, 1, 126);
  const double g = epc_gain < 1.0 ? 1.0 : epc_gain;
  const int c = std::clamp(epc_contrast, 1, 255);
  const int n = std::max(t, std::min(127, int((127 - t) / g)));
  const int base = 255 - c;
  // A white band around zero amplitude.
  for (int i = 0; i < t; ++i) {
    table[127 + i] = 255;
    table[127 - i] = 255;
  }
  // A ramp from near white down to the base level; for a wide band the ramp
  // runs off the table's ends and stops there.
  for (int k = 1; k <= n; ++k) {
    const int i = t + k - 1;
    const int v = int(255.0 - double(k) * c / n);
    PutEntry(table, 127 + i, v);
    PutEntry(table, 127 - i, v);
  }
  for (int i = t + n; i <= 127; ++i) {
    table[127 + i] = base;
    table[127 - i] = base;
  }
  table[255] = base;
  if (epc_sign > 0) {
    for (int i = 0; i < 127; ++i) table[i] = 255;
  } else if (epc_sign < 0) {
    for (int i = 128; i < kTableSize; ++i) table[i] = 255;
  }
}

}  // namespace

void GrayScaleTable(int* table, int size, int range, int epc_threshold, int epc_contrast, int epc_sign,
                    double epc_gain) {
  GPR_ASSERT(table != nullptr, "gpr_ifx");
  GPR_ASSERT(size == kTableSize, "gpr_ifx");
  if (range < 0) range = 255;
  if (range == 0) {
    if (DebugMode()) std::printf("range == 0\n");
    EpcTable(table, epc_threshold, epc_contrast, epc_sign, epc_gain);
  } else if (range == 255) {
    if (DebugMode()) std::printf("range == 255\n");
    for (int i = 0; i < kTableSize; ++i) table[i] = i;
  } else {
    const int rlow = std::max(0, 127 - range / 2);
    const int rhigh = std::min(255, rlow + range);
    const double scale = 255.0 / range;
    const int mid = scale < 1.0 ? int(127.0 - rhigh * scale / 2.0) : 0;
    if (DebugMode())
      std::printf("range=%d  rlow=%d  rhigh=%d  scale=%g  mid=%d\n", range, rlow, rhigh, scale, mid);
    for (int i = 0; i < kTableSize; ++i) {
      if (i < rlow)
        table[i] = 0;
      else if (i > rhigh)
        table[i] = 255;
      else
        table[i] = int((i - rlow) * scale + mid);
    }
  }
  DebugPrintTable("Gray Scale Table[] = ", table, size);
}

void LocalStretchTable(int* table, int size, double local_offset, double local_change) {
  GPR_ASSERT(table != nullptr, "gpr_ifx");
  GPR_ASSERT(size == kTableSize, "gpr_ifx");
  // Offsets beyond the table's half-width (or below 0) describe no stretch.
  if (local_offset == 0.0 || local_change == 0.0 || !(local_offset > 0.0 && local_offset <= 127.5)) return;
  const int lo = int(128.0 - local_offset);
  const int hi = int(128.0 + local_offset);
  const double t0 = table[0];
  const double t255 = table[255];
  const double new_lo = std::clamp(table[lo] - local_change, 0.0, 128.0);
  const double new_hi = std::clamp(table[hi] + local_change, 128.0, 255.0);
  // An empty segment has no step; its entries (none) are left alone.
  const double step1 = lo > 0 ? (new_lo - t0) / lo : 0.0;
  const double step2 = hi > lo ? (new_hi - new_lo) / (hi - lo) : 0.0;
  const double step3 = (t255 - new_hi) / (256 - hi);
  if (DebugMode()) {
    std::printf("lo_index=%d  hi_index=%d  new_lo_val=%g  new_hi_val=%g\n", lo, hi, new_lo, new_hi);
    std::printf("1st step = %g\n", step1);
    std::printf("2nd step = %g\n", step2);
    std::printf("3rd step = %g\n", step3);
  }
  // Each entry multiplies before it divides: a step rounded first would
  // put the end of a band (entry hi, which must be new_hi) a hair below its
  // grey, and truncation one level short.
  for (int i = 0; i < lo; ++i) {
    const double v = t0 + i * (new_lo - t0) / lo;
    table[i] = int(std::max(t0, std::min(new_lo, v)));
  }
  for (int i = lo; i <= hi; ++i) {
    const double v = hi > lo ? new_lo + (i - lo) * (new_hi - new_lo) / (hi - lo) : new_lo;
    table[i] = int(std::max(new_lo, std::min(new_hi, v)));
  }
  for (int i = hi + 1; i < kTableSize; ++i) {
    const double v = new_hi + (i - hi - 1) * (t255 - new_hi) / (256 - hi);
    table[i] = int(std::max(new_hi, std::min(t255, v)));
  }
  DebugPrintTable("Local Stretch Table[] = ", table, size);
}

void BrightenTable(int* table, int size, int brightness) {
  GPR_ASSERT(table != nullptr, "gpr_ifx");
  GPR_ASSERT(size >= 1, "gpr_ifx");
  for (int i = 0; i < size; ++i) table[i] = std::clamp(table[i] + brightness, 0, 255);
  DebugPrintTable("Brighten Table[] = ", table, size);
}

void ReverseTable(int* table, int size) {
  GPR_ASSERT(table != nullptr, "gpr_ifx");
  GPR_ASSERT(size >= 1, "gpr_ifx");
  for (int i = 0; i < size / 2; ++i) std::swap(table[i], table[size - 1 - i]);
  DebugPrintTable("Reverse Table[] = ", table, size);
}
