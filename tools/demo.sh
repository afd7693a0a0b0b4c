#!/bin/sh
# Runs the suite's main job on sample data the project generates itself.
# Usage: demo.sh <bin folder> <output folder>
set -eu
bin=$1
out=$2
mkdir -p "$out"
echo "Demo output folder: $out"

# A 16-bit two-channel survey line with a tick every 50 traces.
"$bin/surveygen" --traces=400 --samples=512 --channels=2 --seed=7 "$out/LINE01.DZT"
"$bin/probefile" "$out/LINE01.DZT"

echo "Files written:"
ls -l "$out"
