#!/usr/bin/env bash
# CI's cluster part: installs the R package into a scratch library that the Slurm jobs
# see (R_LIBS), then runs the many-files recipes on a one-node Slurm cluster started for
# them and stopped after them.
#
#   tests/cluster/run.sh BUILD_DIR      (BUILD_DIR holds Tundrel and tools/GenerateMP)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tundrel-cluster.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/library"
# From a tarball, so that nothing is compiled inside the checkout.
sh "$root/r/tools/vendor.sh"
(cd "$scratch" && R CMD build --no-build-vignettes --no-manual "$root/r" >build.log 2>&1) ||
  { tail -n 30 "$scratch/build.log" >&2; exit 1; }
MAKEFLAGS=-j2 R CMD INSTALL --no-docs --no-html --no-test-load --library="$scratch/library" \
  "$scratch"/tundrel_*.tar.gz >"$scratch/install.log" 2>&1 ||
  { tail -n 30 "$scratch/install.log" >&2; exit 1; }

export R_LIBS="$scratch/library${R_LIBS:+:$R_LIBS}"
"$root/tests/cluster/with_slurm.sh" "$root/tests/cluster/recipes.sh" "$build"
