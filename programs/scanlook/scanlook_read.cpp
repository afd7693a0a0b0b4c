// SCANLOOK's SEG-Y test and size test.  The reel header is read by the
// library; the statuses and what makes a reel acceptable here (sample
// formats 1 to 4, a sample count read as a signed number) are SCANLOOK's.
#include <cstdint>
#include <cstdio>

#include "scanlook_info.h"

int TestSegyFile(bool& byte_swap, int64_t& num_scans, SegyReelHdr& reel, FILE* fp) {
  byte_swap = false;
  num_scans = 0;
  int byte_order = 0;
  int64_t traces = 0;
  // The text stays as stored; a format code above 255 read unsigned marks
  // a big-endian file, whose binary header is then reversed.
  const int status =
      GetSegyReelHdr(&byte_order, &traces, &reel, fp, {.ebcdic_to_ascii = false, .order_by_unsigned_format = true});
  std::rewind(fp);
  if (status == 1 || status == 2) return kSegyReelUnreadable;
  byte_swap = byte_order == 1;
  const int format = GetLeU16(&reel.b[kSgyFormatCode]);
  if (format < 1 || format > 4) return kSegyFormatUnknown;
  if (reel.I16(kSgySamplesPerTrace) < 1) return kSegyFormatUnknown;
  if (status != 0) return kSegySizeUnknown;
  num_scans = traces;
  return kScanTestAccepted;
}

int TestFileSize(int64_t& bytes, FILE* fp) {
  bytes = StreamSize(fp);
  return bytes >= 511 ? kScanTestAccepted : kScanTestRejected;
}
