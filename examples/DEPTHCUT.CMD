; DEPTHCUT.CMD - an example command file for DEPTHCUT, with every keyword.
;
; Run it where the profiles it names are:  depthcut DEPTHCUT.CMD
; make demo runs it on ten site lines (demo_out/depthcut/LINE0.DZT ...).
;
; Rules of the format
; - A line with an equals sign is a setting: keyword, equals sign, value.
;   Keywords may be written in any letter case.
; - Every other line is skipped, so notes like these go on lines of their own
;   that hold no equals sign.  After a quoted value a semicolon starts a note.
; - File names of outputs are in double quotes; the input list is not.
; - A value that is not accepted leaves the setting as it was.

; ---------------------------------------------------------------- run
; Unattended: no prompt before the work, no page pauses.
batch = "TRUE"
; Prints how each line is read and every cell's value, and writes vol.txt.
debug = "FALSE"

; ---------------------------------------------------------------- inputs
; The profiles: DZT, DT1 (with its HD file) or SEG-Y.  Each is positioned by
; the MRK file (tick trace numbers) and the XYZ file (where each tick was
; surveyed) of its name: LINE0.DZT with LINE0.MRK and LINE0.XYZ.  The count
; comes first; names are separated by blanks and may go on over the next
; lines.
num_input_files = 10
input_filelist[] = LINE0.DZT LINE1.DZT LINE2.DZT LINE3.DT1 LINE4.DZT
                   LINE5.DZT LINE6.SGY LINE7.DZT LINE8.DZT LINE9.DZT

; ---------------------------------------------------------------- outputs
; Every output goes into this folder, made when missing (relative to the
; folder DEPTHCUT is started in); the names below are file names in it,
; without a folder.
out_directory = "slices"
; Slice files: the template (six characters at most) and the slice number,
; ZSLICE01.TXT, ZSLICE02.TXT ...  TXT slices list each cell's centre and
; value / 8; PCX slices are images of value / 256 (red low, green middle,
; blue high).
txt_outfilename = "zslice"
pcx_outfilename = "zslice"
; The whole volume: T3D one byte a cell (value / 256), SLD one 16-bit
; little-endian word a cell.
t3d_outfilename = "site"
sld_outfilename = "site"
; The report; left out, the first input's name with .INF.
inf_outfilename = "site.inf"
; Accepted and not used.
bin_outfilename = "site"
; Refuse to replace any output that exists.
overwrite_protect = "FALSE"

; ---------------------------------------------------------------- the grid
; Cells from first to last in each direction (X and Y in metres, Z in ns
; of two-way time).  Only the slicing direction may have one cell.
x_first = 0
x_last = 4
x_columns = 40
y_first = -0.125
y_last = 2.375
y_rows = 10
z_first = 0
z_last = 50
z_layers = 10
; Search box around each cell centre; 0 makes it one cell.  The traces in
; the X-Y box are averaged into the cell's trace; the samples in the Z box
; make its value.
box_xsize = 0
box_ysize = 0
box_zsize = 0
; Time of the first sample of every trace, ns.
start_time = 0
; "X", "Y" or "Z" (or 0, 1, 2): slices perpendicular to that axis.
slice_direction = "Z"

; ---------------------------------------------------------------- amplitudes
; "NONE", "ABS", "SQUARE", "INST" (instantaneous amplitude) or "POWER"
; (instantaneous power), or 0 to 4.
twarp_method = "ABS"
; Replace each averaged trace by the curve through its peaks.
envelope = "FALSE"
; Remove each profile's mean trace first.
background = "FALSE"
; Stretch the volume's values over 0 .. 65535, then multiply them.
expand = "TRUE"
multiply = 1.0
