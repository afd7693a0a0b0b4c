/*
 * Makes SEG-Y reel headers for tests, either by passing a ReelHeaderFixture's fields to
 * SetSgyFileHeader or by copying card text directly into the text part of a blank header.
 */
#include "reel_header_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {
// Passes an empty string as null, which is how the fixture marks the free text as absent.
const char* OrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }
}  // namespace

SegyReelHdr BuildReelHeader(const ReelHeaderFixture& s) {
  SegyReelHdr h;
  GprHeaderValues v;
  v.day = s.day, v.month = s.month, v.year = s.year;
  v.num_traces = s.traces, v.num_samples = s.samples, v.time_zero_sample = s.time_zero;
  v.total_time_ns = s.window_ns;
  v.start_pos = s.start, v.final_pos = s.final_pos, v.step_size = s.step, v.pos_units = s.units;
  v.ant_freq = s.freq, v.ant_sep = s.sep, v.pulser_voltage = s.volts, v.num_stacks = s.stacks;
  v.survey_mode = s.mode, v.proc_hist = s.hist, v.source_filename = s.source;
  v.job_number = s.job, v.title1 = s.title1, v.title2 = s.title2;
  v.traces_per_sec = s.tps, v.meters_per_mark = s.mpm;
  v.gain_pts = s.gain;
  int status = SetSgyFileHeader(v, OrNull(s.text), kSgyFormatInt16, &h);
  // The status is used as an index into SetSgyFileHeaderMsg to print the builder's own reason. The
  // header is returned even when the builder fails.
  EXPECT_EQ(status, 0) << SetSgyFileHeaderMsg[status];
  return h;
}

SegyReelHdr CardsReelHeader(const std::vector<std::string>& cards, bool prefix) {
  SegyReelHdr h;
  // Blanks the whole text part first, so short cards and cards beyond `cards` are filled with
  // spaces.
  std::memset(h.b, ' ', kSegyTextBytes);
  for (int k = 1; k <= kSegyCardCount; ++k) {
    std::string text;
    if (prefix) {
      char p[16];
      // For k = 3 the prefix is "C03 ".
      std::snprintf(p, sizeof p, "C%02d ", k);
      text = p;
    }
    if (size_t(k) <= cards.size()) text += cards[k - 1];
    // Text longer than a card is cut at the card width, so it never runs into the next card.
    std::memcpy(h.b + (k - 1) * kSegyCardWidth, text.data(), std::min<size_t>(text.size(), kSegyCardWidth));
  }
  return h;
}
