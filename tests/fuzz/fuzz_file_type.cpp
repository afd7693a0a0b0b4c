// Storage-format recognition of any file (a DT1 with its HD text).
#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteRadarFile(FuzzSplit(data, size));
  int header_bytes, num_hdrs, trace_header_bytes, samples, channels, num_traces, data_type, window, format;
  GetGprFileType(&header_bytes, &num_hdrs, &trace_header_bytes, &samples, &channels, &num_traces, &data_type,
                 &window, &format, path.c_str());
}
