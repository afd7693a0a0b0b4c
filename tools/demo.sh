#!/bin/sh
# Runs the suite's main job on sample data the project generates itself.
# Usage: demo.sh <bin folder> <output folder>
set -eu
bin=$1
out=$2
mkdir -p "$out"
echo "Demo output folder: $out"
echo "Programs built in $bin:"
ls "$bin" | grep -v -E '_(test|check)s$' || true
