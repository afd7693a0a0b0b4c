#!/usr/bin/python3
"""Keyword sweep of the eight keyword programs.

For every keyword of a program's command-file table (printed by the
<program>_keywords helper built beside the programs) the program is run on a
small survey with a base command file that runs cleanly, the keyword set to
one hostile value.  Every run must end within the time limit and the memory
limit, without a sanitizer report, with text outputs that hold only text, and
either succeed or stop with the program's parameter status and a message that
names the keyword.

usage: keyword_sweep.py BIN_DIR [PROGRAM[@K/N] ...]

PROGRAM@K/N runs the K-th of N equal shares of that program's runs (every
N-th run from the K-th), so that a program with many keywords can be swept
as several tests side by side.
"""

import concurrent.futures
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

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "LeakSanitizer")

# Outputs the programs write as text (logs, reports, slices, HD files,
# position and mark lists).
TEXT_EXTENSIONS = {".log", ".inf", ".txt", ".hd", ".xyz", ".mrk"}
TEXT_BYTES = set(range(0x20, 0x7f)) | {0x09, 0x0a, 0x0d}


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
    (r"gridfill", r"num_out", r"storage for out_indep"),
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


def keyword_names(bin_dir, program):
    out = subprocess.run([os.path.join(bin_dir, program + "_keywords")], capture_output=True, text=True,
                         check=True).stdout
    return [line for line in out.splitlines() if line]


def make_inputs(bin_dir, program, folder):
    for command in PROGRAMS[program]["inputs"]:
        subprocess.run([os.path.join(bin_dir, command[0])] + command[1:], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=ENV)


def command_file(base, keyword, value):
    """The base file with `keyword` set to `value`: the setting follows the
    base's own line of the keyword (so a value that is ignored leaves the
    base's value in force), or ends the file when the base has none."""
    lines = []
    found = False
    for line in base.splitlines():
        lines.append(line)
        name = line.split("=", 1)[0].strip().lower()
        if name == keyword.lower() and not found:
            lines.append(keyword + " = " + value)
            found = True
    if not found:
        lines.append(keyword + " = " + value)
    return "\r\n".join(lines) + "\r\n"


def non_text_outputs(folder):
    bad = []
    for root, _, files in os.walk(folder):
        for name in files:
            if os.path.splitext(name)[1].lower() not in TEXT_EXTENSIONS:
                continue
            with open(os.path.join(root, name), "rb") as f:
                data = f.read()
            if any(b not in TEXT_BYTES for b in data):
                bad.append(os.path.relpath(os.path.join(root, name), folder))
    return bad


class Run:
    def __init__(self, program, keyword, value):
        self.program, self.keyword, self.value = program, keyword, value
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
    for name in os.listdir(inputs_dir):
        shutil.copyfile(os.path.join(inputs_dir, name), os.path.join(folder, name))
    cmd_name = "SWEEP.CMD"
    with open(os.path.join(folder, cmd_name), "w", newline="") as f:
        f.write(command_file(PROGRAMS[run.program]["cmd"], run.keyword, run.value))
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
    for name in non_text_outputs(folder):
        run.faults.append("non-text bytes in " + name)
    if not run.timed_out and run.status != 0:
        said = (run.out + run.err + run.log).lower()
        if run.status != PARAMETER_STATUS and run.status not in FILE_STATUSES.get(run.program, {}):
            run.faults.append("status %d" % run.status)
        elif not names_keyword(run.program, run.keyword, said):
            run.faults.append("status %d without a message naming %s" % (run.status, run.keyword))
    shutil.rmtree(folder, ignore_errors=True)
    return run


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
        for program in programs:
            inputs[program] = os.path.join(work_dir, "inputs_" + program)
            os.mkdir(inputs[program])
            make_inputs(bin_dir, program, inputs[program])
            names = keyword_names(bin_dir, program)
            if not names:
                print("%s: no keywords listed" % program)
                return 1
            part, count = shares[program]
            every = [Run(program, keyword, value) for keyword in names for value in HOSTILE_VALUES]
            runs += every[part - 1::count]
        # The base command files themselves must run cleanly, or every other
        # run would prove nothing.
        for program in programs:
            base = run_one(bin_dir, inputs[program], work_dir, 0, Run(program, "batch", '"TRUE"'))
            if base.status != 0 or base.faults:
                print("%s: the base command file fails (status %s)\n%s\n%s" %
                      (program, base.status, tail(base.out), tail(base.err)))
                return 1
        with concurrent.futures.ThreadPoolExecutor(max_workers=usable_cores()) as pool:
            done = list(pool.map(lambda ir: run_one(bin_dir, inputs[ir[1].program], work_dir, ir[0] + 1, ir[1]),
                                 enumerate(runs)))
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
