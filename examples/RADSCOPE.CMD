; RADSCOPE.CMD - an example command file for RADSCOPE: one page of a survey
; line, an image with axes and a title on the left, chained to RADWIGL.CMD
; for the same line as wiggle traces in distance on the right.
;
; Run it where the files it names are:  radscope RADSCOPE.CMD
; make demo runs it on a generated line with tick marks and their surveyed
; positions (demo_out/PAGE.DZT, PAGE.MRK and PAGE.XYZ); the page is written
; as PAGE.EPS and as the 256-colour PAGE.PCX.
;
; The format is that of every command file (see README.md, "Command files"):
; a line with an equals sign is a setting, every other line is skipped, file
; names are in double quotes, and a value that is not accepted leaves the
; setting as it was.  Each viewport has a command file of its own;
; next_cmd_filename names the next one.  README.md, its section "RADSCOPE"
; and "RADSCOPE's page" within it, tells the rest.

; ---------------------------------------------------------------- run
; "TRUE": no prompt and no key waits (the page is not shown on a screen).
batch = "TRUE"
; "TRUE": no parameter summary.
display_none = "TRUE"
; The screen mode the page is laid out for: 261 is 1024 x 768.
video_mode = 261

; ---------------------------------------------------------------- files
; The radar file of this viewport.
data_infilename = "PAGE.DZT"
; The page as an EPS file and as a PCX picture (the names are used as written).
eps_outfilename = "PAGE.EPS"
pcx_outfilename = "PAGE.PCX"
; The command file of the next viewport on the same page.
next_cmd_filename = "RADWIGL.CMD"

; ---------------------------------------------------------------- viewport
; Where the viewport lies on the page, in hundredths of the page's shorter
; side from its lower left corner: left, right, bottom, top.
vx1 = 12
vx2 = 65
vy1 = 15
vy2 = 85
; The title above the viewport and the caption under the page.
title = "Survey line as an image"
caption = "RADSCOPE demo page: one survey line as an image and as wiggle traces"

; ---------------------------------------------------------------- axes
; Left axis: time; bottom axis: trace number (coordinate mode 1, the
; default).  _tick_show draws the tick marks, _tick_ano their numbers.
laxis_title = "Time (ns)"
laxis_tick_show = "TRUE"
laxis_tick_ano = "TRUE"
baxis_title = "Trace number"
baxis_tick_show = "TRUE"
baxis_tick_ano = "TRUE"
