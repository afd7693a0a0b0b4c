// The DZT header reader for every channel, and the header listing of what
// it accepts.
#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteFile("in.dzt", data, size);
  const std::string listing = FuzzWorkDir() + "/listing.txt";
  for (int channel = 0; channel < 5; ++channel) {
    int num_hdrs = 0, num_traces = 0, header_bytes = 0;
    DztHdr hdr;
    int status = ReadOneDztHeader(path.c_str(), &num_hdrs, &num_traces, channel, &header_bytes, &hdr);
    if (status != 0 && status < 9) continue;  // an error; 9 and above are warnings
    PrintOneDztHeader(header_bytes, num_traces, listing.c_str(), path.c_str(), hdr);
  }
}
