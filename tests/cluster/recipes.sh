#!/usr/bin/env bash
# The three many-files recipes of the R package (r/inst/cluster) on a running Slurm
# cluster, each against one sequential range_edges() call on the same files:
#
#   tests/cluster/with_slurm.sh tests/cluster/recipes.sh BUILD_DIR
#
# Needs tundrel installed in a library that R_LIBS names (the jobs inherit it; the recipes
# are taken from there, as users get them) and, in BUILD_DIR, the program and the MP
# generator. Exits non-zero at the first recipe that fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
recipes=$(Rscript -e 'cat(system.file("cluster", package = "tundrel"))')
if [ -z "$recipes" ]; then
  echo "tundrel is not installed where R_LIBS (${R_LIBS:-unset}) points" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tundrel-recipes.XXXXXX")
show_logs_and_clean() {
  local status=$?
  if [ "$status" -ne 0 ]; then
    for log in "$work"/logs/*.log; do
      [ -f "$log" ] && { echo "----- $(basename "$log")"; tail -n 30 "$log"; } >&2
    done
  fi
  rm -rf "$work"
  return "$status"
}
trap show_logs_and_clean EXIT
cd "$work"
mkdir logs runs
check() { Rscript "$here/check_recipes.R" "$@"; }

# The cluster runs every task of an array, and tells each task its place in it.
sbatch --quiet --array=1-3 --wait --output=logs/smoke-%a.log \
  --wrap 'echo "$SLURM_ARRAY_TASK_ID of $SLURM_ARRAY_TASK_COUNT"'
for task in 1 2 3; do
  if [ "$(cat "logs/smoke-$task.log")" != "$task of 3" ]; then
    echo "array task $task wrote: $(cat "logs/smoke-$task.log")" >&2
    exit 1
  fi
done
echo "cluster: an array of 3 tasks ran"

# Nine generated runs, every third without a km line (resolution 1), and the same list
# with a missing file in it.
for seed in $(seq 9); do
  resolution=2.5
  [ $((seed % 3)) -ne 0 ] || resolution=0
  "$build/tools/GenerateMP" --patches 40 --years 15 --seed "$seed" --resolution "$resolution" \
    -o "runs/run-$seed.mp"
done
ls "$work"/runs/run-*.mp >files.txt
{ head -n 4 files.txt; echo "$work/runs/missing.mp"; tail -n +5 files.txt; } >with-missing.txt
check reference files.txt with-missing.txt

# 1. The array job over 3 chunks, a failing file left out, then the collate step as a job.
sbatch --quiet --wait --array=1-3 --output=logs/array-%a.log "$recipes/range_edges_array.sh" \
  with-missing.txt array-out 2000 burn_in=2 smoothing=sma window=3 on_error=warn
sbatch --quiet --wait --output=logs/collate.log \
  --wrap "Rscript '$recipes/collate_edges.R' array-out array.rds"
check same-table array.rds reference-array.rds
echo "cluster: the array job and its collate step give the sequential table"

# 2. range_edges() under plan(batchtools_slurm) with the shipped template, chunks of 3.
Rscript "$recipes/range_edges_slurm.R" files.txt 2000 batchtools.rds 3
check same-table batchtools.rds reference-batchtools.rds
echo "cluster: range_edges() under batchtools_slurm gives the sequential table"

# 3. GNU parallel and the program in one job of 2 cores, then the reports bound by awk.
sbatch --quiet --wait --cpus-per-task=2 --output=logs/parallel.log \
  --wrap "TUNDREL='$build/Tundrel' bash '$recipes/parallel_reports.sh' files.txt reports 2000 Y 0.1 2 0 sma 3"
sh "$recipes/reports_to_csv.sh" files.txt reports >parallel.csv
check same-report-table parallel.csv reference-parallel.rds
echo "cluster: GNU parallel's reports give the sequential table, to the report's 6 digits"
