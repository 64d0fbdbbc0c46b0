#!/bin/sh
# Builds the package's pkgdown site without a network and checks it in headless Chromium.
# The package is installed into a scratch library first (the site runs the help pages'
# examples and the vignettes); the site goes to OUTDIR, by default build-site/ at the top
# of the checkout, which git ignores. Open OUTDIR/index.html in a browser.
#
#   r/tools/site.sh [OUTDIR]      (as root on a fresh machine, to install what is missing)
set -eu

pkg=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$pkg/../build-site}")

sh "$pkg/tools/debian_packages.sh" r-base-core r-cran-rcpp r-cran-future \
  r-cran-future.apply r-cran-progressr r-cran-pkgdown r-cran-knitr r-cran-rmarkdown \
  r-cran-terra pandoc chromium

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tundrel-site.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/library"
MAKEFLAGS=${MAKEFLAGS:--j2} R CMD INSTALL --no-test-load --library="$scratch/library" "$pkg" \
  >"$scratch/install.log" 2>&1 || { tail -n 30 "$scratch/install.log" >&2; exit 1; }

rm -rf "$out"
R_LIBS="$scratch/library${R_LIBS:+:$R_LIBS}" Rscript -e '
  args <- commandArgs(trailingOnly = TRUE)
  # Without this pkgdown asks CRAN whether the package is published, and fails offline.
  options(pkgdown.internet = FALSE)
  pkgdown::build_site(args[1], override = list(destination = args[2]), preview = FALSE,
                      new_process = FALSE, install = FALSE)
' "$pkg" "$out"

Rscript "$pkg/tools/site_check.R" "$out" "$pkg/NAMESPACE"
