#!/bin/sh
# The R package's part of CI: installs the Debian packages it needs when missing, copies
# the library in (tools/vendor.sh), builds the tarball and runs R CMD check --no-manual
# on it in a scratch folder. R CMD check exits 0 on warnings and notes, so the log must
# end in "Status: OK" for this script to pass. The check installs the package without
# debug information: with R's -g it is 94 % of the shared library (mostly Rcpp's
# templates) and pushes the installed size past the check's 5 MB note. The symbols stay,
# so the check of the compiled code still sees every call it looks for.
#
#   r/tools/check.sh        (as root on a fresh machine, to install what is missing)
set -eu

pkg=$(cd "$(dirname "$0")/.." && pwd)

# Every package of Imports and Suggests, so that the check runs all it can, and pandoc,
# which the vignettes need to build.
sh "$pkg/tools/debian_packages.sh" r-base-core r-cran-rcpp r-cran-testthat r-cran-future \
  r-cran-future.apply r-cran-progressr r-cran-future.batchtools r-cran-ggplot2 \
  r-cran-terra r-cran-knitr r-cran-rmarkdown pandoc

sh "$pkg/tools/vendor.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tundrel-rcheck.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
R CMD build "$pkg"
tarball=$(ls tundrel_*.tar.gz)
MAKEFLAGS=${MAKEFLAGS:--j2} R_STRIP_SHARED_LIB="strip --strip-debug" \
  R CMD check --no-manual --install-args=--strip "$tarball" | tee check.log
if ! grep -q "^Status: OK" check.log; then
  echo "R CMD check did not end with Status: OK:" >&2
  grep -A8 -E '\.\.\. *(NOTE|WARNING|ERROR)' check.log >&2 || true
  for log in tundrel.Rcheck/00install.out tundrel.Rcheck/tests/testthat.Rout.fail; do
    [ -f "$log" ] && tail -n 40 "$log" >&2
  done
  exit 1
fi
