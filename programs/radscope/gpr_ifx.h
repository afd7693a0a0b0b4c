// Amplitude-to-colour tables: each entry, indexed by an image byte, holds
// the colour index (0..255 of the palette) that byte is drawn in.  The
// table's centre (zero amplitude) is index 127.
#pragma once

// Grey-scale table: identity for range 255, a linear ramp over `range`
// levels around the centre for other positive ranges, and the EPC table
// (white band around zero amplitude, then a ramp down to 255 - contrast)
// for range 0.  `size` must be 256.
void GrayScaleTable(int* table, int size, int range, int epc_threshold, int epc_contrast, int epc_sign,
                    double epc_gain);
// Stretches the entries within `local_offset` of mid-grey by `local_change`
// grey levels; nothing when either is 0.  `size` must be 256.
void LocalStretchTable(int* table, int size, double local_offset, double local_change);
// Adds `brightness` to every entry, limited to 0..255.
void BrightenTable(int* table, int size, int brightness);
// Mirrors the table: entry i and entry size - 1 - i change places.
void ReverseTable(int* table, int size);
