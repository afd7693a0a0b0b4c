#!/bin/bash
# Proves that a change changes no output: runs every program of the suite
# over one corpus with two builds and compares what the runs leave behind.
#
#   tools/compare_builds.sh OLD_BIN_DIR NEW_BIN_DIR [WORK_DIR]
#
# The corpus is made once, with OLD_BIN_DIR's surveygen and pathgen
# and tools/corpusgen.py (the forms surveygen does not write), so both builds
# read the same bytes.  Each case runs in a fresh folder holding copies of its
# inputs; both builds run it in the same folder path (WORK_DIR/run/PROG/CASE),
# so names the programs print or store (DEPTHCUT prints its working folder)
# are the same too; nothing else needs normalising but one address and the
# compile time in two usage texts (below).
# Afterwards the folder moves to WORK_DIR/old/PROG/CASE or WORK_DIR/new/PROG/CASE, beside
# its standard output, standard error and exit status (CASE.out, CASE.err,
# CASE.status).  Every file left in the folder, the output, the error text
# and the status are compared byte for byte: one line per item that differs,
# then a summary.  Exit status 0 only when everything is identical, 1 when
# something differs, 2 for a usage error.
#
# The runs see a fixed clock (GPR_FIXED_TIME), a fixed memory figure
# (GPR_MEMORY_MB, since several programs print what fits), no window
# (GPR_HEADLESS=1, screens written with GPR_SCREENSHOT), keys from a pipe or
# batch mode, and an environment of nothing else (HOME is a folder of the
# work tree).  Without WORK_DIR a temporary folder is used and removed when
# everything is identical.  JOBS (default 4) cases run at a time.
set -u

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 OLD_BIN_DIR NEW_BIN_DIR [WORK_DIR]" >&2
  exit 2
fi
old_bin=$(cd "$1" 2> /dev/null && pwd) || { echo "$0: no folder $1" >&2; exit 2; }
new_bin=$(cd "$2" 2> /dev/null && pwd) || { echo "$0: no folder $2" >&2; exit 2; }
tools=$(cd "$(dirname "$0")" && pwd)
examples=$(cd "$tools/../examples" && pwd)
# The field recordings: $GPR_FIELD_DATA_DIR, else beside this project, else
# where either build was configured to find them, else beside the project
# that holds either bin folder (PROJECT/bin or PROJECT/build/bin).
field_dirs="${GPR_FIELD_DATA_DIR:-} $(cd "$tools/../.." && pwd)/shared/data/field"
for b in "$old_bin" "$new_bin"; do
  cache=$(cd "$b" && pwd -P)/../CMakeCache.txt
  [ -f "$cache" ] && field_dirs="$field_dirs $(sed -n 's/^GPR_FIELD_DATA_DIR:[A-Z]*=//p' "$cache")"
done
for b in "$old_bin" "$new_bin"; do
  field_dirs="$field_dirs $(cd "$b/../.." && pwd)/shared/data/field $(cd "$b/../../.." && pwd)/shared/data/field"
done
field=
for d in $field_dirs; do
  [ -z "$field" ] && [ -f "$d/FILE____032.DZT" ] && field=$d
done
if [ $# -eq 3 ]; then
  mkdir -p "$3" && work=$(cd "$3" && pwd) || exit 2
  keep=1
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/compare_builds.XXXXXX") || exit 2
  keep=0
fi
programs="wavework formswap speedfit midgather radscope tracewarp tracemix tracepack flipline thinout
gridfill depthcut pathgen tickgen probefile headshow headedit markfind scanlook"
for p in $programs; do
  for b in "$old_bin" "$new_bin"; do
    [ -x "$b/$p" ] || { echo "$0: $b/$p is missing" >&2; exit 2; }
  done
done
[ -x "$old_bin/surveygen" ] || { echo "$0: $old_bin/surveygen is missing" >&2; exit 2; }
python=/usr/bin/python3
[ -x "$python" ] || python=python3

corpus=$work/corpus
rm -rf "$corpus" "$work/run" "$work/old" "$work/new" "$work/home" "$work/conversions"
mkdir -p "$corpus" "$work/run" "$work/old" "$work/new" "$work/home"
started=$(date +%s)

# ---------------------------------------------------------------- corpus
fixed_time="2024-03-05 07:08:09"
# surveygen stamps its DZT headers with the clock.
gen() { GPR_FIXED_TIME="$fixed_time" "$old_bin/surveygen" "$@" > /dev/null || { echo "$0: surveygen $* failed" >&2; exit 2; }; }
# corpusgen.py's conversions, made in one run once surveygen's files are there.
conv() { echo "$*" >> "$work/conversions"; }
# A command file of the corpus: its lines from the arguments.
cmd() {
  local name=$1
  shift
  printf '%s\n' "$@" > "$corpus/$name"
}

echo "Making the corpus in $corpus with $old_bin"
cd "$corpus" || exit 2
# DZT: 8 and 16 bits, 1-4 channels; 32 bits, 512-byte headers and an
# extended header made from the 16-bit line.
gen --traces=120 --samples=128 --ticks=20 --seed=3 --mrk=L16.MRK --xyz=L16.XYZ L16.DZT
gen --bits=8 --traces=120 --samples=128 --ticks=20 --seed=4 L8.DZT
gen --channels=2 --traces=80 --samples=128 --ticks=16 --seed=5 --mrk=C2.MRK --xyz=C2.XYZ C2.DZT
gen --channels=3 --traces=60 --samples=64 --ticks=15 --seed=6 C3.DZT
gen --channels=4 --traces=60 --samples=64 --ticks=15 --seed=7 C4.DZT
gen --channels=2 --bits=8 --traces=60 --samples=128 --ticks=15 --seed=8 C2B8.DZT
conv dzt32 L16.DZT L32.DZT
conv dzt512 L16.DZT OLD.DZT
conv dztext L16.DZT EXT.DZT 4
conv dzt512 C2.DZT C2OLD.DZT
conv dzt512 L8.DZT L8OLD.DZT
conv dztext C2.DZT C2EXT.DZT 8
conv dzt32 C2.DZT C2L32.DZT
# DT1 with HD; SEG-Y little-endian 16-bit as surveygen writes it, then both
# byte orders in sample formats 1, 2, 3 and 5.
gen --format=dt1 --traces=120 --samples=128 --ticks=20 --seed=9 --mrk=D.MRK --xyz=D.XYZ D.DT1
gen --format=segy --traces=120 --samples=128 --ticks=20 --seed=10 --mrk=S.MRK --xyz=S.XYZ S.SGY
for f in 1 2 3 5; do
  conv segy S.SGY "SL$f.SGY" $f
  conv segy S.SGY "SB$f.SGY" $f be
done
# Text cards in EBCDIC, as other software writes them.
conv segy S.SGY SEL3.SGY 3 ebcdic
conv segy S.SGY SEB2.SGY 2 be ebcdic
# A DT1 whose HD file has LF line ends.
cp D.DT1 DLF.DT1
tr -d '\r' < D.HD > DLF.HD
# User-defined raw layouts (sample type, file header, trace header bytes).
conv raw L16.DZT RS16.BIN 2 0 0
conv raw L16.DZT RU16.BIN -2 256 16
conv raw L16.DZT RU8.BIN -1 0 8
conv raw L16.DZT RS8.BIN 1 64 0
conv raw L16.DZT RU12.BIN -5 128 4
conv raw L16.DZT RS32.BIN 3 0 32
conv raw L16.DZT RU32.BIN -3 512 0
conv raw L16.DZT RU24.BIN -6 0 0
# RAMAC for SCANLOOK.
conv ramac L16.DZT R.rd3
# The demo survey (the example command files name these files).
gen --format=dzt --traces=600 --samples=512 --seed=11 SURVEY.DZT
gen --format=dt1 --traces=600 --samples=512 --seed=11 SURVEY.DT1
gen --format=segy --traces=600 --samples=512 --seed=11 SURVEY.SGY
gen --traces=60 --samples=256 --ticks=20 --seed=5 HEADER.DZT
# Velocity analysis: a CMP gather and four common-offset lines.
gen --cmp --traces=48 --samples=256 --window=60 --offset-step=0.05 --noise=0.01 --ticks=0 CMP.DZT
gen --cmp --channels=2 --traces=32 --samples=128 --window=60 --offset-step=0.1 --ticks=0 CMP2.DZT
gen --cmp --bits=8 --traces=32 --samples=128 --window=60 --offset-step=0.1 --ticks=0 CMP8.DZT
i=0
for x in 0.2 0.5 0.8 1.1; do
  gen --offset=$x --traces=60 --samples=256 --window=60 --ticks=0 --seed=$((i + 1)) OFF$i.DZT
  i=$((i + 1))
done
# A walked line for TRACEWARP; ten site lines for DEPTHCUT (as the demo).
gen --traces=600 --samples=128 --ticks=50 --seed=3 --mrk=WALK.MRK --xyz=WALK.XYZ WALK.DZT
gen --format=dt1 --traces=400 --samples=128 --ticks=50 --seed=4 --mrk=WALKD.MRK --xyz=WALKD.XYZ WALKD.DT1
gen --format=segy --traces=400 --samples=128 --ticks=50 --seed=5 --utm --mrk=WALKS.MRK --xyz=WALKS.XYZ WALKS.SGY
site_lines=
for i in 0 1 2 3 4 5 6 7 8 9; do
  format=dzt ext=DZT
  [ $i -eq 3 ] && format=dt1 ext=DT1
  [ $i -eq 6 ] && format=segy ext=SGY
  heading=0
  [ $((i % 2)) -eq 1 ] && heading=180
  gen --format=$format --traces=120 --samples=128 --ticks=20 --seed=$((i + 11)) --site-y="$(awk "BEGIN { print $i * 0.25 }")" \
    --heading=$heading --mrk=LINE$i.MRK --xyz=LINE$i.XYZ LINE$i.$ext
  site_lines="$site_lines LINE$i.$ext LINE$i.MRK LINE$i.XYZ"
done
# Second lines of the same layouts, for TRACEMIX.
gen --traces=120 --samples=128 --ticks=20 --seed=13 L16B.DZT
gen --bits=8 --traces=120 --samples=128 --ticks=20 --seed=14 L8B.DZT
gen --format=dt1 --traces=120 --samples=128 --ticks=20 --seed=15 D2.DT1
gen --format=segy --traces=120 --samples=128 --ticks=20 --seed=16 S2.SGY
for f in SB3 SL1 SB2 SL5; do
  code=${f#S?}
  order=
  [ "${f#SB}" != "$f" ] && order=be
  conv segy S2.SGY "${f}B.SGY" $code $order
done
# Current units: a DT1 whose trace headers hold no second trace number and
# no window, and signed 32-bit DZT samples after an extended header.
gen --format=dt1 --recent --traces=120 --samples=128 --ticks=20 --seed=17 RD.DT1
gen --bits=32 --recent --traces=120 --samples=128 --ticks=20 --seed=18 R32.DZT
# Survey values of field units that differ from the defaults: an antenna
# name, rates, metres per mark and gain points.
conv fieldvalues L16.DZT FV.DZT
conv fieldvalues R32.DZT FV32.DZT
# A current unit's header keeps its gain block beyond the header bytes.
conv dztgainbeyond FV32.DZT FVG32.DZT
conv fieldvalues D.DT1 FVD.DT1
conv fieldvalues RD.DT1 FVRD.DT1
conv fieldvalues S.SGY FVS.SGY
"$python" "$tools/corpusgen.py" - < "$work/conversions" || { echo "$0: corpusgen.py failed" >&2; exit 2; }
"$python" "$tools/corpusgen.py" segy FVS.SGY FVSB.SGY 3 be || { echo "$0: corpusgen.py failed" >&2; exit 2; }
"$old_bin/pathgen" STATIONS.XYZ 13 0 12.5 100 0 250 > /dev/null
# Four columns (X Y Z P) for GRIDFILL; the walk along Y for TRACEWARP.
tr -d '\r' < STATIONS.XYZ | awk 'NR == 1 { printf "%s\r\n", $1; next } { printf "%s %s %s %d\r\n", $1, $2, $3, 10 * NR }' \
  > STATIONS.XYZP
cp WALK.DZT WALKY.DZT
cp WALK.MRK WALKY.MRK
tr -d '\r' < WALK.XYZ | awk 'NF == 3 { printf "%s %s %s\r\n", $2, $1, $3; next } { printf "%s\r\n", $0 }' > WALKY.XYZ
cp "$examples"/*.CMD .
# The field recordings, when present.
have_field=0
if [ -n "$field" ] && [ -f "$field/XLINE00.DT1" ] && [ -f "$field/XLINE00.HD" ]; then
  cp "$field/FILE____032.DZT" "$field/XLINE00.DT1" "$field/XLINE00.HD" .
  have_field=1
else
  echo "Field recordings absent (looked in:$field_dirs): their cases are skipped"
fi

# ---------------------------------------------------------------- running
# Side files that go with a data file.
companions() {
  case $1 in
    *.DT1) echo "${1%.DT1}.HD" ;;
    *.rd3) echo "${1%.rd3}.rad" ;;
  esac
}

cases_file=$work/cases
: > "$cases_file"
jobs_max=${JOBS:-4}
running=0
# run_case PROGRAM NAME "INPUTS" "KEYS" ARG...: one run of PROGRAM in a fresh
# folder holding copies of INPUTS (corpus names; a DT1's HD and a .rd3's .rad
# come along; a name missing from the corpus is left out), with KEYS (printf
# escapes) on its standard input; with each build in turn, JOBS cases at a
# time.  mem_mb=N before the call gives the case N MB of memory, not 512.
run_case() {
  printf '%s\n' "$1/$2" >> "$cases_file"
  if [ $running -ge "$jobs_max" ]; then
    wait -n
    running=$((running - 1))
  fi
  run_both "$@" &
  running=$((running + 1))
}

run_both() {
  local prog=$1 name=$2 inputs=$3 keys=$4
  shift 4
  local dir=$work/run/$prog/$name
  local f side bin copies=
  for f in $inputs $(for f in $inputs; do companions "$f"; done); do
    [ -f "$corpus/$f" ] && copies="$copies $corpus/$f"
  done
  for side in old new; do
    bin=$old_bin
    [ $side = new ] && bin=$new_bin
    mkdir -p "$dir" "$work/$side/$prog"
    [ -n "$copies" ] && cp $copies "$dir/"
    (
      cd "$dir" || exit 2
      printf "$keys" | exec env -i PATH="$bin:/usr/bin:/bin" HOME="$work/home" LC_ALL=C TZ=UTC \
        GPR_FIXED_TIME="$fixed_time" GPR_MEMORY_MB="${mem_mb:-512}" GPR_HEADLESS=1 \
        GPR_SCREENSHOT="$dir/shot" timeout -k 5 120 "$prog" "$@"
    ) > "$work/$side/$prog/$name.out" 2> "$work/$side/$prog/$name.err"
    echo $? > "$work/$side/$prog/$name.status"
    mv "$dir" "$work/$side/$prog/$name"
  done
}

# The field recordings' cases run only when they are there.
field_case() {
  [ $have_field = 1 ] && run_case "$@"
  return 0
}

echo "Running the cases with $old_bin and $new_bin"
# ---- WAVEWORK: one queue over every readable form, several queues over
# one line, the example job over the demo survey, and failures.
ww_queue=('low_freq_cutoff = 100' 'high_freq_cutoff = 800' 'glob_bckgrnd_rem = "TRUE"' 'num_gain_on = 3'
  'gain_on[] = 0 12 24' 'vsmooth = 2')
ww() {  # NAME INPUT OUTPUT SETTING...
  local name=$1 in=$2 out=$3
  shift 3
  cmd "ww_$name.cmd" 'batch = "TRUE"' 'num_input_files = 1' "input_filelist[] = $in" "output_filelist[] = $out" "$@"
  run_case wavework "$name" "ww_$name.cmd $in" "" "ww_$name.cmd"
}
for f in L16.DZT L8.DZT L32.DZT OLD.DZT EXT.DZT C2B8.DZT D.DT1 S.SGY SL1.SGY SB1.SGY SL2.SGY SB2.SGY \
  SL3.SGY SB3.SGY SL5.SGY SB5.SGY; do
  ww "${f%.*}" $f "P_$f" "${ww_queue[@]}"
done
for f in C2OLD.DZT L8OLD.DZT C2EXT.DZT SEL3.SGY SEB2.SGY DLF.DT1; do
  ww "${f%.*}" $f "P_$f" "${ww_queue[@]}"
done
ww C2ch2 C2.DZT P_C2.DZT 'channel = 2' "${ww_queue[@]}"
ww C2L32ch2 C2L32.DZT P_C2.DZT 'channel = 2' "${ww_queue[@]}"
ww C3ch3 C3.DZT P_C3.DZT 'channel = 3' 'stack = 2' 'inst_amp = "TRUE"'
ww C4ch4 C4.DZT P_C4.DZT 'channel = 4' "${ww_queue[@]}"
ww stack L16.DZT P.DZT 'stack = 3' 'spatial_median = 3' 'temporal_median = 5' 'samp_slide = 4'
ww inst_amp D.DT1 P.DT1 'inst_amp = "TRUE"' 'wind_bckgrnd_rem = 9' 'hsmooth = 3'
ww inst_pow S.SGY P.SGY 'inst_pow = "TRUE"' 'trace_equalize = -2' 'amp_scale = 0.5'
ww gain_off SB5.SGY P.SGY 'num_gain_off = 2' 'gain_off[] = 0 20' 'amp_adjust = 100' 'preprocFFT = "FALSE"' \
  'low_freq_cutoff = 50' 'high_freq_cutoff = 300'
ww forgrnd L8.DZT P.DZT 'wind_forgrnd_rem = 5' 'vsmooth = 3'
ww glob_forgrnd C2.DZT P.DZT 'glob_forgrnd_rem = "TRUE"' 'trace_equalize = 3'
ww missing NONE.DZT P.DZT 'vsmooth = 2'
mem_mb=1 ww no_memory WALK.DZT P.DZT "${ww_queue[@]}"
ww debug L8.DZT P.DZT 'debug = "TRUE"' 'vsmooth = 2' 'stack = 2'
ww every_step D.DT1 P.DT1 'low_freq_cutoff = 200' 'high_freq_cutoff = 600' 'amp_adjust = 0' 'glob_bckgrnd_rem = "TRUE"' \
  'wind_bckgrnd_rem = 4' 'amp_scale = 2' 'stack = 2' 'spatial_median = 2' 'temporal_median = 3' 'num_gain_off = 2' \
  'gain_off[] = 0 6' 'num_gain_on = 4' 'gain_on[] = 0 6 12 18' 'samp_slide = -3' 'trace_equalize = -3' \
  'inst_amp = "TRUE"' 'wind_forgrnd_rem = 3' 'vsmooth = 2' 'hsmooth = 2'
cmd ww_three.cmd 'batch = "TRUE"' 'num_input_files = 3' 'input_filelist[] = L16.DZT NONE.DT1 SB2.SGY' \
  'output_filelist[] = P.DZT P.DT1 P.SGY' "${ww_queue[@]}"
run_case wavework three_files "ww_three.cmd L16.DZT SB2.SGY" "" ww_three.cmd
ww bad_param L16.DZT P.DZT 'vsmooth = 1'
run_case wavework example "WAVEWORK.CMD SURVEY.DZT SURVEY.DT1 SURVEY.SGY" "" WAVEWORK.CMD
cmd ww_esc.cmd 'num_input_files = 1' 'input_filelist[] = L16.DZT' 'output_filelist[] = P.DZT' 'vsmooth = 2'
run_case wavework esc "ww_esc.cmd L16.DZT" '\033' ww_esc.cmd
run_case wavework usage "" ""
[ $have_field = 1 ] && ww field_dzt FILE____032.DZT P.DZT "${ww_queue[@]}"
[ $have_field = 1 ] && ww field_dt1 XLINE00.DT1 P.DT1 "${ww_queue[@]}"

# ---- FORMSWAP: every input form to each output format, raw layouts,
# marks, the example job.
fs() {  # NAME INPUT OUTPUT "OTHER INPUTS" SETTING...
  local name=$1 in=$2 out=$3 more=$4
  shift 4
  cmd "fs_$name.cmd" 'batch = "TRUE"' 'num_input_files = 1' "input_filelist[] = $in" "output_filelist[] = $out" "$@"
  run_case formswap "$name" "fs_$name.cmd $in $more" "" "fs_$name.cmd"
}
fs L16_dt1 L16.DZT O.DT1 ""
fs L16_sgy L16.DZT O.SGY ""
fs L16_dzt8 L16.DZT O.DZT "" 'output_datatype = -1'
fs L8_sgy L8.DZT O.SGY ""
fs L32_dzt L32.DZT O.DZT ""
fs L32_dt1 L32.DZT O.DT1 ""
fs OLD_sgy OLD.DZT O.SGY ""
fs EXT_dt1 EXT.DZT O.DT1 ""
fs C2ch2_sgy C2.DZT O.SGY "" 'channel = 2'
fs C3ch3_dt1 C3.DZT O.DT1 "" 'channel = 3'
fs C4ch4_dzt C4.DZT O.DZT "" 'channel = 4'
fs C2B8_dzt C2B8.DZT O.DZT "" 'channel = 2'
fs D_dzt D.DT1 O.DZT "D.MRK D.XYZ" 'use_mark_file = "TRUE"' 'use_xyz_file = "TRUE"' 'output_datatype = -1'
fs D_sgy D.DT1 O.SGY ""
for f in S SL1 SB1 SL2 SB2 SL3 SB3 SL5 SB5; do
  fs ${f}_dt1 $f.SGY O.DT1 ""
  fs ${f}_dzt $f.SGY O.DZT ""
done
fs mrk_dzt L16.DZT O.DZT "L16.MRK" 'use_mark_file = "TRUE"'
fs xyz_disagree L16.DZT O.DZT "L16.MRK C2.XYZ" 'use_mark_file = "TRUE"' 'use_xyz_file = "TRUE"'
fs C2OLD_dt1 C2OLD.DZT O.DT1 "" 'channel = 2'
fs L8OLD_sgy L8OLD.DZT O.SGY ""
fs C2EXT_dzt C2EXT.DZT O.DZT "" 'channel = 2' 'output_datatype = 1'
fs C2L32_sgy C2L32.DZT O.SGY "" 'channel = 2'
fs SEL3_dzt SEL3.SGY O.DZT ""
fs SEB2_dt1 SEB2.SGY O.DT1 ""
fs DLF_sgy DLF.DT1 O.SGY ""
fs debug L8.DZT O.DT1 "" 'debug = "TRUE"'
fs bad_extension L16.DZT O.TXT ""
fs float_raw RS32.BIN O.DZT "" 'other_format = "TRUE"' 'input_datatype = 4' 'in_samps_per_trace = 64' \
  'in_time_window = 50'
cmd fs_two.cmd 'batch = "TRUE"' 'num_input_files = 3' 'input_filelist[] = D.DT1 SB5.SGY L16.DZT' \
  'output_filelist[] = O.DZT O.DT1 O.SGY'
run_case formswap three_files "fs_two.cmd D.DT1 SB5.SGY L16.DZT" "" fs_two.cmd
fs survey_values L16.DZT O.SGY "" 'nominal_frequency = 250' 'antenna_name = "corpus"' 'position_units = "feet"' \
  'year_created = 2020' 'month_created = 2' 'day_created = 29' 'num_gain_pts = 2' 'gain_pts[] = 0 30' \
  'text = "first line"' '  "second line"' 'proc_hist = "none"' 'survey_mode = "CMP"' 'traces_per_sec = 32'
raw() {  # NAME FILE TYPE FILEHDR TRACEHDR OUTPUT
  fs "$1" "$2" "$6" "" 'other_format = "TRUE"' "input_datatype = $3" "file_header_bytes = $4" \
    "trace_header_bytes = $5" 'in_samps_per_trace = 128' 'in_time_window = 50'
}
raw RS16_dzt RS16.BIN 2 0 0 O.DZT
raw RU16_sgy RU16.BIN -2 256 16 O.SGY
raw RU8_dt1 RU8.BIN -1 0 8 O.DT1
raw RS8_dzt RS8.BIN 1 64 0 O.DZT
raw RU12_sgy RU12.BIN -5 128 4 O.SGY
raw RS32_dt1 RS32.BIN 3 0 32 O.DT1
raw RU32_dzt RU32.BIN -3 512 0 O.DZT
raw RU24_sgy RU24.BIN -6 0 0 O.SGY
run_case formswap example "FORMSWAP.CMD SURVEY.DZT SURVEY.SGY" "" FORMSWAP.CMD
fs missing NONE.DZT O.SGY ""
cmd fs_esc.cmd 'num_input_files = 1' 'input_filelist[] = L16.DZT' 'output_filelist[] = O.SGY'
run_case formswap esc "fs_esc.cmd L16.DZT" 'x\033' fs_esc.cmd
run_case formswap usage "" ""
[ $have_field = 1 ] && fs field_dzt FILE____032.DZT O.SGY ""
[ $have_field = 1 ] && fs field_dt1 XLINE00.DT1 O.DZT "" 'other_format = "TRUE"' 'input_datatype = 2' \
  'trace_header_bytes = 128' 'in_samps_per_trace = 1500' 'in_time_window = 1200'

# ---- SPEEDFIT and MIDGATHER
sf() {  # NAME SETTING...
  local name=$1
  shift
  cmd "sf_$name.cmd" 'batch = "TRUE"' 'dzt_infilename = "CMP.DZT"' 'dzt_outfilename = "VEL.DZT"' "$@"
  run_case speedfit "$name" "sf_$name.cmd CMP.DZT" "" "sf_$name.cmd"
}
sf spectrum 'pos_step = 0.05' 'vel_start = 0.05' 'vel_step = 0.01' 'vel_num = 16' 'mute = 100000'
sf muted_gain 'pos_step = 0.05' 'vel_start = 0.06' 'vel_step = 0.02' 'vel_num = 6' 'samp_first = 10' \
  'rg_start_trace = 0' 'rg_start_samp = 20' 'rg_stop_samp = 200' 'rg_step = 10' 'rg_num_on = 2' 'rg_on[0] = 0' \
  'rg_on[1] = 20' 'trace_first = 4' 'trace_last = 40'
sf same_file 'dzt_outfilename = "cmp.dzt"' 'pos_step = 0.05' 'vel_start = 0.05' 'vel_step = 0.01' 'vel_num = 4'
mem_mb=1 sf no_memory 'pos_step = 0.05' 'vel_start = 0.05' 'vel_step = 0.01' 'vel_num = 4'
sf debug 'debug = "TRUE"' 'pos_step = 0.05' 'vel_num = 3' 'vel_start = 0.08' 'vel_step = 0.02'
cmd sf_ch2.cmd 'batch = "TRUE"' 'dzt_infilename = "CMP2.DZT"' 'dzt_outfilename = "VEL.DZT"' 'channel = 1' \
  'pos_step = 0.1' 'vel_start = 0.05' 'vel_step = 0.025' 'vel_num = 6' 'mute = 2'
run_case speedfit ch2 "sf_ch2.cmd CMP2.DZT" "" sf_ch2.cmd
cmd sf_8bit.cmd 'batch = "TRUE"' 'dzt_infilename = "CMP8.DZT"' 'dzt_outfilename = "VEL.DZT"' \
  'pos_step = 0.1' 'vel_start = 0.05' 'vel_step = 0.025' 'vel_num = 6'
run_case speedfit 8bit "sf_8bit.cmd CMP8.DZT" "" sf_8bit.cmd
cmd sf_esc.cmd 'dzt_infilename = "CMP.DZT"' 'dzt_outfilename = "VEL.DZT"' 'pos_step = 0.05' 'vel_start = 0.05' \
  'vel_step = 0.01' 'vel_num = 4'
run_case speedfit esc "sf_esc.cmd CMP.DZT" '\033' sf_esc.cmd
run_case speedfit usage "" ""
mg() {  # NAME SETTING...
  local name=$1
  shift
  cmd "mg_$name.cmd" 'batch = "TRUE"' 'display_none = "TRUE"' 'num_input_files = 4' \
    'input_filelist[] = OFF0.DZT OFF1.DZT OFF2.DZT OFF3.DZT' 'dzt_outfilename = "STACK.DZT"' "$@"
  run_case midgather "$name" "mg_$name.cmd OFF0.DZT OFF1.DZT OFF2.DZT OFF3.DZT" "" "mg_$name.cmd"
}
mg stack 'offset_first = 0.2' 'offset_incr = 0.3' 'pos_step = 0.05' 'velocity = 0.1' 'mute = 1000'
mg default_offsets 'pos_step = 0.05' 'velocity = 0.12' 'samp_first = 5' 'rg_num_on = 2' 'rg_on[0] = 0' 'rg_on[1] = 12'
mg same_file 'dzt_outfilename = "off1.dzt"' 'pos_step = 0.05' 'velocity = 0.1'
mg shown 'display_none = "FALSE"' 'offset_first = 0.2' 'offset_incr = 0.3' 'pos_step = 0.05' 'velocity = 0.09'
cmd mg_three.cmd 'batch = "TRUE"' 'num_input_files = 3' 'input_filelist[] = OFF3.DZT OFF1.DZT OFF0.DZT' \
  'dzt_outfilename = "STACK.DZT"' 'offset_first = 1.1' 'offset_incr = 0.3' 'pos_step = 0.05' 'velocity = 0.1' \
  'pos_start = 2' 'mute = 0.5'
run_case midgather three "mg_three.cmd OFF3.DZT OFF1.DZT OFF0.DZT" "" mg_three.cmd
run_case midgather usage "" ""

# ---- RADSCOPE: a page of every readable form as EPS and PCX, raw layouts,
# the demo's chains, keys while the page is shown.
rs() {  # NAME INPUT "OTHER INPUTS" SETTING...
  local name=$1 in=$2 more=$3
  shift 3
  cmd "rs_$name.cmd" "data_infilename = \"$in\"" 'batch = "TRUE"' 'display_none = "TRUE"' \
    'eps_outfilename = "PAGE.EPS"' 'pcx_outfilename = "PAGE.PCX"' "title = \"$name\"" 'laxis_tick_show = "TRUE"' \
    'laxis_tick_ano = "TRUE"' 'baxis_tick_show = "TRUE"' 'baxis_tick_ano = "TRUE"' "$@"
  run_case radscope "$name" "rs_$name.cmd $in $more" "" "rs_$name.cmd"
}
for f in L16.DZT L8.DZT L32.DZT OLD.DZT EXT.DZT C2.DZT C4.DZT C2B8.DZT D.DT1 S.SGY SL2.SGY SB2.SGY SL3.SGY \
  SB3.SGY; do
  rs "${f%.*}" $f ""
done
# Float samples need their range.
for f in SL1.SGY SB1.SGY SL5.SGY SB5.SGY; do
  rs "${f%.*}" $f "" 'max_data_val = 16000' 'min_data_val = -16000'
done
rs float_no_range SB1.SGY ""
for f in C2OLD.DZT L8OLD.DZT C2EXT.DZT C2L32.DZT SEL3.SGY SEB2.SGY DLF.DT1; do
  rs "${f%.*}" $f ""
done
cmd LABELS.LBL 'viewport(0,1,0,1); window(0,100,0,100); pen(1)' 'label(10,10,"corner") /* a note */' \
  'csize(3); lorg(5); ldir(0.5); label(50,50,"middle")' 'plot(0,0,0); plot(100,100,1); circle(50,50,10,5)' \
  'rectangle(20,20,10,30); linetype(2); arc(40,40,5,0,3,0.2); fill(); ellipse(60,60,8,4,0,0.3)' 'frame(); bogus(1,2'
rs labels L16.DZT "LABELS.LBL" 'lbl_infilename = "LABELS.LBL"' 'add_vlines = "TRUE"' 'vline_start = 10' \
  'vline_int = 25' 'vline_stop = 110' 'vline_style = 2' 'taxis_title = "top"' 'raxis_tick_show = -1' \
  'eps_select_font = "Helvetica"' 'caption = "first line"' '  "second line"'
rs big_page D.DT1 "" 'use_11x17 = "TRUE"' 'eps_copies = 2' 'skip_traces = 2' 'range = 3'
rs wiggles_dt1 D.DT1 "D.MRK D.XYZ" 'coord_mode = 4' 'display_wiggle = "TRUE"' 'wiggle_width = 2' 'wiggle_fill = -1' \
  'mrk_infilename = "D.MRK"' 'xyz_infilename = "D.XYZ"'
rs debug L8.DZT "" 'debug = "TRUE"'
cmd rs_v1.cmd 'data_infilename = "L16.DZT"' 'batch = "TRUE"' 'display_none = "TRUE"' 'eps_outfilename = "THREE.EPS"' \
  'next_cmd_filename = "rs_v2"' 'vx1 = 5' 'vx2 = 40' 'title = "one"'
cmd rs_v2.cmd 'data_infilename = "D.DT1"' 'next_cmd_filename = "rs_v3.cmd"' 'vx1 = 45' 'vx2 = 80' 'title = "two"'
cmd rs_v3.cmd 'data_infilename = "SB2.SGY"' 'vx1 = 85' 'vx2 = 125' 'title = "three"' 'coord_mode = 5'
cmd rs_all.cmd 'vy1 = 20' 'vy2 = 80' 'baxis_tick_show = "TRUE"' 'baxis_tick_ano = "TRUE"'
run_case radscope three_viewports "rs_v1.cmd rs_v2.cmd rs_v3.cmd rs_all.cmd L16.DZT D.DT1 SB2.SGY" "" rs_v1.cmd rs_all.cmd
cmd rs_pal.cmd 'data_infilename = "S.SGY"' 'pcx_outfilename = "PAL.PCX"' 'eps_outfilename = "PAL.EPS"'
run_case radscope palettes "rs_pal.cmd S.SGY" 'x2g;\033' rs_pal.cmd
for r in "RS16 2 0 0" "RU16 -2 256 16" "RU8 -1 0 8" "RS8 1 64 0" "RU12 -5 128 4" "RS32 3 0 32" "RU32 -3 512 0" \
  "RU24 -6 0 0"; do
  set -- $r
  rs "$1" "$1.BIN" "" 'other_format = "TRUE"' "input_datatype = $2" "file_header_bytes = $3" \
    "trace_header_bytes = $4" 'samples_per_trace = 128' 'total_time = 50'
done
rs wiggle L16.DZT "L16.MRK L16.XYZ" 'mrk_infilename = "L16.MRK"' 'xyz_infilename = "L16.XYZ"' 'coord_mode = 4' \
  'display_wiggle = "TRUE"' 'wiggle_width = 3' 'wiggle_fill = 1' 'plot_hyperbola = "TRUE"' 'hyp_vel = 0.1' \
  'obj_depth = 1' 'obj_loc = 1' 'portrait = "TRUE"'
rs depth D.DT1 "" 'coord_mode = 2' 'num_layers = 2' 'layer_rdp[] = 9 16' 'layer_mode[] = 1 3' 'layer_val[] = 0.5'
rs trace_time S.SGY "" 'coord_mode = 3' 'trace_per_sec = 20' 'caption = "a caption"' 'pagenum = 3'
rs samples SB2.SGY "" 'coord_mode = 5' 'add_hlines = "TRUE"' 'hline_start = 10' 'hline_int = 20' 'hline_stop = 100'
cmd VIEW1.CMD 'data_infilename = "SURVEY.DZT"' 'next_cmd_filename = "VIEW2"' 'display_all = "TRUE"' 'batch = "TRUE"' \
  'title = "Survey line as DZT"'
cmd VIEW2.CMD 'data_infilename = "SURVEY.DT1"' 'coord_mode = 4' 'horiz_start = 2' 'horiz_stop = 10' 'vy1 = 50'
cmd VIEWALL.CMD 'range = 0' 'skip_traces = 1' 'vx1 = 15'
run_case radscope demo_chain "VIEW1.CMD VIEW2.CMD VIEWALL.CMD SURVEY.DZT SURVEY.DT1" "" VIEW1.CMD VIEWALL.CMD
cmd rs_keys.cmd 'data_infilename = "L16.DZT"' 'pcx_outfilename = "KEYS.PCX"'
run_case radscope keys "rs_keys.cmd L16.DZT" 'x r1\033' rs_keys.cmd
rs same_file L16.DZT "" 'pcx_outfilename = "l16.dzt"'
run_case radscope usage "" ""
[ $have_field = 1 ] && rs field_dzt FILE____032.DZT ""
[ $have_field = 1 ] && rs field_dt1 XLINE00.DT1 "" 'other_format = "TRUE"' 'input_datatype = 2' \
  'trace_header_bytes = 128' 'samples_per_trace = 1500' 'total_time = 1200'

# ---- TRACEWARP: marks with surveyed positions, a header's step, raw.
tw() {  # NAME INPUT "OTHER INPUTS" SETTING...
  local name=$1 in=$2 more=$3
  shift 3
  cmd "tw_$name.cmd" 'batch = 1' "dat_infilename = \"$in\"" "dat_outfilename = \"W_$in\"" "$@"
  run_case tracewarp "$name" "tw_$name.cmd $in $more" "" "tw_$name.cmd"
}
# The first and last tick's X of an XYZ file, rounded inwards to whole STEPs.
start_of() { tr -d '\r' < "$1" | awk -v s="$2" 'NR == 2 { printf "%.2f", (int($1 / s) + 1) * s }'; }
stop_of() { tr -d '\r' < "$1" | awk -v s="${2:-0.05}" 'NR > 1 && NF == 3 { x = $1 } END { printf "%.2f", int(x / s) * s }'; }
tw dzt WALK.DZT "WALK.MRK WALK.XYZ" 'mrk_infilename = "WALK.MRK"' 'xyz_infilename = "WALK.XYZ"' \
  'spatial_start = 0' "spatial_stop = $(stop_of WALK.XYZ)" 'spatial_step = 0.05'
tw dt1 WALKD.DT1 "WALKD.MRK WALKD.XYZ" 'mrk_infilename = "WALKD.MRK"' 'xyz_infilename = "WALKD.XYZ"' \
  'spatial_start = 0' "spatial_stop = $(stop_of WALKD.XYZ 0.1)" 'spatial_step = 0.1' 'bin_size = 0.15' 'show_stats = 1'
tw sgy_utm WALKS.SGY "WALKS.MRK WALKS.XYZ" 'mrk_infilename = "WALKS.MRK"' 'xyz_infilename = "WALKS.XYZ"' \
  "spatial_start = $(start_of WALKS.XYZ 0.05)" "spatial_stop = $(stop_of WALKS.XYZ)" 'spatial_step = 0.05'
tw dt1_step D.DT1 "" 'spatial_start = 0' 'spatial_stop = 2.35' 'spatial_step = 0.05'
tw dt1_bins D.DT1 "" 'spatial_start = 0.1' 'spatial_stop = 2.3' 'spatial_step = 0.1' 'bin_size = 0.2'
tw sgy_be SB3.SGY "S.MRK S.XYZ" 'mrk_infilename = "S.MRK"' 'xyz_infilename = "S.XYZ"' 'spatial_start = 0' \
  "spatial_stop = $(stop_of S.XYZ)" 'spatial_step = 0.05'
tw raw RS16.BIN "L16.MRK L16.XYZ" 'other_format = 1' 'input_datatype = 2' 'samples_per_trace = 128' \
  'total_time = 50' 'mrk_infilename = "L16.MRK"' 'xyz_infilename = "L16.XYZ"' 'spatial_start = 0' \
  "spatial_stop = $(stop_of L16.XYZ)" 'spatial_step = 0.05'
tw c2ch1 C2.DZT "C2.MRK C2.XYZ" 'channel = 1' 'mrk_infilename = "C2.MRK"' 'xyz_infilename = "C2.XYZ"' \
  'spatial_start = 0' "spatial_stop = $(stop_of C2.XYZ)" 'spatial_step = 0.05'
tw same_file D.DT1 "" 'dat_outfilename = "d.dt1"' 'spatial_step = 0.05'
tw along_y WALKY.DZT "WALKY.MRK WALKY.XYZ" 'spatial_dir = 1' 'mrk_infilename = "WALKY.MRK"' \
  'xyz_infilename = "WALKY.XYZ"' 'spatial_start = 0' "spatial_stop = $(stop_of WALK.XYZ 0.1)" 'spatial_step = 0.1'
tw debug D.DT1 "" 'debug = 1' 'spatial_start = 0' 'spatial_stop = 2.3' 'spatial_step = 0.1'
tw raw_dt1 RU16.BIN "L16.MRK L16.XYZ" 'other_format = 1' 'input_datatype = -2' 'file_header_bytes = 256' \
  'trace_header_bytes = 16' 'samples_per_trace = 128' 'total_time = 50' 'mrk_infilename = "L16.MRK"' \
  'xyz_infilename = "L16.XYZ"' 'spatial_start = 0' "spatial_stop = $(stop_of L16.XYZ 0.1)" 'spatial_step = 0.1'
tw float_sgy SB5.SGY "S.MRK S.XYZ" 'mrk_infilename = "S.MRK"' 'xyz_infilename = "S.XYZ"' 'spatial_start = 0' \
  "spatial_stop = $(stop_of S.XYZ)" 'spatial_step = 0.05'
run_case tracewarp usage "" ""

# ---- DEPTHCUT: the example over ten site lines, and other methods.
dc_site="DEPTHCUT.CMD $site_lines"
run_case depthcut example "$dc_site" "" DEPTHCUT.CMD
dc() {  # NAME SED-SCRIPT
  sed -e "$2" "$corpus/DEPTHCUT.CMD" > "$corpus/dc_$1.cmd"
  run_case depthcut "$1" "dc_$1.cmd ${dc_site#DEPTHCUT.CMD }" "" "dc_$1.cmd"
}
dc x_power 's/^slice_direction = "Z"/slice_direction = "X"/; s/^twarp_method = "ABS"/twarp_method = "POWR"/; s/^x_columns = 40/x_columns = 8/'
dc y_inst 's/^slice_direction = "Z"/slice_direction = "Y"/; s/^twarp_method = "ABS"/twarp_method = 3/; s/^envelope = "FALSE"/envelope = "TRUE"/'
dc none_bg 's/^twarp_method = "ABS"/twarp_method = "NONE"/; s/^background = "FALSE"/background = "TRUE"/; s/^box_xsize = 0/box_xsize = 0.3/'
dc sqr_boxes 's/^twarp_method = "ABS"/twarp_method = "SQR"/; s/^box_ysize = 0/box_ysize = 0.5/; s/^multiply = 1.0/multiply = 4/'
dc protected 's/^overwrite_protect = "FALSE"/overwrite_protect = "TRUE"/; s/^out_directory = "slices"/out_directory = "."/; s/^t3d_outfilename = "site"/t3d_outfilename = "LINE0.DZT"/'
dc nested 's/^out_directory = "slices"/out_directory = "out\/a\/b"/; s/^z_layers = 10/z_layers = 3/; s/^start_time = 0/start_time = 5/'
dc debug 's/^debug = "FALSE"/debug = "TRUE"/; s/^x_columns = 40/x_columns = 4/; s/^z_layers = 10/z_layers = 2/'
run_case depthcut usage "" ""

# ---- GRIDFILL
run_case gridfill example "GRIDFILL.CMD STATIONS.XYZ" "" GRIDFILL.CMD
gf() {  # NAME SED-SCRIPT INPUT
  sed -e "$2" "$corpus/GRIDFILL.CMD" > "$corpus/gf_$1.cmd"
  run_case gridfill "$1" "gf_$1.cmd $3" "" "gf_$1.cmd"
}
gf spline 's/^interp_method = 1/interp_method = 2/' STATIONS.XYZ
gf by_x 's/^indep_value = 4/indep_value = 1/; s/^out_stop = 150/out_stop = 140/; s/^num_out = 11/num_out = 15/; s/^out_step = 15/out_step = 10/' STATIONS.XYZ
gf walk 's/STATIONS.XYZ/WALK.XYZ/; s/^interp_method = 1/interp_method = 2/; s/^out_stop = 150/out_stop = 10/; s/^out_step = 15/out_step = 1/' WALK.XYZ
gf utm 's/STATIONS.XYZ/WALKS.XYZ/; s/^out_stop = 150/out_stop = 5/; s/^out_step = 15/out_step = 0.5/' WALKS.XYZ
gf no_output 's/^xyz_outfilename.*//' STATIONS.XYZ
gf by_p 's/STATIONS.XYZ"/STATIONS.XYZP"/; s/^indep_value = 4/indep_value = 5/; s/^out_start = 0/out_start = 20/; s/^out_stop = 150/out_stop = 120/; s/^num_out = 11/num_out = 6/; s/^out_step = 15/out_step = 20/' STATIONS.XYZP
gf by_y 's/WALK.XYZ/WALKY.XYZ/; s/STATIONS.XYZ/WALKY.XYZ/; s/^indep_value = 4/indep_value = 2/; s/^out_stop = 150/out_stop = 8/; s/^out_step = 15/out_step = 0.8/' WALKY.XYZ
gf keys 's/^batch.*//' STATIONS.XYZ
run_case gridfill esc "GRIDFILL.CMD STATIONS.XYZ" 'x\033' GRIDFILL.CMD
run_case gridfill usage "" ""

# ---- Trace utilities over every form they read.
for f in L16.DZT L8.DZT L32.DZT OLD.DZT EXT.DZT C2.DZT C4.DZT D.DT1 S.SGY SL1.SGY SB1.SGY SL2.SGY SB2.SGY \
  SL5.SGY SB5.SGY SB3.SGY; do
  n=${f%.*} e=${f##*.}
  run_case flipline "$n" "$f" "" "$f" "F.$e"
  run_case tracepack "$n" "$f" "" "$f" "K.$e" -1 -1 3 /b
  run_case thinout "$n" "$f" "" "$f" "T.$e" -1 -1 2 /b
done
for f in C2OLD.DZT C2EXT.DZT L8OLD.DZT SEL3.SGY SEB2.SGY DLF.DT1; do
  n=${f%.*} e=${f##*.}
  run_case flipline "$n" "$f" "" "$f" "F.$e"
  run_case tracepack "$n" "$f" "" "$f" "K.$e" 2 -1 4 /b
  run_case thinout "$n" "$f" "" "$f" "T.$e" 3 90 /b 3
done
run_case tracepack debug "L8.DZT" "" L8.DZT K.DZT 0 20 5 /d
run_case thinout debug "D.DT1" "" D.DT1 T.DT1 0 20 3 /d
run_case tracemix debug "D.DT1 D2.DT1" "" D.DT1 D2.DT1 M.DT1 /d
run_case tracepack range "L16.DZT" "" L16.DZT K.DZT 10 50 4
run_case tracepack asks "C2.DZT" "2\n" C2.DZT K.DZT 0 40 2
run_case thinout range "D.DT1" "" D.DT1 T.DT1 5 100 7
run_case thinout same_file "S.SGY" "" S.SGY s.sgy -1 -1 2
run_case flipline same_file "D.DT1" "" D.DT1 d.dt1
for p in flipline tracepack thinout; do run_case $p usage "" ""; done
for pair in "L16.DZT L16B.DZT" "L8.DZT L8B.DZT" "D.DT1 D2.DT1" "S.SGY S2.SGY" "SB3.SGY SB3B.SGY" \
  "SL1.SGY SL1B.SGY" "SB2.SGY SB2B.SGY" "SL5.SGY SL5B.SGY"; do
  set -- $pair
  e=${1##*.}
  run_case tracemix "${1%.*}_sub" "$1 $2" "" "$1" "$2" "M.$e"
  run_case tracemix "${1%.*}_add" "$1 $2" "" "$1" "$2" "M.$e" /a
done
run_case tracemix formats "L16.DZT S.SGY" "" L16.DZT S.SGY M.SGY
run_case tracemix sizes "L16.DZT L8.DZT" "" L16.DZT L8.DZT M.DZT
run_case tracemix same_file "L16.DZT L16B.DZT" "" L16.DZT L16B.DZT l16.dzt
run_case tracemix usage "" ""
[ $have_field = 1 ] && run_case flipline field_dzt FILE____032.DZT "" FILE____032.DZT F.DZT
[ $have_field = 1 ] && run_case tracepack field_dzt FILE____032.DZT "" FILE____032.DZT K.DZT 100 900 8
[ $have_field = 1 ] && run_case thinout field_dzt FILE____032.DZT "" FILE____032.DZT T.DZT -1 -1 9

# ---- Header tools.
for f in L16.DZT L8.DZT L32.DZT OLD.DZT EXT.DZT C2.DZT C3.DZT C4.DZT C2B8.DZT D.DT1 S.SGY SL1.SGY SB1.SGY \
  SL2.SGY SB2.SGY SL3.SGY SB3.SGY SL5.SGY SB5.SGY RS16.BIN RU8.BIN R.rd3 L16.MRK STATIONS.XYZ SURVEY.DZT; do
  run_case probefile "$f" "$f" "" "$f"
  run_case headshow "$f" "$f" "1\n" "$f"
done
for f in C2OLD.DZT L8OLD.DZT C2EXT.DZT C2L32.DZT SEL3.SGY SEB2.SGY DLF.DT1 STATIONS.XYZP; do
  run_case probefile "$f" "$f" "" "$f"
  run_case headshow "$f" "$f" "2\n" "$f"
done
for f in L16.DZT L8.DZT OLD.DZT C2.DZT C4.DZT D.DT1 S.SGY SB1.SGY SEL3.SGY DLF.DT1; do
  run_case headshow "${f}_a" "$f" "2\n                    " "$f" /a
done
run_case headshow C4_last "C4.DZT" "4\n" C4.DZT
run_case headshow C2_none "C2.DZT" "" C2.DZT
run_case headshow debug "L8.DZT" "" L8.DZT /d
run_case headshow both "C2.DZT" "2\n      " C2.DZT x/ad
run_case probefile usage "" ""
run_case headshow usage "" ""
for f in L16.DZT L8.DZT L32.DZT OLD.DZT EXT.DZT C2.DZT HEADER.DZT; do
  run_case markfind "$f" "$f" "" "$f" 100 MARKS
done
run_case markfind asks "L16.DZT" "typed.name\n" L16.DZT 100
run_case markfind one_mark "L16.DZT" "" L16.DZT 1 M
run_case markfind bad_max "L16.DZT" "" L16.DZT x M
run_case markfind usage "" ""
run_case markfind C4 "C4.DZT" "" C4.DZT 100 M
run_case markfind few "WALK.DZT" "" WALK.DZT 5 M
run_case markfind in_folder "L16.DZT" "" L16.DZT 100 v1.0/LINE1.DAT
for fv in "0 1" "2 256" "3 16" "5 64" "6 25.5" "7 12.5" "8 2" "9 60" "10 3" "19 1" "20 0.5" "21 1.5" "22 2.5"; do
  set -- $fv
  run_case headedit "field$1" "L16.DZT" "" L16.DZT "$1" "$2"
done
run_case headedit old_header "OLD.DZT" "" OLD.DZT 6 25.5
run_case headedit refused "L16.DZT" "" L16.DZT 6 -1
run_case headedit dialogue "HEADER.DZT" "72...6\n44\nd\ns" HEADER.DZT
run_case headedit usage "" ""
run_case headedit channels "C2.DZT" "" C2.DZT 6 10
run_case headedit dialogue_quit "L16.DZT" "9" L16.DZT
run_case headedit dialogue_two "L16.DZT" "72...2\n128\nd7\n30\nd\ns" L16.DZT
[ $have_field = 1 ] && run_case probefile field_dzt FILE____032.DZT "" FILE____032.DZT
[ $have_field = 1 ] && run_case probefile field_dt1 XLINE00.DT1 "" XLINE00.DT1
[ $have_field = 1 ] && run_case headshow field_dzt FILE____032.DZT "" FILE____032.DZT
[ $have_field = 1 ] && run_case headshow field_dt1 XLINE00.DT1 "" XLINE00.DT1
[ $have_field = 1 ] && run_case markfind field_dzt FILE____032.DZT "" FILE____032.DZT 100 M

# ---- PATHGEN and TICKGEN
run_case pathgen line "" "" P.XYZ 13 0 12.5 100 0 250
run_case pathgen fractions "" "" p.xyz 4 100 -2.5 7 0.125 -3
run_case pathgen utm "" "" U.XYZ 7 486512.25 1.5 4178496.4 -0.75 12.125
run_case pathgen none "" "" N.XYZ 0 0 1 0 1 0
run_case pathgen out_of_range "" "" N.XYZ 40000 0 1 0 1 0
run_case pathgen usage "" "" P.XYZ 3
run_case tickgen marks "" "" 0 150 3 T.MRK
run_case tickgen large "" "" 0 250000 6 t.mrk
run_case tickgen fractions "" "" 1.5 0.25 9 F.MRK
run_case tickgen none "" "" 0 1 -1 N.MRK
run_case tickgen usage "" "" 0 1

# ---- SCANLOOK, headless on piped keys.
sl() {  # NAME INPUT KEYS ARG...
  local name=$1 in=$2 keys=$3
  shift 3
  run_case scanlook "$name" "$in" "$keys" "$@"
}
sl L16 L16.DZT ' ' L16.DZT -g261
sl L8 L8.DZT ' ' L8 -g261
sl OLD OLD.DZT ' ' OLD.DZT -g261
sl EXT EXT.DZT ' ' EXT.DZT -g261
sl C2 C2.DZT '2\n ' C2.DZT -g261
sl C4 C4.DZT '4\n ' C4.DZT -g261
sl C2B8 C2B8.DZT '1\n ' C2B8.DZT -g261
sl L32 L32.DZT ' ' L32.DZT -g261
sl D D.DT1 ' ' D -g261
sl S S.SGY ' ' S.SGY -g261 -y
sl SB3 SB3.SGY ' ' SB3.SGY -g261 -y
sl SL2 SL2.SGY ' ' SL2.SGY -g261 -y
sl R R.rd3 ' ' R -g261
sl RS16 RS16.BIN 'y\nc128\nf50\n\r ' RS16.BIN -g261
sl RU16 RU16.BIN 'y\nbc128\nd256\ne16\n\r ' RU16.BIN -g261
sl RU8 RU8.BIN 'y\na8\nbc128\ne8\n\r ' RU8.BIN -g261
sl RU12 RU12.BIN 'y\na12\nbc128\nd128\ne4\n\r ' RU12.BIN -g261
sl range L16.DZT ' ' L16.DZT -g261 10 90
sl keys HEADER.DZT ' bg\033[H\rldp ' HEADER.DZT -g261
sl window L16.DZT 'w2\n ' L16.DZT -g261
sl best L16.DZT ' ' L16.DZT
for f in C2OLD.DZT L8OLD.DZT C2EXT.DZT SEL3.SGY DLF.DT1; do
  opt=
  case $f in *.SGY) opt=-y ;; esac
  sl "${f%.*}" $f '1\n ' $f -g261 $opt
done
sl gain_marks L16.DZT ' g\033[H\r\033[C\033[Caarr\033[C6r4a0st\033' L16.DZT -g261
sl help_scroll WALK.DZT ' \033OP \033[1;5C\033OQ\033OQ8822\033' WALK.DZT -g261
sl shift_enter L16.DZT ' bl\033[15~b\033' L16.DZT -g261
sl hyperbola R.rd3 ' v\033[H\033\033' R.rd3 -g261
sl hyperbola_dt1 D.DT1 ' 22v\033\033' D.DT1 -g261
sl mode16 L16.DZT ' g\033[H\r;p\033' L16.DZT -g18
mem_mb=1 sl scans_asked WALK.DZT ' 0\n5\n5000\n100\ny\n' WALK.DZT -g261
sl usage "" ""
sl bad_mode L16.DZT '' L16.DZT -gx
[ $have_field = 1 ] && sl field_dzt FILE____032.DZT ' ' FILE____032.DZT -g261
[ $have_field = 1 ] && sl field_dt1 XLINE00.DT1 'y\nc1500\ne128\nf1200\n\r ' XLINE00 -g261

# ---- Survey values through every writer and reader, and the forms of
# current units.
for f in RD.DT1 R32.DZT FV.DZT FV32.DZT FVG32.DZT FVD.DT1 FVRD.DT1 FVS.SGY FVSB.SGY; do
  n=${f%.*} e=${f##*.}
  ww "fv_$n" $f "P_$f" 'amp_scale = 0.5'
  for o in DZT DT1 SGY; do fs "fv_${n}_$o" $f "O.$o" ""; done
  run_case flipline "fv_$n" "$f" "" "$f" "F.$e"
  run_case tracepack "fv_$n" "$f" "" "$f" "K.$e" -1 -1 2
  run_case thinout "fv_$n" "$f" "" "$f" "T.$e" -1 -1 1
  run_case tracemix "fv_$n" "$f" "" "$f" "$f" "M.$e" /a
  run_case probefile "fv_$n" "$f" "" "$f"
  run_case headshow "fv_$n" "$f" "1\n" "$f"
  rs "fv_${n}_time" $f "" 'coord_mode = 3'
done
for f in RD.DT1 FVD.DT1 FVS.SGY; do
  tw "fv_${f%.*}" $f "" 'spatial_dir = 0' 'spatial_start = 0' 'spatial_stop = 2' 'spatial_step = 0.05' 'bin_size = 0.05'
done
sl fv_RD RD.DT1 ' ' RD.DT1 -g261
sl fv_FV FV.DZT ' ' FV.DZT -g261

wait

# ---------------------------------------------------------------- comparing
# One diff over both trees; its lines name the cases' files relative to
# the trees: "Files old/P/C/F and new/P/C/F differ", "Only in old/P/C: F".
cd "$work" || exit 2
# The debug listing of a DZT header shows where the header lies in memory,
# which address-space randomisation moves from run to run: the address is
# normalised, and so is the build time.
find old new -name '*.out' -exec sed -i -E 's/(hdrPtr = )0x[0-9a-f]+/\1(address)/g' {} +
# The usage texts of TRACEMIX and THINOUT state when they were compiled.
find old new -name '*.out' -exec sed -i -E \
  's/(Last Revision Date: )[A-Z][a-z]{2} [ 0-9]{2} [0-9]{4} at [0-9]{2}:[0-9]{2}:[0-9]{2}/\1(build time)/g' {} +
items=$(find old -type f | wc -l)
diff -rq old new > "$work/differences" 2>&1
# "P/C/F" -> "P C: F"; "P/C.out" -> "P C: standard output".
item_name() {
  local prog=${1%%/*} rest=${1#*/}
  case $rest in
    */*) echo "$prog ${rest%%/*}: ${rest#*/}" ;;
    *.status) echo "$prog ${rest%.status}: exit status" ;;
    *.out) echo "$prog ${rest%.out}: standard output" ;;
    *.err) echo "$prog ${rest%.err}: standard error" ;;
    *) echo "$prog $rest" ;;
  esac
}
differ=0
while read -r line; do
  differ=$((differ + 1))
  case $line in
    "Files old/"*) item=${line#Files old/}; echo "DIFFERS: $(item_name "${item%% and new/*}")" ;;
    "Only in old/"*) item=${line#Only in old/}; echo "DIFFERS: $(item_name "${item%%: *}/${item#*: }") (only with the old build)" ;;
    "Only in new/"*) item=${line#Only in new/}; echo "DIFFERS: $(item_name "${item%%: *}/${item#*: }") (only with the new build)" ;;
    *) echo "DIFFERS: $line" ;;
  esac
done < "$work/differences"
ncases=$(wc -l < "$cases_file")
echo "Compared $ncases cases of $(echo $programs | wc -w) programs, $items items, in $(($(date +%s) - started)) s:" \
  "$differ differ"
if [ $differ -eq 0 ]; then
  echo "All identical."
  [ $keep = 0 ] && rm -rf "$work"
  exit 0
fi
echo "Runs kept in $work/old and $work/new"
exit 1
