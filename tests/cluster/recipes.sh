#!/usr/bin/env bash
# The many-files recipes on a running Slurm cluster; start one around it with
#
#   tests/cluster/with_slurm.sh tests/cluster/recipes.sh
#
# Exits non-zero at the first recipe that fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tundrel-recipes.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# The cluster runs every task of an array, and tells each task its place in it.
sbatch --quiet --array=1-3 --wait --output=smoke-%a.out \
  --wrap 'echo "$SLURM_ARRAY_TASK_ID of $SLURM_ARRAY_TASK_COUNT"'
for task in 1 2 3; do
  if [ "$(cat "smoke-$task.out")" != "$task of 3" ]; then
    echo "array task $task wrote: $(cat "smoke-$task.out")" >&2
    exit 1
  fi
done
echo "cluster: array of 3 tasks ran"
