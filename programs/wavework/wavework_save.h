// WAVEWORK's output: the processing-history text of a run and the writers
// that save the current file's grid in its input's storage format.
#pragma once

#include <string>
#include <vector>

#include "platform.h"
#include "wavework_params.h"

// Longest history text, closing newline included.
constexpr size_t kHistTextMax = 511;

// Builds the history text of the current file into InfoPtr->hist_text from
// the steps as they ran on it (file_proc; the queue itself when the file
// was not fitted) and the time `now`:
// the version line, "INPUT: <name>", "DATA NOT PROCESSED" for an empty
// queue or one line per step, and a closing newline.  Step lines that would
// take the text past 510 characters are left out (later, shorter ones are
// still tried); an over-long input name is cut so the text stays within
// kHistTextMax characters.
void BuildHistText(WaveworkInfo* InfoPtr, const LocalTime& now);

// Writes the current file (dat_outfilename at file_index; hd_outfilename for
// DT1) from the grid, in the input's storage format, with the history text
// built for the current time.  0, 1 (unknown storage format) or 2 (the
// writer failed: its message has been printed and logged).
int SaveGprData(WaveworkInfo* InfoPtr);
// The writers for one format each; statuses as in their message tables.
int SaveDztData(WaveworkInfo* InfoPtr);
int SaveDt1Data(WaveworkInfo* InfoPtr);
int SaveSgyData(WaveworkInfo* InfoPtr);

extern const char* const SaveGprDataMsg[3];
extern const char* const SaveDztDataMsg[4];
extern const char* const SaveDt1DataMsg[6];
extern const char* const SaveSgyDataMsg[6];

// Caps of what a saved DZT header copies from its input's: the text and
// the coded history at most kHistTextMax bytes each, at most 8 gain points.
constexpr size_t kSaveGainPointsMax = kDztLikeGainPoints;
