// Writing a synthetic survey (survey_model.h) to a radar file.  The file is
// streamed a run of traces at a time, so a survey of any size needs only
// one run of memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"
#include "survey_model.h"

struct SurveyFileOptions {
  SurveyParams model;  // the line: traces, samples, window, seed, ticks ...
  int bits = 16;       // sample width: 8, 16 or 32
  int channels = 1;    // 1-4; channel c is the same model with seed + c
  // Laid out as current field units write: a DZT of 16 bits counts its
  // scans in sample 0 and marks a scan by 0x6400 in sample 1 (0 on the
  // others; DztMarkStyle::kScanCounter); a DZT of 32 bits gets the
  // extended header (the scans start at kRecentDztHeaderKb kilobytes), its
  // range-gain block there beyond the 1024 header bytes (rh_rgain 2048), no
  // text and signed samples; a DT1 gets trace headers that do not repeat the trace
  // number in word 6 (kRecentDt1Word6 there) and hold no time window.
  bool recent = false;
  // The line's peak: the stored value of its largest sample magnitude away
  // from the zero level (0: amplitude 1, the direct wave's peak, is stored
  // as kUnitShare of half the sample range).  A current unit's 32-bit line
  // peaks at about 2,000,000, some 21 of the 32 bits.
  double amplitude = 0.0;
};
constexpr int kRecentDztHeaderKb = 128;
// The one range-gain point of a current unit's 32-bit DZT, in dB.
constexpr float kRecentDztGainDb = 12.0f;
constexpr float kRecentDt1Word6 = 800.0f;

// Stored value of every sample of `trace`: the model's amplitude around the
// mid value of unsigned `bits`-bit samples (around 0 for signed ones, as
// two's complement), with the marker words of the suite in samples 0 and 1
// (all ones; 0xE8 or 0xF1 in the high byte).  `unit` is the stored value of
// the model's amplitude 1 (0: kUnitShare of half the range); values beyond
// the sample range are clipped to it.
void SurveyTraceStored(const SurveyModel& m, int64_t trace, int bits, uint32_t* out, bool is_signed = false,
                       double unit = 0.0);

// The largest magnitude of the models' samples over every trace, from
// sample `first` on (2 in a DZT, whose first two samples are marker words).
double SurveyModelPeak(const std::vector<SurveyModel>& models, int first);
// The stored value of amplitude 1 that makes the models' line peak at
// `amplitude` (SurveyFileOptions); 0 when no amplitude is asked for.
double SurveyStoredUnit(const std::vector<SurveyModel>& models, int first, double amplitude);

// Writes the survey as a DZT file.  Returns 0, or a status of
// SaveDztFileMsg (the writer's), or -1 for options it cannot write (the
// reason in `error`).  The Stage form writes it whole into `out`, opened
// on `filename`, and leaves it to be put in place with the other files of
// its set (CommitOutputs); the Write form puts it in place itself.
int StageDztSurvey(const char* filename, const SurveyFileOptions& opt, OutputFile& out, std::string* error);
int WriteDztSurvey(const char* filename, const SurveyFileOptions& opt, std::string* error);

// Signed 16-bit samples of `trace` (DT1 and SEG-Y hold no marker words),
// `unit` as in SurveyTraceStored.
void SurveyTraceSigned16(const SurveyModel& m, int64_t trace, int16_t* out, double unit = 0.0);

// The DT1 and SEG-Y writers' statuses: a header writer's status comes back
// offset by kSurveyHeaderStatusBase; a failed write is kSurveyWriteFailed.
constexpr int kSurveyHeaderStatusBase = 10;
constexpr int kSurveyWriteFailed = 20;

// Writes the survey as a pulseEKKO DT1 file with its HD file (the DT1
// name's last ".DT1" becomes ".HD"), or as a little-endian SEG-Y file of
// 16-bit integers.  One channel, 16 bits.  Returns 0, -1 for options they
// cannot write (reason in `error`), or the status of SaveSsHdFile /
// SetSgyFileHeader plus kSurveyHeaderStatusBase, or kSurveyWriteFailed.
// The Stage forms write into outputs they open (the DT1 into `out`, its
// HD into `hd`) and leave them to be put in place as one set, as
// StageDztSurvey does.
int StageDt1Survey(const char* filename, const SurveyFileOptions& opt, OutputFile& out, OutputFile& hd,
                   std::string* error);
int StageSegySurvey(const char* filename, const SurveyFileOptions& opt, OutputFile& out, std::string* error);
int WriteDt1Survey(const char* filename, const SurveyFileOptions& opt, std::string* error);
int WriteSegySurvey(const char* filename, const SurveyFileOptions& opt, std::string* error);
