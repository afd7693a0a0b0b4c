; SPEEDFIT.CMD - an example command file for SPEEDFIT, with every keyword.
;
; Run it where the files it names are:  speedfit SPEEDFIT.CMD
; make demo runs it on a generated common-midpoint gather
; (surveygen --cmp: reflectors at 0.12, 0.10 and 0.085 m/ns).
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
display_none = "FALSE"

; ---------------------------------------------------------------- files
; The common-midpoint gather: a 16-bit DZT file whose traces were recorded
; at growing antenna separations.
dzt_infilename = "CMP1.DZT"
; The result: the gather, its gained copy, one corrected gather per velocity
; and the velocity spectrum, one after another in one DZT file.  The report
; goes beside it with the extension INF (here CMPVEL.INF).
dzt_outfilename = "CMPVEL.DZT"
; The channel of a multi-channel file, counted from 0.
channel = 0

; ---------------------------------------------------------------- gather
; The sample of time zero (0: the first sample after the two mark samples).
samp_first = 0
; The traces to use, counted from 0 (trace_last 0: up to the last trace).
trace_first = 0
trace_last = 0
; The antenna separation of the first trace used and its increase per
; trace, in metres.
pos_start = 0
pos_step = 0.05

; ---------------------------------------------------------------- velocities
; The first velocity (0.01 to 0.30 m/ns), the increase per panel and the
; number of panels: here 0.05 to 0.20 m/ns.
vel_start = 0.05
vel_step = 0.005
vel_num = 31
; The mute limit: the stretch a corrected sample may have before it is
; left out (large: nothing is muted).
mute = 100000

; ---------------------------------------------------------------- range gain
; A gain that moves down the traces, applied to the gained copy before the
; correction: rg_num_on 2 switches it on (any other value: no gain), rg_on[0]
; and rg_on[1] are the gains in whole dB at rg_start_samp and rg_stop_samp of
; trace rg_start_trace, and the window moves down rg_step samples per trace.
rg_num_on = 0
rg_on[0] = 0
rg_on[1] = 12
rg_start_trace = 0
rg_start_samp = 0
rg_stop_samp = 0
rg_step = 0
