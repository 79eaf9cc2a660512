#!/usr/bin/env bash
# Times a whole vantrel run against `cat` of the same input files into an
# output file, and prints the median times, the median ratio and the peak
# memory of each. The runs are interleaved (vantrel and cat alternate, each
# going first every other time) after a warm-up, so that a machine that
# gets busier or quieter affects both alike. Each time is that of the whole
# process as the shell starts it and waits for it; the peak memory (the
# largest resident set, in KiB) comes from one more run of each under
# /usr/bin/time, where it is installed.
#
#   bench/run-vs-cat.sh [-n RUNS] [-b BUILD_DIR] [-L LIBRARY] [-j THREADS]
#                       [WORKLOAD ...]
#
# A WORKLOAD is one of bench/workloads.h (realistic, all-cross, cascade,
# all-cross-far: 1000 lines against 1000 triangles; realistic-x100: 100,000
# against 100,000, run with --no-limits), or part:NAME, the part
# LIBRARY/parts/NAME (.dat may be left out) against its own edge lines,
# resolved through the LDraw library in LIBRARY (-L, or the environment
# variable VANTREL_LDRAW_LIBRARY) and run with --library and --no-limits;
# `cat` then reads the part, every file it refers to and the line file.
# tiled:NAME:SIDE is SIDE x SIDE copies of that part side by side, each
# with its own edge lines, run the same way; resolved:NAME and
# shuffled:NAME are the part's triangles written out as type-3 records, in
# file order or shuffled, against the part's edge lines (no library read).
#
# With -j, vantrel runs with --jobs=THREADS; without it, as it chooses.
#
# RUNS defaults to 30 for the full-size workloads (at least 20: their runs
# take a millisecond or so, and the machine's noise is of that order) and
# to 10 for the larger ones; BUILD_DIR to build/bench (made by
# `cmake --workflow --preset bench`); the workloads to all-cross and
# realistic.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=
build=build/bench
library=${VANTREL_LDRAW_LIBRARY:-}
jobs=()
while getopts "n:b:L:j:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    b) build=$OPTARG ;;
    L) library=$OPTARG ;;
    j) jobs=("--jobs=$OPTARG") ;;
    *) echo "usage: $0 [-n RUNS] [-b BUILD_DIR] [-L LIBRARY] [-j THREADS] [WORKLOAD ...]" >&2
       exit 1 ;;
  esac
done
shift $((OPTIND - 1))
workloads=("$@")
[ ${#workloads[@]} -gt 0 ] || workloads=(all-cross realistic)

full_size() {
  case $1 in
    realistic | all-cross | cascade | all-cross-far) return 0 ;;
    *) return 1 ;;
  esac
}
for workload in "${workloads[@]}"; do
  if [ -n "$runs" ] && full_size "$workload" && [ "$runs" -lt 20 ]; then
    echo "at least 20 runs for $workload" >&2
    exit 1
  fi
  if [ -n "$runs" ] && [ "$runs" -lt 3 ]; then
    echo "at least 3 runs" >&2
    exit 1
  fi
  if [[ $workload == *:* ]] && [ -z "$library" ]; then
    echo "$workload needs an LDraw library: -L LIBRARY or VANTREL_LDRAW_LIBRARY" >&2
    exit 1
  fi
done

tool=$build/tool/vantrel
maker=$build/bench/vantrel_workload
for exe in "$tool" "$maker"; do
  if [ ! -x "$exe" ]; then
    echo "$exe is missing: run cmake --workflow --preset bench" >&2
    exit 1
  fi
done
tool=$(cd "$(dirname "$tool")" && pwd)/vantrel
maker=$(cd "$(dirname "$maker")" && pwd)/vantrel_workload
[ -z "$library" ] || library=$(cd "$library" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Microseconds since the epoch, without starting a process.
now() {
  local t=${EPOCHREALTIME/[.,]/}
  echo "${t#0}"
}

# Times one command in microseconds, into the variable named by $1.
time_run() {
  local -n out=$1
  shift
  local start end
  start=$(now)
  "$@" </dev/null >/dev/null
  end=$(now)
  out=$((end - start))
}

median() {
  sort -n | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The largest resident set of a command, in KiB; "-" without /usr/bin/time.
peak() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f %M -o peak.kib "$@" </dev/null >/dev/null
    cat peak.kib
  else
    echo -
  fi
}

# The command lines of the workload being timed.
tool_args=()
cat_files=()
run_tool() { "$tool" "${tool_args[@]}"; }
run_cat() { cat "${cat_files[@]}" >out.ldr; }

printf "%-16s %5s %12s %12s %8s %8s %10s %10s\n" workload runs "vantrel us" \
  "cat us" ratio "median" "peak KiB" "cat KiB"
for workload in "${workloads[@]}"; do
  if [[ $workload == part:* ]]; then
    part=${workload#part:}
    [[ $part == *.dat ]] || part=$part.dat
    "$maker" --edges "$library" "$part" lines.ldr files.txt 2>maker.log ||
      { cat maker.log >&2; exit 1; }
    tool_args=("${jobs[@]}" --library "$library" --no-limits
               "$library/parts/$part" lines.ldr trimmed.ldr)
    mapfile -t cat_files <files.txt
    cat_files+=(lines.ldr)
  elif [[ $workload == tiled:* ]]; then
    tiling=${workload#tiled:}
    part=${tiling%:*}
    [[ $part == *.dat ]] || part=$part.dat
    "$maker" --tiled "$library" "$part" "${tiling##*:}" surface.ldr lines.ldr \
      files.txt 2>maker.log || { cat maker.log >&2; exit 1; }
    tool_args=("${jobs[@]}" --library "$library" --no-limits
               surface.ldr lines.ldr trimmed.ldr)
    mapfile -t cat_files <files.txt
    cat_files=(surface.ldr "${cat_files[@]}" lines.ldr)
  elif [[ $workload == resolved:* || $workload == shuffled:* ]]; then
    part=${workload#*:}
    [[ $part == *.dat ]] || part=$part.dat
    order=file
    [[ $workload == shuffled:* ]] && order=shuffled
    "$maker" --edges "$library" "$part" lines.ldr 2>maker.log &&
      "$maker" --resolved "$library" "$part" "$order" surface.ldr \
        2>>maker.log || { cat maker.log >&2; exit 1; }
    tool_args=("${jobs[@]}" --no-limits surface.ldr lines.ldr trimmed.ldr)
    cat_files=(surface.ldr lines.ldr)
  else
    "$maker" "$workload" surface.ldr lines.ldr
    tool_args=("${jobs[@]}" surface.ldr lines.ldr trimmed.ldr)
    full_size "$workload" || tool_args=(--no-limits "${tool_args[@]}")
    cat_files=(surface.ldr lines.ldr)
  fi
  n=$runs
  [ -n "$n" ] || { full_size "$workload" && n=30 || n=10; }
  for _ in 1 2 3; do run_tool >/dev/null; run_cat; done  # warm-up
  : >tool.times
  : >cat.times
  : >ratios
  for ((i = 0; i < n; i++)); do
    if ((i % 2)); then
      time_run t_tool run_tool
      time_run t_cat run_cat
    else
      time_run t_cat run_cat
      time_run t_tool run_tool
    fi
    echo "$t_tool" >>tool.times
    echo "$t_cat" >>cat.times
    awk -v a="$t_tool" -v b="$t_cat" 'BEGIN { printf "%.4f\n", a / b }' >>ratios
  done
  m_tool=$(median <tool.times)
  m_cat=$(median <cat.times)
  ratio=$(awk -v a="$m_tool" -v b="$m_cat" 'BEGIN { printf "%.3f", a / b }')
  printf "%-16s %5d %12s %12s %8s %8.3f %10s %10s\n" "$workload" "$n" \
    "$m_tool" "$m_cat" "$ratio" "$(median <ratios)" \
    "$(peak "$tool" "${tool_args[@]}")" \
    "$(peak sh -c 'exec cat "$@" >out.ldr' sh "${cat_files[@]}")"
done
echo "ratio: median vantrel time over median cat time;" \
  "median: median of the paired runs' ratios"
