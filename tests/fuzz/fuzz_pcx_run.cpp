// The PCX run decoder over arbitrary streams, in buffers of a size the
// input's first byte picks; and the encoder's output decoded back to the row
// it came from.
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "pcx_io.h"

GPR_FUZZ_TARGET() {
  if (size == 0) return;
  const int chunk = data[0] + 1;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  PcxResetRun();
  std::istringstream in(bytes);
  std::vector<uint8_t> buf(chunk);
  for (;;) {
    const int got = PcxReadRun(buf.data(), chunk, in);
    if (got < 0) break;
    if (got != chunk) std::abort();  // a full buffer or a failure, nothing between
  }

  // The rest of the input as one row: encoded and decoded it comes back.
  const std::vector<uint8_t> row(data + 1, data + size);
  std::vector<uint8_t> coded;
  if (PcxEncodeLine(row.data(), coded, row.size()) > 2 * row.size()) std::abort();
  PcxResetRun();
  std::istringstream back(std::string(coded.begin(), coded.end()));
  std::vector<uint8_t> decoded(row.size());
  if (!row.empty() && PcxReadRun(decoded.data(), int(row.size()), back) != int(row.size()))
    std::abort();
  if (decoded != row || back.peek() != std::char_traits<char>::eof()) std::abort();
  PcxResetRun();
}
