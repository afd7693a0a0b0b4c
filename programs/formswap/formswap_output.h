// FORMSWAP's conversion of one described input into the outputs its output
// name selects: the output headers, then the streamed traces.
#pragma once

#include <string>
#include <vector>

#include "formswap_info.h"
#include "formswap_stream.h"

// Converts the input the record describes.  Every output is written under a
// temporary name and takes its own name only when the whole conversion
// succeeded; on failure none is left behind.  Status 0..14 (ConvertGprDataMsg).
int ConvertGprData(FormswapInfo* InfoPtr);
extern const char* const ConvertGprDataMsg[15];

// The scan layout of a described input (DT1 and SEG-Y inputs are one channel).
ScanLayout LayoutOfInput(const FormswapInfo& rec);

// Values of the DZT output header that follow from the description.
struct DztOutputPlan {
  int out_samples = 0;       // power of two, 0 when the input has too many samples
  int datatype = -2;         // -1 (8-bit) or -2 (16-bit)
  int bits = 16;
  int zero = 32768;
  double range = 0.0;        // ns: the input's sample interval kept over the output count
  double position = 0.0;     // ns
  std::string text;          // the header's text block
  std::vector<float> gain;   // dB
};
DztOutputPlan PlanDztOutput(const FormswapInfo& rec);

// The history text written into HD files and SEG-Y cards: a DZT input's
// coded history decoded (its text when that decodes to nothing), else the
// record's history.
std::string HistoryText(const FormswapInfo& rec);
