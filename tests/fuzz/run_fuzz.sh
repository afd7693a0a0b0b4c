#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer and runs each for a set
# time over its seeds (made by fuzz_seeds) and its regression inputs, JOBS
# targets at the same time.  Each target's log is printed whole, in one
# piece, when the target ends.  Fails when any target reports (crash,
# sanitizer report, leak, timeout).
#   run_fuzz.sh BUILD_DIR SECONDS JOBS
# Work files (corpus, the files the readers open) go to $FUZZ_WORKDIR, else
# a fresh folder in /dev/shm when it is writable, else in $TMPDIR; they are
# removed at the end.  Reproducers of reports are kept in BUILD_DIR/fuzz-artifacts.
set -eu

# One target, run by the main part below through xargs (the settings come
# in the environment): the log is printed under a lock when the run ends,
# and a failure leaves a mark in $FUZZ_RUN_WORK/failed.
if [ "${1:-}" = "--one" ]; then
  t=$2
  build=$FUZZ_RUN_BUILD
  work=$FUZZ_RUN_WORK
  src=$FUZZ_RUN_SRC
  mkdir -p "$work/corpus/$t"
  set -- "$work/corpus/$t" "$work/seeds/$t"
  [ -d "$src/tests/fuzz/regress/$t" ] && set -- "$@" "$src/tests/fuzz/regress/$t"
  began=$(date +%s)
  if GPR_FUZZ_WORKDIR="$work/files" "$build/bin/fuzz_$t" -max_total_time="$FUZZ_RUN_SECONDS" -timeout=10 \
       -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$t-" \
       "$@" </dev/null >"$work/$t.log" 2>&1; then
    result=ok
  else
    result=FAILED
    : >"$work/failed/$t"
  fi
  took=$(($(date +%s) - began))
  until mkdir "$work/print.lock" 2>/dev/null; do sleep 0.2; done
  echo "== $t: $result after $took s"
  cat "$work/$t.log"
  echo "== end of $t"
  rmdir "$work/print.lock"
  exit 0
fi

build=${1:-build-fuzz}
seconds=${2:-60}
jobs=${3:-4}
src=$(cd "$(dirname "$0")/../.." && pwd)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "run_fuzz.sh: clang++ not found; install clang to fuzz" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$src" -B "$build" -DGPR_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
build_began=$(date +%s)
cmake --build "$build" --target fuzz_targets -j "$jobs"
echo "fuzz build took $(($(date +%s) - build_began)) s"
build=$(cd "$build" && pwd)

if [ -n "${FUZZ_WORKDIR:-}" ]; then
  mkdir -p "$FUZZ_WORKDIR"
  work=$(mktemp -d "$FUZZ_WORKDIR/gpr-fuzz.XXXXXX")
elif [ -d /dev/shm ] && [ -w /dev/shm ]; then
  work=$(mktemp -d /dev/shm/gpr-fuzz.XXXXXX)
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/gpr-fuzz.XXXXXX")
fi
trap 'rm -rf "$work"' EXIT INT TERM
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts" "$work/files" "$work/failed"

targets=$(cat "$build/fuzz_targets.txt" | tr ';' ' ')
count=$(echo $targets | wc -w)
GPR_FUZZ_WORKDIR="$work/files" "$build/bin/fuzz_seeds" "$work/seeds" $targets

echo "fuzzing $count targets for $seconds s each, $jobs at a time"
began=$(date +%s)
export FUZZ_RUN_BUILD="$build" FUZZ_RUN_WORK="$work" FUZZ_RUN_SRC="$src" FUZZ_RUN_SECONDS="$seconds"
for t in $targets; do echo "$t"; done | xargs -P "$jobs" -n 1 sh "$0" --one
echo "fuzzing took $(($(date +%s) - began)) s"

failed=$(ls "$work/failed" | tr '\n' ' ')
if [ -n "$failed" ]; then
  echo "fuzzing found faults in: $failed(reproducers in $artifacts)" >&2
  exit 1
fi
echo "fuzzing: no reports from $count targets"
