; TRACEWARP.CMD - an example command file for TRACEWARP, with every keyword.
;
; Run it where the files it names are:  tracewarp TRACEWARP.CMD
; make demo runs it on the demo survey line stored as DT1 with its HD file
; (demo_out/SURVEY.DT1, one trace every 0.02 m by its HD's step): the line
; is resampled into bins 0.05 m apart.
;
; The format is that of every command file (see README.md, "Command files"):
; a line with an equals sign is a setting, every other line is skipped, file
; names are in double quotes, and a value that is not accepted leaves the
; setting as it was.

; ---------------------------------------------------------------- run
; "TRUE" (or 1): no prompt before the work starts, no page pauses.
batch = "TRUE"
; "TRUE": prints how each line is read and waits for keys (testing only).
debug = "FALSE"
; "TRUE" shows nothing more today; kept for old command files.
show_stats = "FALSE"

; ---------------------------------------------------------------- input
; The radar file: DZT, DT1 (its HD file is found beside it), SEG-Y, or a raw
; file described below.
dat_infilename = "SURVEY.DT1"
; Tick marks (MRK: trace numbers) and their surveyed coordinates (XYZ),
; one position per mark.  Without them the positions come from the step
; the data file's header gives (an HD file's STEP SIZE USED, a DZT's
; scans per metre).
mrk_infilename = ""
xyz_infilename = ""
; The channel of a multi-channel DZT file, counted from 0.
channel = 0

; ---------------------------------------------------------------- raw input
; For a raw file ("TRUE" below) its layout: bytes before the first trace,
; bytes of header in front of every trace, samples per trace, time window in
; ns, and the sample type (1 and -1 signed and unsigned 8-bit, 2 and -2
; 16-bit, 3 and -3 32-bit, -5 12-bit, -6 24-bit, 4 and 8 floats).  Values
; that are not accepted (such as the zeros here) leave the settings unset,
; and a file the suite recognises ignores them.
other_format = "FALSE"
file_header_bytes = 0
trace_header_bytes = 0
samples_per_trace = 0
total_time = 0
input_datatype = 0

; ---------------------------------------------------------------- output
; The resampled file, in the input's format (a DT1 output gets its HD file);
; MRK and XYZ files of the new traces are written beside it.
dat_outfilename = "WARPED.DT1"

; ---------------------------------------------------------------- bins
; 0 resamples along X, 1 along Y.
spatial_dir = 0
; The first and the last bin centre and the distance between bin centres;
; "INVALID_VALUE" takes the first or last position from the marks.
spatial_start = 0
spatial_stop = 11.95
spatial_step = 0.05
; The width of one bin (0 is not accepted: the width is then the step).
bin_size = 0.05
