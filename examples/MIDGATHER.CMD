; MIDGATHER.CMD - an example command file for MIDGATHER, with every keyword.
;
; Run it where the files it names are:  midgather MIDGATHER.CMD
; make demo runs it on four generated common-offset lines
; (surveygen with offsets 0.2, 0.5, 0.8 and 1.1 m).
;
; The format is that of every command file (see README.md, "Command files"):
; a line with an equals sign is a setting, every other line is skipped, file
; names are in double quotes, and a value that is not accepted leaves the
; setting as it was.

; ---------------------------------------------------------------- run
; "TRUE": no prompt before the work starts, no page pauses.
batch = "TRUE"
; "TRUE": prints how each line is read and waits for keys (testing only).
debug = "FALSE"
; "TRUE": no parameter summary and no prompt.
display_none = "TRUE"

; ---------------------------------------------------------------- files
; The common-offset lines (at least three 16-bit DZT files of the same
; traces, samples and time window), in the order of their offsets; the count
; comes first and the names may go on over the next lines.
num_input_files = 4
input_filelist[] = OFFSET0.DZT OFFSET1.DZT
                   OFFSET2.DZT OFFSET3.DZT
; The result: the stacked section, then the gathers and the corrected
; gathers, in one DZT file; the report goes beside it as STACK.INF.
dzt_outfilename = "STACK.DZT"
; The channel of multi-channel files, counted from 0.
channel = 0
; The sample of time zero (0: the first sample after the two mark samples).
samp_first = 0

; ---------------------------------------------------------------- geometry
; The antenna separation of the first file and its increase from one file
; to the next, in metres.
offset_first = 0.2
offset_incr = 0.3
; The position of the first trace and the distance between traces, metres.
pos_start = 0
pos_step = 0.05

; ---------------------------------------------------------------- correction
; The velocity of the moveout correction (0.01 to 0.30 m/ns).
velocity = 0.1
; The mute limit: the stretch a corrected sample may have before it is
; left out.
mute = 1000

; ---------------------------------------------------------------- range gain
; A gain that moves down the traces, as in SPEEDFIT.CMD: rg_num_on 2 switches
; it on, rg_on[0] and rg_on[1] are the gains in whole dB at rg_start_samp and
; rg_stop_samp of trace rg_start_trace, moving down rg_step samples per trace.
rg_num_on = 0
rg_on[0] = 0
rg_on[1] = 12
rg_start_trace = 0
rg_start_samp = 0
rg_stop_samp = 0
rg_step = 0
