; GRIDFILL.CMD - an example command file for GRIDFILL, with every keyword.
;
; Run it where the files it names are:  gridfill GRIDFILL.CMD
; make demo runs it on the stations PATHGEN writes (demo_out/STATIONS.XYZ).
;
; Rules of the format
; - A line with an equals sign is a setting: keyword, equals sign, value.
;   Keywords may be written in any letter case.
; - Every other line is skipped, so notes like these go on lines of their own
;   that hold no equals sign.  After a quoted value a semicolon starts a note.
; - File names are in double quotes.
; - The list keyword out_indep[] reads as many numbers as num_out gave; the
;   count must come first.  Numbers are separated by blanks and may go on
;   over the next lines, up to the next setting line.  A list with fewer
;   numbers than the count is dropped.
; - A value that is not accepted leaves the setting as it was.

; ---------------------------------------------------------------- files
; The surveyed points: an XYZ file (a count, then "x y z" per line), or for
; indep_value 5 an XYZP file (a count, then "x y z p" per line).
xyz_infilename = "STATIONS.XYZ"
; The new points, written as an XYZ file; it must not be the input file.
xyz_outfilename = "TRAVERSE.XYZ"

; ---------------------------------------------------------------- method
; 1 straight lines between neighbouring points (outputs beyond the ends
; extend the end segments); 2 a natural cubic spline through at least three
; points (every output inside the input's range, in increasing or
; decreasing order).
interp_method = 1
; What the output positions are given in: 1 X, 2 Y, 3 Z, 4 the distance
; travelled along the points from the first one, 5 the fourth column P.
; The input's values of it must increase or decrease from point to point.
indep_value = 4

; ---------------------------------------------------------------- positions
; Number of output points.
num_out = 11
; The first and the last position; the positions in between are evenly
; spaced.  Both ends must lie within the input's first and last value.
out_start = 0
out_stop = 150
; Instead of out_stop, out_step may give the distance between positions
; (the last position then follows from it), or out_indep[] may list every
; position, num_out numbers; only the first and the last of the list are
; checked against the input's range.  For example, in place of out_stop:
out_step = 15
