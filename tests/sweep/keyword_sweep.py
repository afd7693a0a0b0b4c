#!/usr/bin/python3
"""Keyword sweep of the eight keyword programs.

For every keyword of a program's command-file table (printed with the kind
of its value by the <program>_keywords helper built beside the programs) the
program is run on a small survey with a base command file that runs
cleanly, the keyword set to one hostile value.  Every run must end within the
time limit and the memory limit, without a sanitizer report, with text
outputs that hold only text and no "inf" or "nan", and either succeed or stop
with the program's parameter status and a message that names the keyword.

A real keyword set to a number no real setting takes (1e300, -1e300, 1e308,
-1e308, nan, inf, --1), and a list of reals with one such item, must be
refused with a warning naming the keyword and leave the setting as it was:
every output, log and console text equals the run without that line
(warnings aside).  An integer keyword set to a number beyond the int range
(2147483648, -2147483649) or written with two signs (--1) must be refused
the same way, and its warning must name a range of integers.  A keyword that is not real must read 1e308 as it reads 1 (its
number stops at the "e"), or it reads reals its table row does not declare.

usage: keyword_sweep.py BIN_DIR [PROGRAM[@K/N] ...]

PROGRAM@K/N runs the K-th of N equal shares of that program's runs (every
N-th run from the K-th), so that a program with many keywords can be swept
as several tests side by side.
"""

import concurrent.futures
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

TIME_LIMIT = 20.0                 # seconds per run
RSS_LIMIT_KB = 1024 * 1024        # 1 GB peak resident memory per run
LONG_WORD = "W" * 10000

# The values every keyword is set to, one at a time.
HOSTILE_VALUES = [
    "0", "-1", "2147483647", "-2147483648", "4294967296",
    "1e308", "-1e308", "nan", "inf", LONG_WORD, '"' + LONG_WORD + '"',
]

# Numbers no real setting may take: each must be refused with a warning and
# change nothing.
REFUSED_REALS = ["1e300", "-1e300", "1e308", "-1e308", "nan", "inf", "--1"]
# Run for real keywords besides HOSTILE_VALUES (which hold the others).
REAL_EXTRA_VALUES = ["1e300", "-1e300", "--1"]
# Numbers no integer setting may take: each must be refused with a warning
# that names a range of integers, and change nothing.
REFUSED_INTS = ["2147483648", "-2147483649", "--1"]
INT_MIN, INT_MAX = -2147483648, 2147483647
# The items a list of reals is run with, one at a time.
REFUSED_ITEMS = ["1e300", "-1e300", "nan", "inf"]
REAL_KINDS = {"real", "real_or_invalid"}

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "LeakSanitizer")

# Outputs the programs write as text (logs, reports, slices, HD files,
# position and mark lists).
TEXT_EXTENSIONS = {".log", ".inf", ".txt", ".hd", ".xyz", ".mrk"}
TEXT_BYTES = bytes(range(0x20, 0x7f)) + b"\t\n\r"
# A number printed as not finite ("inf", "-nan": the programs write their
# text files with printf's lower-case conversions), not a word that holds
# those letters or the capitals of a report's name ("See INF file").
NON_FINITE = re.compile(rb"(?<![\w.])[-+]?(inf|nan)(?![\w])")
# The engine's warnings about the command file, to the end of their line
# (left out where runs are compared: the run with the refused value has one
# more; RADSCOPE's start after its "Getting user parameters ..." text).
WARNING_LINE = re.compile(rb"WARNING: SWEEP\.CMD line \d+: [^\n]*\n?")


def survey(name, *options):
    return ["surveygen"] + list(options) + [name]


SMALL = ["--traces=32", "--samples=64"]

# Each program: the commands that make its inputs, its base command file
# (one setting a line; it must run with status 0) and its parameter status.
PROGRAMS = {
    "wavework": {
        "inputs": [survey("SURVEY.DZT", *SMALL), survey("SURVEY.DT1", "--format=dt1", *SMALL),
                   survey("SURVEY.SGY", "--format=segy", *SMALL)],
        "cmd": """\
debug = "FALSE"
batch = "TRUE"
num_input_files = 3
input_filelist[] = SURVEY.DZT SURVEY.DT1 SURVEY.SGY
output_filelist[] = PROC.DZT PROC.DT1 PROC.SGY
channel = 1
low_freq_cutoff = 100
high_freq_cutoff = 800
preprocFFT = "TRUE"
glob_bckgrnd_rem = "TRUE"
num_gain_on = 3
gain_on[] = 0 12 24
vsmooth = 2
hsmooth = 2
amp_adjust = "INVALID_VALUE"
wind_bckgrnd_rem = 3
amp_scale = 1.5
stack = 0
spatial_median = 3
temporal_median = 3
num_gain_off = 2
gain_off[] = 0 6
samp_slide = 1
trace_equalize = -1
inst_amp = "FALSE"
inst_pow = "FALSE"
wind_forgrnd_rem = 0
glob_forgrnd_rem = "FALSE"
""",
    },
    "formswap": {
        "inputs": [survey("SURVEY.DZT", *SMALL, "--ticks=8", "--mrk=SURVEY.MRK", "--xyz=SURVEY.XYZ"),
                   survey("SURVEY.SGY", "--format=segy", *SMALL, "--ticks=8", "--mrk=SURVEY.MRK",
                          "--xyz=SURVEY.XYZ")],
        "cmd": """\
debug = "FALSE"
batch = "TRUE"
num_input_files = 2
input_filelist[] = SURVEY.DZT SURVEY.SGY
output_filelist[] = CONVERT.SGY CONVERT.DT1
channel = 1
use_mark_file = "FALSE"
use_xyz_file = "FALSE"
other_format = "FALSE"
input_datatype = 0
file_header_bytes = 0
trace_header_bytes = 0
in_samps_per_trace = 0
in_time_window = 0
output_datatype = 0
timezero_sample = 0
traces_per_sec = 0
number_of_stacks = 1
nominal_frequency = 400
pulser_voltage = 400
antenna_separation = 0.1
antenna_name = "DEMO400"
traces_per_meter = 50
meters_per_mark = 1
starting_position = 0
final_position = 0.62
position_step_size = 0.02
position_units = "metres"
year_created = 2026
month_created = 12
day_created = 12
hour_created = 9
minute_created = 30
num_gain_pts = 3
gain_pts[] = 0 6 12
survey_mode = "Reflection"
nominal_rdp = 9
text = "Sweep survey line"
proc_hist = "No processing"
""",
    },
    "gridfill": {
        "inputs": [["pathgen", "STATIONS.XYZ", "13", "0", "12.5", "100", "0", "250"]],
        "cmd": """\
xyz_infilename = "STATIONS.XYZ"
xyz_outfilename = "TRAVERSE.XYZ"
interp_method = 1
indep_value = 4
num_out = 11
out_start = 0
out_stop = 150
out_step = 15
""",
    },
    "tracewarp": {
        "inputs": [survey("SURVEY.DT1", "--format=dt1", *SMALL)],
        "cmd": """\
batch = "TRUE"
debug = "FALSE"
show_stats = "FALSE"
dat_infilename = "SURVEY.DT1"
mrk_infilename = ""
xyz_infilename = ""
channel = 0
other_format = "FALSE"
file_header_bytes = 0
trace_header_bytes = 0
samples_per_trace = 0
total_time = 0
input_datatype = 0
dat_outfilename = "WARPED.DT1"
spatial_dir = 0
spatial_start = 0
spatial_stop = 0.6
spatial_step = 0.05
bin_size = 0.05
""",
    },
    "speedfit": {
        "inputs": [survey("CMP1.DZT", "--cmp", "--traces=24", "--samples=64", "--window=60",
                          "--offset-step=0.05", "--noise=0.01", "--ticks=0")],
        "cmd": """\
batch = "TRUE"
debug = "FALSE"
display_none = "TRUE"
dzt_infilename = "CMP1.DZT"
dzt_outfilename = "CMPVEL.DZT"
channel = 0
samp_first = 0
trace_first = 0
trace_last = 0
pos_start = 0
pos_step = 0.05
vel_start = 0.05
vel_step = 0.03
vel_num = 5
mute = 100000
rg_num_on = 2
rg_on[0] = 0
rg_on[1] = 12
rg_start_trace = 0
rg_start_samp = 0
rg_stop_samp = 60
rg_step = 1
""",
    },
    "midgather": {
        "inputs": [survey("OFFSET%d.DZT" % i, "--offset=%g" % (0.2 + 0.3 * i), "--traces=16", "--samples=64",
                          "--window=60", "--ticks=0", "--seed=%d" % (i + 1)) for i in range(3)],
        "cmd": """\
batch = "TRUE"
debug = "FALSE"
display_none = "TRUE"
num_input_files = 3
input_filelist[] = OFFSET0.DZT OFFSET1.DZT OFFSET2.DZT
dzt_outfilename = "STACK.DZT"
channel = 0
samp_first = 0
offset_first = 0.2
offset_incr = 0.3
pos_start = 0
pos_step = 0.05
velocity = 0.1
mute = 1000
rg_num_on = 2
rg_on[0] = 0
rg_on[1] = 12
rg_start_trace = 0
rg_start_samp = 0
rg_stop_samp = 60
rg_step = 1
""",
    },
    "depthcut": {
        "inputs": [survey("LINE%d.%s" % (i, ext), "--format=" + fmt, "--traces=40", "--samples=64", "--ticks=13",
                          "--seed=%d" % (i + 11), "--site-y=%g" % (0.25 * i), "--heading=%d" % (180 * (i % 2)),
                          "--mrk=LINE%d.MRK" % i, "--xyz=LINE%d.XYZ" % i)
                   for i, fmt, ext in ((0, "dzt", "DZT"), (1, "dt1", "DT1"), (2, "segy", "SGY"))],
        "cmd": """\
batch = "TRUE"
debug = "FALSE"
num_input_files = 3
input_filelist[] = LINE0.DZT LINE1.DT1 LINE2.SGY
out_directory = "slices"
txt_outfilename = "zslice"
pcx_outfilename = "zslice"
t3d_outfilename = "site"
sld_outfilename = "site"
inf_outfilename = "site.inf"
bin_outfilename = "site"
overwrite_protect = "FALSE"
x_first = 0
x_last = 0.6
x_columns = 6
y_first = -0.125
y_last = 0.625
y_rows = 3
z_first = 0
z_last = 40
z_layers = 4
box_xsize = 0.1
box_ysize = 0.25
box_zsize = 2
start_time = 0
slice_direction = "Z"
twarp_method = "ABS"
envelope = "TRUE"
background = "TRUE"
expand = "TRUE"
multiply = 1.0
""",
    },
    "radscope": {
        "inputs": [survey("PAGE.DZT", *SMALL, "--ticks=8", "--mrk=PAGE.MRK", "--xyz=PAGE.XYZ")],
        "cmd": """\
batch = "TRUE"
display_none = "TRUE"
video_mode = 261
data_infilename = "PAGE.DZT"
mrk_infilename = "PAGE.MRK"
xyz_infilename = "PAGE.XYZ"
coord_mode = 4
eps_outfilename = "PAGE.EPS"
pcx_outfilename = "PAGE.PCX"
vx1 = 12
vx2 = 65
vy1 = 15
vy2 = 85
title = "Sweep page"
caption = "A survey line as an image"
laxis_title = "Time (ns)"
laxis_tick_show = "TRUE"
laxis_tick_ano = "TRUE"
baxis_title = "Distance (m)"
baxis_tick_show = "TRUE"
baxis_tick_ano = "TRUE"
plot_hyperbola = "TRUE"
hyp_vel = 0.1
obj_depth = 1
obj_loc = 0.3
""",
    },
}

# Every list of reals, as it is run with a refused item: the lines that give
# its count (none when the base gives it) and its items, "{}" standing for
# the refused one ("\n" continues the list on the next line).  The run is
# compared with the base and the count lines without the list.
REAL_LISTS = {
    "wavework": {"gain_on[]": ([], "0 {} 24"), "gain_off[]": ([], "{} 6")},
    "formswap": {"gain_pts[]": ([], "0 6\n{}")},
    "gridfill": {"out_indep[]": ([], "0 15 30 45 60\n75 90 105 120 {} 150")},
    "radscope": {"gain_on[]": (["num_gain_on = 2"], "0 {}"), "gain_off[]": (["num_gain_off = 2"], "{} 6"),
                 "wiggle_traceval[]": (["num_wiggles = 2"], "5 {}"),
                 "layer_rdp[]": (["num_layers = 2"], "4\n{}"), "layer_val[]": (["num_layers = 2"], "{}")},
}

PARAMETER_STATUS = 1  # every keyword program's status for a parameter error

# Statuses besides the parameter status that a value may cause because it
# does not fit the data of one file (the programs go on with the others or
# keep what they wrote), each with its meaning.
FILE_STATUSES = {
    "wavework": {2: "a file was not processed (its log names the step)"},
    "formswap": {2: "a file could not be described"},
    "radscope": {7: "a requested EPS or PCX file was not written"},
}

# The programs' own messages that name a keyword's fault in other words: a
# refusal that says one of these counts as naming the keyword.
NAMED_BY = [
    (r".*", r"num_input_files|input_filelist\[\]|output_filelist\[\]", r"file\(s\) not specified|file not specified"),
    # an output refused before the work, named with the reason
    (r".*", r".*_outfilename|output_filelist\[\]", r"cannot be written: |the name \S+ is too long \("),
    (r"wavework|formswap", r"channel", r"invalid channel"),
    (r"wavework", r"spatial_median", r"spat_med:"),
    (r"wavework", r"temporal_median", r"temp_med:"),
    (r"midgather", r"num_input_files", r"at least 3 input files"),
    (r"gridfill|radscope", r"xyz_infilename", r"unable to open xyz file"),
    (r"radscope", r"mrk_infilename", r"unable to open mrk file"),
    (r"tracewarp|speedfit|radscope", r"dat_infilename|dzt_infilename|data_infilename",
     r"(opening|open) input gpr file"),
    (r"tracewarp", r"dat_outfilename", r"dt1 output file name"),
    (r"radscope", r"eps_outfilename", r"eps file"),
    (r"radscope", r"pcx_outfilename", r"pcx file"),
    (r"gridfill", r"interp_method", r"interpolation method"),
    (r"gridfill", r"indep_value", r"independant value"),
    (r"gridfill", r"num_out", r"storage for out_indep|outside of input range|would not fit on its disk"),
    (r"gridfill", r"out_step", r"out_start or out_stop"),
    (r"tracewarp", r"spatial_start|spatial_stop", r"spatial_start/_stop|number of bins exceeds"),
    (r"tracewarp", r"other_format", r"user-defined parameters"),
    (r"radscope", r"other_format", r"information about input data file"),
    (r"speedfit|midgather", r"vel_start|vel_step|velocity", r"velocities must be between"),
    (r"depthcut", r"([xyz])_(first|last|columns|rows|layers)", r"{axis}: inappropriate values"),
    (r"radscope", r"horiz_start|horiz_stop|first_samp_time|last_samp_time|left|right|top|bottom",
     r"viewport limits for data"),
]


def names_keyword(program, keyword, said):
    """True when the text a run said names `keyword` or its fault."""
    if keyword.lower() in said:
        return True
    for programs, keywords, text in NAMED_BY:
        m = re.fullmatch(keywords, keyword.lower())
        if re.fullmatch(programs, program) and m:
            axis = m.group(1).upper() if m.groups() and m.group(1) else ""
            if re.search(text.replace("{axis}", axis.lower()), said):
                return True
    return False

ENV = dict(os.environ, GPR_HEADLESS="1", GPR_FIXED_TIME="2026-12-13 09:00:00", GPR_THREADS="1",
           GPR_MEMORY_MB="900", NO_COLOR="1", TERM="dumb")


def keyword_kinds(bin_dir, program):
    """The program's keywords with the kinds of their values, in table order."""
    out = subprocess.run([os.path.join(bin_dir, program + "_keywords")], capture_output=True, text=True,
                         check=True).stdout
    return [tuple(line.rsplit(" ", 1)) for line in out.splitlines() if line]


def make_inputs(bin_dir, program, folder):
    for command in PROGRAMS[program]["inputs"]:
        subprocess.run([os.path.join(bin_dir, command[0])] + command[1:], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=ENV)


def setting_name(line):
    return line.split("=", 1)[0].strip().lower()


def command_file(base, keyword, value):
    """The base file with `keyword` set to `value`: the setting follows the
    base's own line of the keyword (so a value that is ignored leaves the
    base's value in force), or ends the file when the base has none."""
    lines = []
    found = False
    for line in base.splitlines():
        lines.append(line)
        if setting_name(line) == keyword.lower() and not found:
            lines.append(keyword + " = " + value)
            found = True
    if not found:
        lines.append(keyword + " = " + value)
    return "\r\n".join(lines) + "\r\n"


def list_command_file(base, keyword, count_lines, items):
    """The base file with the list `keyword` given `items` (None: no list):
    in place of the base's own list line, or after `count_lines` at the end."""
    lines = [line for line in base.splitlines() if not (count_lines and setting_name(line) == keyword.lower())]
    listed = [] if items is None else (keyword + " = " + items).split("\n")
    at = next((i for i, line in enumerate(lines) if setting_name(line) == keyword.lower()), None)
    if at is not None:
        lines[at:at + 1] = listed
    else:
        lines += count_lines + listed
    return "\r\n".join(lines) + "\r\n"


def without_warnings(data):
    return WARNING_LINE.sub(b"", data)


def snapshot(folder, inputs, out, err):
    """What a run leaves: each file it wrote (logs without the command-file
    warnings), its console text likewise, as digests; the run's own folder,
    which some programs name, is named alike in every run."""
    names = [folder.encode(), folder.upper().encode()]

    def digest(data):
        for name in names:
            data = data.replace(name, b"<folder>")
        return hashlib.sha256(data).hexdigest()

    # A warning starts a line of its own on the console, ending a progress
    # text left open there first: the console text is compared without its
    # line ends.
    console = without_warnings(out.encode("latin-1")).replace(b"\n", b"")
    shot = {"<stdout>": digest(console), "<stderr>": digest(err.encode("latin-1"))}
    for root, _, files in os.walk(folder):
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), folder)
            if rel in inputs or rel in ("SWEEP.CMD", "stdout.txt", "stderr.txt"):
                continue
            with open(os.path.join(root, name), "rb") as f:
                data = f.read()
            if name.lower().endswith(".log"):
                data = without_warnings(data)
            shot[rel] = digest(data)
    return shot


def text_output_faults(folder):
    """Faults of the text outputs: bytes that are not text, or a number
    printed as not finite."""
    faults = []
    for root, _, files in os.walk(folder):
        for name in files:
            if os.path.splitext(name)[1].lower() not in TEXT_EXTENSIONS:
                continue
            with open(os.path.join(root, name), "rb") as f:
                data = f.read()
            rel = os.path.relpath(os.path.join(root, name), folder)
            if data.translate(None, TEXT_BYTES):
                faults.append("non-text bytes in " + rel)
            if NON_FINITE.search(without_warnings(data)):
                faults.append("inf or nan in " + rel)
    return faults


class Run:
    def __init__(self, program, keyword, value, cmd=None, check=None, reference=None):
        self.program, self.keyword, self.value = program, keyword, value
        # The command file (default: the base with the keyword set to the
        # value), what is checked besides the common checks ("refused": a
        # warning and the reference's outputs; "refused_int": the same, the
        # warning naming a range of integers; "as_one": the reference's
        # files and status) and the run compared with.
        self.cmd = cmd if cmd is not None else command_file(PROGRAMS[program]["cmd"], keyword, value)
        self.check, self.reference = check, reference
        if reference is not None:
            reference.is_reference = True
        self.is_reference = False
        self.shot = {}
        self.status = None
        self.seconds = 0.0
        self.rss_kb = 0
        self.timed_out = False
        self.out = ""
        self.err = ""
        self.log = ""
        self.faults = []


def run_one(bin_dir, inputs_dir, work_dir, index, run):
    folder = os.path.join(work_dir, "run%05d" % index)
    os.mkdir(folder)
    inputs = set(os.listdir(inputs_dir))
    for name in inputs:
        shutil.copyfile(os.path.join(inputs_dir, name), os.path.join(folder, name))
    cmd_name = "SWEEP.CMD"
    with open(os.path.join(folder, cmd_name), "w", newline="") as f:
        f.write(run.cmd)
    with open(os.path.join(folder, "stdout.txt"), "wb") as out, open(os.path.join(folder, "stderr.txt"), "wb") as err:
        start = time.monotonic()
        child = subprocess.Popen([os.path.join(bin_dir, run.program), cmd_name], cwd=folder,
                                 stdin=subprocess.DEVNULL, stdout=out, stderr=err, env=ENV,
                                 start_new_session=True)

        def kill():
            run.timed_out = True
            try:
                os.killpg(child.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

        timer = threading.Timer(TIME_LIMIT, kill)
        timer.start()
        _, wait_status, usage = os.wait4(child.pid, 0)
        timer.cancel()
        child.returncode = 0  # reaped here; keeps Popen from waiting again
        run.seconds = time.monotonic() - start
    run.status = os.waitstatus_to_exitcode(wait_status)
    run.rss_kb = usage.ru_maxrss
    with open(os.path.join(folder, "stdout.txt"), "rb") as f:
        run.out = f.read().decode("latin-1")
    with open(os.path.join(folder, "stderr.txt"), "rb") as f:
        run.err = f.read().decode("latin-1")
    os.remove(os.path.join(folder, "stdout.txt"))
    os.remove(os.path.join(folder, "stderr.txt"))
    for name in os.listdir(folder):
        if name.lower().endswith(".log"):
            with open(os.path.join(folder, name), "rb") as f:
                run.log += f.read().decode("latin-1")

    if run.timed_out:
        run.faults.append("ran over %g s" % TIME_LIMIT)
    if any(mark in run.err for mark in SANITIZER_MARKS):
        run.faults.append("sanitizer report")
    if run.rss_kb > RSS_LIMIT_KB:
        run.faults.append("peak memory %d MB" % (run.rss_kb // 1024))
    run.faults += text_output_faults(folder)
    if run.check or run.is_reference:
        run.shot = snapshot(folder, inputs, run.out, run.err)
    if run.check in ("refused", "refused_int"):
        # The warning and the outputs are checked against the reference
        # after every run has ended (compare_with_reference).
        shutil.rmtree(folder, ignore_errors=True)
        return run
    if not run.timed_out and run.status != 0:
        said = (run.out + run.err + run.log).lower()
        if run.status != PARAMETER_STATUS and run.status not in FILE_STATUSES.get(run.program, {}):
            run.faults.append("status %d" % run.status)
        elif not names_keyword(run.program, run.keyword, said):
            run.faults.append("status %d without a message naming %s" % (run.status, run.keyword))
    shutil.rmtree(folder, ignore_errors=True)
    return run


def warned_about(run):
    """True when the run's console holds the engine's warning naming the keyword."""
    pattern = re.compile(r"WARNING: SWEEP\.CMD line \d+: the value \"[^\n]*\" of %s( \(item \d+\))? cannot be read"
                         % re.escape(run.keyword.lower()))
    return bool(pattern.search(run.out))


def warned_range(run):
    """The range the engine's warning about the keyword names, as two texts,
    or None."""
    m = re.search(r"WARNING: SWEEP\.CMD line \d+: the value \"[^\n]*\" of %s cannot be read "
                  r"\(it must lie from (\S+) to (\S+)\)" % re.escape(run.keyword.lower()), run.out)
    return m.groups() if m else None


def is_int_range(bounds):
    """True when both bounds are whole numbers written as such, within the
    int range."""
    return bounds is not None and all(re.fullmatch(r"-?\d+", b) and INT_MIN <= int(b) <= INT_MAX for b in bounds)


def compare_with_reference(run):
    ref = run.reference
    if ref is None or run.timed_out or ref.timed_out:
        return
    if run.check in ("refused", "refused_int"):
        if not warned_about(run):
            run.faults.append("no warning naming %s" % run.keyword)
        elif run.check == "refused_int" and not is_int_range(warned_range(run)):
            run.faults.append("the warning names no range of integers (%s)" % (warned_range(run),))
        if run.status != ref.status:
            run.faults.append("status %s, %s without the setting" % (run.status, ref.status))
        changed = sorted(k for k in set(run.shot) | set(ref.shot) if run.shot.get(k) != ref.shot.get(k))
        if changed:
            run.faults.append("the setting changed %s (against the run without it)" % ", ".join(changed))
    elif run.check == "as_one":
        files = lambda shot: {k: v for k, v in shot.items() if not k.startswith("<") and not k.lower().endswith(".log")}
        if run.status != ref.status or files(run.shot) != files(ref.shot):
            run.faults.append("1e308 is not read as 1 (status %s against %s): the keyword reads a real its row "
                              "does not declare" % (run.status, ref.status))


def usable_cores():
    # The cores this process may run on (a CI job pinned to two cores of a
    # larger machine sees two), not the machine's count.
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except (AttributeError, OSError):
        return os.cpu_count() or 2


def tail(text, lines=12):
    return "\n".join("    " + line[:200] for line in text.splitlines()[-lines:])


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    bin_dir = os.path.abspath(sys.argv[1])
    shares = {}
    for arg in sys.argv[2:] or list(PROGRAMS):
        name, _, share = arg.partition("@")
        part, _, count = share.partition("/")
        if name not in PROGRAMS or (share and not (part.isdigit() and count.isdigit()
                                                   and 1 <= int(part) <= int(count))):
            print("unknown program or share: %s" % arg)
            return 2
        shares[name] = (int(part), int(count)) if share else (1, 1)
    programs = list(shares)
    start = time.monotonic()
    # Memory-backed when there is such a folder: the programs put every
    # output in place by rename, and thousands of runs are quicker there.
    shm = "/dev/shm"
    work_dir = tempfile.mkdtemp(prefix="keyword_sweep.",
                                dir=shm if os.path.isdir(shm) and os.access(shm, os.W_OK) else None)
    try:
        runs = []
        inputs = {}
        bases = {}
        for program in programs:
            inputs[program] = os.path.join(work_dir, "inputs_" + program)
            os.mkdir(inputs[program])
            make_inputs(bin_dir, program, inputs[program])
            table = keyword_kinds(bin_dir, program)
            if not table:
                print("%s: no keywords listed" % program)
                return 1
            # The base command files themselves must run cleanly, or every
            # other run would prove nothing; the base is also the run
            # without the setting that a refused real is compared with.
            base = Run(program, "batch", '"TRUE"')
            base.is_reference = True
            base = run_one(bin_dir, inputs[program], work_dir, 90000 + len(bases), base)
            if base.status != 0 or base.faults:
                print("%s: the base command file fails (status %s)\n%s\n%s" %
                      (program, base.status, tail(base.out), tail(base.err)))
                return 1
            bases[program] = base
            part, count = shares[program]
            every = []
            cmd = PROGRAMS[program]["cmd"]
            for keyword, kind in table:
                real = kind in REAL_KINDS
                integer = kind == "int"
                for value in HOSTILE_VALUES + (REAL_EXTRA_VALUES if real else []) + (REFUSED_INTS if integer else []):
                    check = ("refused" if real and value in REFUSED_REALS else
                             "refused_int" if integer and value in REFUSED_INTS else None)
                    every.append(Run(program, keyword, value, check=check, reference=base if check else None))
                if kind == "real_list":
                    if keyword not in REAL_LISTS.get(program, {}):
                        print("%s: the list of reals %s has no set-up in REAL_LISTS" % (program, keyword))
                        return 1
                    count_lines, items = REAL_LISTS[program][keyword]
                    ref = Run(program, keyword, "(no list)", cmd=list_command_file(cmd, keyword, count_lines, None))
                    every.append(ref)
                    for value in REFUSED_ITEMS:
                        every.append(Run(program, keyword, items.format(value).replace("\n", " / "),
                                         cmd=list_command_file(cmd, keyword, count_lines, items.format(value)),
                                         check="refused", reference=ref))
                elif not real:
                    hostile = next(r for r in reversed(every) if r.keyword == keyword and r.value == "1e308")
                    one = Run(program, keyword, "1")
                    one.is_reference = True
                    hostile.check, hostile.reference = "as_one", one
                    every.append(one)
            runs += every[part - 1::count]
            # A share's comparisons need their references in the share too.
            runs += [r.reference for r in every[part - 1::count]
                     if r.reference is not None and r.reference is not base and r.reference not in runs]
        with concurrent.futures.ThreadPoolExecutor(max_workers=usable_cores()) as pool:
            done = list(pool.map(lambda ir: run_one(bin_dir, inputs[ir[1].program], work_dir, ir[0] + 1, ir[1]),
                                 enumerate(runs)))
        for r in done:
            compare_with_reference(r)
    finally:
        shutil.rmtree(work_dir, ignore_errors=True)

    failures = [r for r in done if r.faults]
    for r in failures:
        value = r.value if len(r.value) <= 20 else "%s... (%d characters)" % (r.value[:8], len(r.value))
        print("FAULT %s %s = %s: status %s, %.1f s, %d MB: %s" %
              (r.program, r.keyword, value, r.status, r.seconds, r.rss_kb // 1024, "; ".join(r.faults)))
        print(tail(r.out))
        if r.err:
            print("  stderr:")
            print(tail(r.err, 30))
    slowest = max(done, key=lambda r: r.seconds)
    print("%d runs of %d programs in %.1f s (slowest %.1f s: %s %s), %d faults" %
          (len(done), len(programs), time.monotonic() - start, slowest.seconds, slowest.program, slowest.keyword,
           len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
