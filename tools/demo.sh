#!/bin/sh
# Runs the suite's main job on sample data the project generates itself.
# Usage: demo.sh <bin folder> <output folder>
set -eu
bin=$(cd "$1" && pwd)
examples=$(cd "$(dirname "$0")/../examples" && pwd)
mkdir -p "$2"
# Absolute, since several steps run their programs from inside the folder.
out=$(cd "$2" && pwd)
echo "Demo output folder: $out"

# A 16-bit two-channel survey line with a tick every 50 traces.
"$bin/surveygen" --traces=400 --samples=512 --channels=2 --seed=7 "$out/LINE01.DZT"
"$bin/probefile" "$out/LINE01.DZT"

# The main job: WAVEWORK runs one processing queue over the same survey
# line stored as DZT, as DT1 with its HD file, and as SEG-Y, with the example
# command file that lists every keyword; FORMSWAP's example converts two of
# them.
echo
echo "== WAVEWORK: processing one line in three storage formats"
"$bin/surveygen" --format=dzt --traces=600 --samples=512 --seed=11 "$out/SURVEY.DZT" > /dev/null
"$bin/surveygen" --format=dt1 --traces=600 --samples=512 --seed=11 "$out/SURVEY.DT1" > /dev/null
"$bin/surveygen" --format=segy --traces=600 --samples=512 --seed=11 "$out/SURVEY.SGY" > /dev/null
cp "$examples/WAVEWORK.CMD" "$examples/FORMSWAP.CMD" "$out/"
echo "Command file $out/WAVEWORK.CMD (from examples/; its settings, without the notes):"
grep -v '^;' "$out/WAVEWORK.CMD" | grep . | sed 's/^/    /'
status=0
(cd "$out" && "$bin/wavework" WAVEWORK.CMD) || status=$?
echo "wavework exit status: $status (0: every file processed and saved)"
echo "Results: $out/PROC.DZT, $out/PROC.DT1 with $out/PROC.HD, $out/PROC.SGY"
echo "Log of the run: $out/wavework_s.log"
echo "History line written into the DT1's HD file:"
sed -n '/WAVEWORK v\./,$p' "$out/PROC.HD" | sed 's/^/    /'
"$bin/probefile" "$out/PROC.SGY"

echo
echo "== FORMSWAP: the example command file $out/FORMSWAP.CMD"
(cd "$out" && "$bin/formswap" FORMSWAP.CMD) || status=$?
"$bin/probefile" "$out/CONVERT.DT1"

echo
# FORMSWAP: the survey's second channel to SEG-Y, that SEG-Y to DT1+HD, and
# the DT1 back to an 8-bit DZT with ticks taken from an MRK file.
echo "== FORMSWAP: a DZT's second channel to SEG-Y, to DT1, and back to an 8-bit DZT with marks"
formswap_job() {
  printf 'batch = "TRUE"\nnum_input_files = 1\ninput_filelist[] = %s\noutput_filelist[] = %s\n%s' \
    "$out/$1" "$out/$2" "$3" > "$out/formswap.cmd"
  "$bin/formswap" "$out/formswap.cmd"
}
formswap_job LINE01.DZT CONV.SGY 'channel = 2
'
formswap_job CONV.SGY CONV.DT1 ''
# The marks at traces 0, 150 and 300, written by TICKGEN.
"$bin/tickgen" 0 150 3 "$out/CONV.MRK"
formswap_job CONV.DT1 CONV8.DZT 'output_datatype = -1
use_mark_file = "TRUE"
'
"$bin/probefile" "$out/CONV8.DZT"

echo
# SPEEDFIT: a CMP gather with reflectors at 0.12, 0.10 and 0.085 m/ns,
# corrected at 0.05-0.20 m/ns; MIDGATHER: four common-offset lines sorted
# into CMP gathers, corrected at 0.10 m/ns and stacked.  Both run the
# example command files of examples/.
echo "== SPEEDFIT: velocity spectrum of a CMP gather; MIDGATHER: stacked section of four offset lines"
"$bin/surveygen" --cmp --traces=48 --samples=512 --window=60 --offset-step=0.05 --noise=0.01 --ticks=0 \
  "$out/CMP1.DZT" > /dev/null
cp "$examples/SPEEDFIT.CMD" "$examples/MIDGATHER.CMD" "$out/"
(cd "$out" && "$bin/speedfit" SPEEDFIT.CMD > /dev/null) || status=$?
echo "CMP gather, gained copy, 31 corrected gathers and the spectrum: $out/CMPVEL.DZT"
echo "Where each panel lies in it: $out/CMPVEL.INF"
sed -n '/Data set trace location/,$p' "$out/CMPVEL.INF" | sed -n '1,4p;$p' | sed 's/^/    /'
i=0
for x in 0.2 0.5 0.8 1.1; do
  "$bin/surveygen" --offset=$x --traces=200 --samples=512 --window=60 --ticks=0 --seed=$((i + 1)) \
    "$out/OFFSET$i.DZT" > /dev/null
  i=$((i + 1))
done
(cd "$out" && "$bin/midgather" MIDGATHER.CMD > /dev/null) || status=$?
echo "Stacked section (traces 0-199), gathers and corrected gathers: $out/STACK.DZT"
echo "Report: $out/STACK.INF; logs: $out/SPEEDFIT.LOG, $out/MIDGATHER.LOG"

echo
# PATHGEN writes stations along the line (TICKGEN wrote CONV.MRK above); GRIDFILL
# resamples the stations to evenly spaced distances along the path, once by
# straight lines (the example command file) and once by a cubic spline.
echo "== PATHGEN, TICKGEN, GRIDFILL: stations, marks and positions along the line"
"$bin/pathgen" "$out/STATIONS.XYZ" 13 0 12.5 100 0 250
cp "$examples/GRIDFILL.CMD" "$out/"
(cd "$out" && "$bin/gridfill" GRIDFILL.CMD < /dev/null) || status=$?
sed -e 's/^interp_method = 1/interp_method = 2/' -e 's/TRAVERSE\.XYZ/SPLINE.XYZ/' \
  "$out/GRIDFILL.CMD" > "$out/GRIDSPLN.CMD"
(cd "$out" && "$bin/gridfill" GRIDSPLN.CMD < /dev/null) || status=$?
for f in CONV.MRK STATIONS.XYZ TRAVERSE.XYZ SPLINE.XYZ; do
  echo "$out/$f:"
  tr -d '\r' < "$out/$f" | sed 's/^/    /'
done

echo
# Trace utilities: each writes a new file in its input's format with a
# history line naming itself.
echo "== Trace utilities: FLIPLINE, THINOUT, TRACEPACK and TRACEMIX"
history_of() {
  grep -a -o "$2[^$(printf '\r')]*" "$out/$1" | head -n 1 | cut -c 1-78 || true
}
"$bin/flipline" "$out/LINE01.DZT" "$out/FLIP01.DZT" < /dev/null || status=$?
"$bin/probefile" "$out/FLIP01.DZT"
history_of FLIP01.DZT "FLIPLINE: traces in"
"$bin/thinout" "$out/CONV.DT1" "$out/THIN.DT1" -1 -1 2 /b < /dev/null || status=$?
"$bin/probefile" "$out/THIN.DT1"
history_of THIN.HD "  *file = "
"$bin/tracepack" "$out/CONV.SGY" "$out/PACK.SGY" -1 -1 4 /b < /dev/null || status=$?
"$bin/probefile" "$out/PACK.SGY"
history_of PACK.SGY "TRACEPACK v. 1.00"
"$bin/flipline" "$out/CONV8.DZT" "$out/CONV8R.DZT" < /dev/null > /dev/null || status=$?
"$bin/tracemix" "$out/CONV8.DZT" "$out/CONV8R.DZT" "$out/MIX8.DZT" < /dev/null || status=$?
"$bin/probefile" "$out/MIX8.DZT"
history_of MIX8.DZT "TRACEMIX: "

echo
# PLOTKIT: the plotting library's test page and text page on a screen mode of
# the virtual adapter (pictures of the screen), as EPS and as HP-GL.
echo "== PLOTKIT: the test page and the text page on the screen, as EPS and as HP-GL"
"$bin/pkdemo" "$out" || status=$?
if command -v gs > /dev/null 2>&1; then
  gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 \
    -sOutputFile="$out/pkdemo_eps.png" "$out/pkdemo.eps" < /dev/null || status=$?
  echo "  the EPS as Ghostscript shows it: $out/pkdemo_eps.png"
  gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 \
    -sOutputFile="$out/pkdemo_text_eps.png" "$out/pkdemo_text.eps" < /dev/null || status=$?
  echo "  the text page's EPS as Ghostscript shows it: $out/pkdemo_text_eps.png"
else
  echo "  (Ghostscript not installed: the EPS is not rendered)"
fi

# Header tools: HEADSHOW on the three storage formats (and its /a listing of
# the DZT's scan marks), MARKFIND saving an MRK file, and HEADEDIT changing
# one field of a copy in batch mode, shown again by HEADSHOW.
echo
echo "== HEADSHOW, MARKFIND and HEADEDIT"
"$bin/surveygen" --traces=60 --samples=256 --ticks=20 --seed=5 "$out/HEADER.DZT" > /dev/null
"$bin/headshow" "$out/HEADER.DZT" < /dev/null || status=$?
"$bin/headshow" "$out/SURVEY.DT1" < /dev/null || status=$?
"$bin/headshow" "$out/SURVEY.SGY" < /dev/null || status=$?
echo "HEADSHOW /a on $out/HEADER.DZT (last lines):"
"$bin/headshow" "$out/HEADER.DZT" /a < /dev/null | tail -n 8 || status=$?
"$bin/markfind" "$out/HEADER.DZT" 100 "$out/HEADER.MRK" < /dev/null || status=$?
echo "MRK file written by MARKFIND:"
sed 's/^/    /' "$out/HEADER.MRK"
cp "$out/HEADER.DZT" "$out/EDITED.DZT"
"$bin/headedit" "$out/EDITED.DZT" 6 25.5 < /dev/null || status=$?
echo "HEADSHOW on the edited copy:"
"$bin/headshow" "$out/EDITED.DZT" < /dev/null | grep "scans per meter" || status=$?

# The same page as the screen shows it: in a window on a desktop; here
# headless, each screen a key wait shows written as a PNG file.
echo
echo "== PLOTKIT: the test page on the screen, headless, with GPR_SCREENSHOT"
rm -f "$out"/pkdemo_screen-*.png
GPR_HEADLESS=1 GPR_SCREENSHOT="$out/pkdemo_screen" "$bin/pkdemo" --screen < /dev/null || status=$?
for png in "$out"/pkdemo_screen-*.png; do
  [ -f "$png" ] && echo "  screenshot: $png"
done

# TRACEWARP: a line walked at a varying speed (ticks every 100 traces with
# surveyed positions) resampled to one trace every 0.05 m, then the demo's
# DT1 line resampled by the step its HD file states.
echo
echo "== TRACEWARP: uneven trace spacing resampled to 0.05 m"
"$bin/surveygen" --traces=2000 --samples=256 --ticks=100 --seed=3 --mrk="$out/WALK.MRK" --xyz="$out/WALK.XYZ" \
  "$out/WALK.DZT" > /dev/null
stop=$(tr -d '\r' < "$out/WALK.XYZ" | awk 'NR > 1 && NF == 3 { x = $1 } END { printf "%.2f", int(x / 0.05) * 0.05 }')
printf 'batch = 1\ndat_infilename = "WALK.DZT"\nmrk_infilename = "WALK.MRK"\nxyz_infilename = "WALK.XYZ"\ndat_outfilename = "WALK05.DZT"\nspatial_start = 0\nspatial_stop = %s\nspatial_step = 0.05\n' \
  "$stop" > "$out/tracewarp.cmd"
(cd "$out" && "$bin/tracewarp" tracewarp.cmd > /dev/null) || status=$?
echo "Tick positions surveyed along the walk ($out/WALK.XYZ, first lines):"
tr -d '\r' < "$out/WALK.XYZ" | sed -n '2,5p' | sed 's/^/    /'
echo "Input:  $("$bin/probefile" "$out/WALK.DZT" | grep -i 'traces' | head -n 1)"
echo "Output: $("$bin/probefile" "$out/WALK05.DZT" | grep -i 'traces' | head -n 1)"
echo "Output positions ($out/WALK05.XYZ, first lines):"
tr -d '\r' < "$out/WALK05.XYZ" | sed -n '1,5p' | sed 's/^/    /'
cp "$examples/TRACEWARP.CMD" "$out/"
(cd "$out" && "$bin/tracewarp" TRACEWARP.CMD > /dev/null) || status=$?
echo "SURVEY.DT1 (0.02 m by its HD step) resampled to 0.05 m by the example command file"
echo "$out/TRACEWARP.CMD: $out/WARPED.DT1 with $out/WARPED.HD"
grep -a -E "NUMBER OF TRACES|STEP SIZE USED|METERS PER MARK" "$out/WARPED.HD" | tr -d '\r' | sed 's/^/    /'
echo "Log of the runs: $out/tracewarp.log"

# SCANLOOK shows each storage format of the survey line, headless: the
# summary, then one key (a blank) and the end of the keys quit the viewer;
# each screen a key wait shows is written as a PNG file.
echo
echo "== SCANLOOK: the survey line as DZT, as DT1 with HD, and as SEG-Y (-y)"
for job in "SURVEY.DZT dzt" "SURVEY.DT1 dt1" "SURVEY.SGY segy -y"; do
  set -- $job
  rm -f "$out"/scanlook_"$2"-*.png
  (cd "$out" && printf ' ' | GPR_HEADLESS=1 GPR_SCREENSHOT="$out/scanlook_$2" "$bin/scanlook" "$1" ${3:-}) || status=$?
  for png in "$out"/scanlook_"$2"-*.png; do
    [ -f "$png" ] && echo "  screenshot: $png"
  done
done

# RADSCOPE: a chain of two viewports (the survey as DZT, then as DT1 in
# distance along the line) with an override file read for both; in batch
# mode it shows each viewport's parameters, draws both into one page (on the
# screen only: no page file is named) and logs the run.
echo
echo "== RADSCOPE: a two-viewport chain with an override file"
printf 'data_infilename = "SURVEY.DZT"\nnext_cmd_filename = "VIEW2"\ndisplay_all = "TRUE"\nbatch = "TRUE"\ntitle = "Survey line as DZT"\n' \
  > "$out/VIEW1.CMD"
printf 'data_infilename = "SURVEY.DT1"\ncoord_mode = 4\nhoriz_start = 2\nhoriz_stop = 10\nvy1 = 50\n' > "$out/VIEW2.CMD"
printf 'range = 0\nskip_traces = 1\nvx1 = 15\n' > "$out/VIEWALL.CMD"
rm -f "$out/RADSCOPE.LOG"
(cd "$out" && GPR_HEADLESS=1 "$bin/radscope" VIEW1.CMD VIEWALL.CMD < /dev/null) || status=$?
echo
echo "Log of the run: $out/RADSCOPE.LOG"
tr -d '\r' < "$out/RADSCOPE.LOG" | sed 's/^/    /'

# RADSCOPE: one generated line on one page, in batch: an image viewport with
# left and bottom axes, a title and a caption, chained to a wiggle viewport
# in distance (from the line's MRK and XYZ files) with a diffraction
# hyperbola; the page written as EPS and as 256-colour PCX.
echo
echo "== RADSCOPE: an image and a wiggle viewport on one page, as EPS and PCX"
"$bin/surveygen" --traces=400 --samples=512 --seed=5 --mrk="$out/PAGE.MRK" --xyz="$out/PAGE.XYZ" \
  "$out/PAGE.DZT" > /dev/null
cp "$examples/RADSCOPE.CMD" "$examples/RADWIGL.CMD" "$out/"
(cd "$out" && "$bin/radscope" RADSCOPE.CMD < /dev/null > /dev/null) || status=$?
echo "Command files (from examples/): $out/RADSCOPE.CMD (image viewport) and $out/RADWIGL.CMD (wiggle viewport)"
echo "Page as EPS: $out/PAGE.EPS; as PCX: $out/PAGE.PCX; log: $out/RADSCOPE.LOG"
if command -v gs > /dev/null 2>&1; then
  gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 \
    -sOutputFile="$out/PAGE_eps.png" "$out/PAGE.EPS" < /dev/null || status=$?
  echo "  the EPS as Ghostscript shows it: $out/PAGE_eps.png"
fi

# SCANLOOK, the field viewer, headless on piped keys: the summary's key,
# background removal, a gain of 2 (G, Home, Enter), the lateral correction
# between the ticks, the scan dump, and the EPS picture of the screen; the
# end of input then quits like Esc.
echo
echo "== SCANLOOK: viewing a line with ticks every 50 scans"
"$bin/surveygen" --traces=400 --samples=512 --ticks=50 --seed=3 "$out/SCANDEMO.DZT" > /dev/null
rm -f "$out"/scanlook_screen-*.png "$out/SCANDEMO.eps" "$out/scanlk.dmp" "$out/gpdebug.txt"
printf ' bg\033[H\rldp ' | (cd "$out" && GPR_HEADLESS=1 GPR_SCREENSHOT="$out/scanlook_screen" \
  "$bin/scanlook" SCANDEMO.DZT -g261 > scanlook_demo.txt) || status=$?
for png in "$out"/scanlook_screen-*.png; do
  [ -f "$png" ] && echo "  screenshot: $png"
done
echo "  EPS picture of the screen: $out/SCANDEMO.eps"
if command -v gs > /dev/null 2>&1; then
  gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pnggray -r170.6667 \
    -sOutputFile="$out/SCANDEMO_eps.png" "$out/SCANDEMO.eps" && echo "  rendered by Ghostscript: $out/SCANDEMO_eps.png"
fi
echo "  shown scans, raw 16-bit: $out/scanlk.dmp ($(wc -c < "$out/scanlk.dmp") bytes)"
echo "  debug file: $out/gpdebug.txt (first lines):"
head -n 4 "$out/gpdebug.txt" | sed 's/^/    /'

# DEPTHCUT: ten parallel lines over the 3-D site (a pipe crossing them
# obliquely, a layer dipping along Y), driven in alternate directions, one
# of them DT1 and one SEG-Y, sliced along Z into absolute amplitudes.
echo
echo "== DEPTHCUT: ten site lines into an X-Y-time volume, Z slices of ABS"
mkdir -p "$out/depthcut"
for i in 0 1 2 3 4 5 6 7 8 9; do
  format=dzt; ext=DZT
  [ $i -eq 3 ] && format=dt1 && ext=DT1
  [ $i -eq 6 ] && format=segy && ext=SGY
  heading=0; [ $((i % 2)) -eq 1 ] && heading=180
  y=$(awk "BEGIN { print $i * 0.25 }")
  "$bin/surveygen" --format=$format --traces=200 --samples=256 --ticks=33 --seed=$((i + 11)) \
    --site-y="$y" --heading=$heading --mrk="$out/depthcut/LINE$i.MRK" --xyz="$out/depthcut/LINE$i.XYZ" \
    "$out/depthcut/LINE$i.$ext" > /dev/null || status=$?
done
cp "$examples/DEPTHCUT.CMD" "$out/depthcut/"
echo "Command file $out/depthcut/DEPTHCUT.CMD (from examples/; its settings, without the notes):"
grep -v '^;' "$out/depthcut/DEPTHCUT.CMD" | grep . | sed 's/^/    /'
(cd "$out/depthcut" && "$bin/depthcut" DEPTHCUT.CMD < /dev/null > DEPTHCUT.OUT) || status=$?
echo "Files in $out/depthcut/slices:"
ls "$out/depthcut/slices" | sed 's/^/    /'
echo "Geometry from the INF report:"
grep -E "X_|Y_|Z_|cell_|box_|Number of" "$out/depthcut/slices/site.INF" | sed 's/^/    /'
echo "First lines of ZSLICE04.TXT:"
head -n 6 "$out/depthcut/slices/ZSLICE04.TXT" | sed 's/^/    /'
if command -v pcxtoppm > /dev/null 2>&1 && command -v pnmtopng > /dev/null 2>&1; then
  pcxtoppm "$out/depthcut/slices/ZSLICE04.PCX" 2> /dev/null | pnmtopng > "$out/depthcut/ZSLICE04.png" 2> /dev/null &&
    echo "  the 4th Z slice as a picture: $out/depthcut/ZSLICE04.png"
fi

echo "Files written:"
ls -l "$out"
exit $status
