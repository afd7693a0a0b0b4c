// The data pattern of the viewer probe's generated file, shared by the probe
// and the tests that compute what its screens must show.
#pragma once

// Display value (20..219) of sample s of scan k; the file holds it in the
// high byte of each 16-bit DZT sample.
inline int ViewProbeValue(int k, int s) { return 20 + (k * 7 + s * 3) % 200; }
