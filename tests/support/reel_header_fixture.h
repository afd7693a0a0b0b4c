// SEG-Y reel headers for tests of the card readers: one built by
// SetSgyFileHeader from a record of its arguments, or one whose text cards
// are given line by line.
#pragma once

#include <string>
#include <vector>

#include "radarfile.h"

// The arguments of SetSgyFileHeader, every text given (empty = absent).
struct ReelHeaderFixture {
  int day = 15, month = 6, year = 95;
  long traces = 512, samples = 256, time_zero = 12;
  int window_ns = 100;
  double start = 1.5, final_pos = 52.25, step = 0.1;
  std::string units = "meters";
  double freq = 450.0, sep = 0.3, volts = 400.0;
  int stacks = 8;
  std::string mode = "Reflection";
  std::string hist;
  std::string text;
  std::string job = "JOB 17";
  std::string title1 = "LINE A";
  std::string title2 = "North part";
  std::string source;
  double tps = 0.0, mpm = 0.0;
  std::vector<double> gain;
};

// Builds the header with SetSgyFileHeader (16-bit samples); the test fails
// when the builder refuses the arguments.
SegyReelHdr BuildReelHeader(const ReelHeaderFixture& desc);

// A header whose cards hold `cards` (card 1 first, the rest blank).  With
// `prefix` each card starts with "Cnn " before its text; without it the text
// starts in the card's first column.  The binary part is zero.
SegyReelHdr CardsReelHeader(const std::vector<std::string>& cards, bool prefix = true);
