#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer and runs each for a set
# time over its seeds (made by fuzz_seeds) and its regression inputs.
# Fails when any target reports (crash, sanitizer report, leak, timeout).
#   run_fuzz.sh BUILD_DIR SECONDS JOBS
# Work files (corpus, the files the readers open) go to $FUZZ_WORKDIR, else
# a fresh folder in /dev/shm when it is writable, else in $TMPDIR; they are
# removed at the end.  Reproducers of reports are kept in BUILD_DIR/fuzz-artifacts.
set -eu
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
cmake --build "$build" --target fuzz_targets -j "$jobs"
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
mkdir -p "$artifacts" "$work/files"

targets=$(cat "$build/fuzz_targets.txt" | tr ';' ' ')
GPR_FUZZ_WORKDIR="$work/files" "$build/bin/fuzz_seeds" "$work/seeds" $targets

failed=""
for t in $targets; do
  mkdir -p "$work/corpus/$t"
  set -- "$work/corpus/$t" "$work/seeds/$t"
  [ -d "$src/tests/fuzz/regress/$t" ] && set -- "$@" "$src/tests/fuzz/regress/$t"
  echo "== fuzzing $t for $seconds s"
  if GPR_FUZZ_WORKDIR="$work/files" "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
       -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$artifacts/$t-" \
       "$@" </dev/null >"$work/$t.log" 2>&1; then
    grep -E "^Done" "$work/$t.log" || true
  else
    failed="$failed $t"
    tail -n 60 "$work/$t.log"
  fi
done

if [ -n "$failed" ]; then
  echo "fuzzing found faults in:$failed (reproducers in $artifacts)" >&2
  exit 1
fi
echo "fuzzing: no reports from $(echo $targets | wc -w) targets"
