; RADWIGL.CMD - the second viewport of examples/RADSCOPE.CMD: the same line
; as wiggle traces in distance along it, with a diffraction hyperbola.
; RADSCOPE reads it because RADSCOPE.CMD names it as its next command file.

; ---------------------------------------------------------------- files
data_infilename = "PAGE.DZT"
; The tick marks (trace numbers) and their surveyed positions: coordinate
; mode 4 spreads the positions over the traces between marks.
mrk_infilename = "PAGE.MRK"
xyz_infilename = "PAGE.XYZ"
coord_mode = 4
; Every fourth trace is drawn (three skipped after each).
skip_traces = 3

; ---------------------------------------------------------------- wiggles
; Wiggle traces instead of an image: their width, and 1 hatches
; the half on the right of each trace (-1 the left half, 0 neither).
display_wiggle = "TRUE"
wiggle_width = 3
wiggle_fill = 1

; ---------------------------------------------------------------- viewport
vx1 = 75
vx2 = 128
vy1 = 15
vy2 = 85
title = "Wiggles with a hyperbola"
laxis_tick_show = "TRUE"
laxis_tick_ano = "TRUE"
baxis_title = "Distance (m)"
baxis_tick_show = "TRUE"
baxis_tick_ano = "TRUE"

; ---------------------------------------------------------------- hyperbola
; The diffraction of a point 1 m deep at 4 m along the line, for a wave
; speed of 0.1 m/ns.
plot_hyperbola = "TRUE"
hyp_vel = 0.1
obj_depth = 1
obj_loc = 4
