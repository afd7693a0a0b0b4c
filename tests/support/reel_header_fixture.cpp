#include "reel_header_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {
const char* OrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }
}  // namespace

SegyReelHdr BuildReelHeader(const ReelHeaderFixture& s) {
  SegyReelHdr h;
  int status = SetSgyFileHeader(
      s.day, s.month, s.year, s.traces, s.samples, s.time_zero, s.window_ns, s.start, s.final_pos,
      s.step, OrNull(s.units), s.freq, s.sep, s.volts, s.stacks, OrNull(s.mode), OrNull(s.hist),
      OrNull(s.text), OrNull(s.job), OrNull(s.title1), OrNull(s.title2), OrNull(s.source), s.tps,
      s.mpm, int(s.gain.size()), s.gain.empty() ? nullptr : s.gain.data(), kSgyFormatInt16, &h);
  EXPECT_EQ(status, 0) << SetSgyFileHeaderMsg[status];
  return h;
}

SegyReelHdr CardsReelHeader(const std::vector<std::string>& cards, bool prefix) {
  SegyReelHdr h;
  std::memset(h.b, ' ', kSegyTextBytes);
  for (int k = 1; k <= kSegyCardCount; ++k) {
    std::string text;
    if (prefix) {
      char p[8];
      std::snprintf(p, sizeof p, "C%02d ", k);
      text = p;
    }
    if (size_t(k) <= cards.size()) text += cards[k - 1];
    std::memcpy(h.b + (k - 1) * kSegyCardWidth, text.data(), std::min<size_t>(text.size(), kSegyCardWidth));
  }
  return h;
}
