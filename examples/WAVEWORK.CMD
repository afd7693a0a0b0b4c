; WAVEWORK.CMD - an example command file for WAVEWORK, with every keyword.
;
; Run it where the files it names are:  wavework WAVEWORK.CMD
; "make demo" runs it on the survey line it generates (demo_out/SURVEY.*).
;
; Rules of the format
; - A line with an equals sign is a setting: keyword, equals sign, value.
;   Keywords may be written in any letter case.
; - Every other line is skipped, so notes like these go on lines of their own
;   that hold no equals sign.  After a quoted value a semicolon starts a note.
; - Yes/no values are written "TRUE" or "FALSE", with the double quotes.
; - A list keyword (its name ends in []) reads as many items as its count
;   keyword gave; the count must come first.  Items are separated by blanks
;   and may go on over the next lines, up to the next setting line.
; - The processing steps run in the order of their lines.  A step keyword
;   given twice runs twice; a value that switches a step off queues nothing.

; ---------------------------------------------------------------- the run
; TRUE prints how every line is read and waits for keys (for testing).
debug = "FALSE"
; TRUE skips the prompt and the page pauses (unattended runs).
batch = "TRUE"

; ---------------------------------------------------------------- files
; How many files; both lists hold this many names.
num_input_files = 3
; Input files: DZT, DT1 (with its HD file beside it) or SEG-Y.
input_filelist[] = SURVEY.DZT SURVEY.DT1 SURVEY.SGY
; One output per input, written in the format of its input; no output may
; also be an input.
output_filelist[] = PROC.DZT PROC.DT1 PROC.SGY
; The channel of a DZT file to process, counted from 1 (other formats have one).
channel = 1

; ---------------------------------------------------------------- steps in use
; Band-pass filter in MHz: each pair of cutoffs queues one filter step.
low_freq_cutoff = 100
high_freq_cutoff = 800
; TRUE tapers the first and last 12 samples of each trace before filtering;
; the last value given applies to every filter step of the run.
preprocFFT = "TRUE"
; Subtract the mean trace of the file (ringing, direct-wave banding).
glob_bckgrnd_rem = "TRUE"
; A range gain rising with time: 3 points in dB, spread evenly down the trace.
num_gain_on = 3
gain_on[] = 0 12 24
; Smoothing along each trace, Hann-weighted; half-width in samples, 2 or more.
vsmooth = 2

; ---------------------------------------------------------------- steps not used
; Each value below leaves its step out; the note says what the step does.
;
; Smoothing across traces, Hann-weighted; half-width in traces, 2 or more.
hsmooth = 0
; Shift each trace so that its mean becomes this value.  The quoted text
; INVALID_VALUE means not given.
amp_adjust = "INVALID_VALUE"
; Subtract a running mean of this many traces (odd; even is raised by one;
; 1 or less is off; wider than the file works as the global removal).
wind_bckgrnd_rem = 0
; Multiply every sample by this factor (0 and 1 are off).
amp_scale = 1.0
; Average each group of this many neighbouring traces into one (fewer traces).
stack = 0
; Median across this many traces (odd; even is raised by one; 0 is off).
spatial_median = 0
; Median along each trace over this many samples (odd; even is raised by one).
temporal_median = 0
; Remove a range gain: count of points (0, or 2 or more), then the points in dB.
num_gain_off = 0
gain_off[] = 0 0
; Move the samples of every trace down (positive) or up (negative) by this
; many samples; the emptied samples become 0.
samp_slide = 0
; Scale every trace to the sum of absolute values of this trace (from 0);
; -2 is the middle trace, -3 the last one, -1 is off.
trace_equalize = -1
; Replace each trace by its instantaneous amplitude (envelope) or power;
; only one of the two can be TRUE.
inst_amp = "FALSE"
inst_pow = "FALSE"
; Keep only the running mean of this many traces (odd; 1 or less is off).
wind_forgrnd_rem = 0
; Replace every trace by the mean trace of the file.
glob_forgrnd_rem = "FALSE"
