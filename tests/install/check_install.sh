#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and checks the result: the program, the
# public headers alone (nothing of the program, no private header of the library), each
# including the others only as <tundrel/...>, every installed header compiling alone
# with the package's one include root, and a separate project that finds the package
# with find_package(Tundrel) and uses the toolkit.
set -eu
build_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/Tundrel"
for internal in program driver mpfile/DecimalReader.hpp analysis/AnalysisInternals.hpp \
  table/SiteCoder.hpp util/Listing.hpp util/NaNLastOrder.hpp; do
  if [ -e "$prefix/include/tundrel/$internal" ]; then
    echo "internal header installed: $internal"
    exit 1
  fi
done
quoted=$(grep -rn '#include "' "$prefix/include/tundrel" || true)
if [ -n "$quoted" ]; then
  echo "public headers must include each other as <tundrel/...>:"
  echo "$quoted"
  exit 1
fi
mkdir "$scratch/header_checks"
(cd "$prefix/include" && find tundrel -name '*.hpp') | while read -r header; do
  echo "#include <$header>" >"$scratch/header_checks/$(echo "$header" | tr / _).cpp"
done
cmake -S "$here/consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DHEADER_CHECKS="$scratch/header_checks" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
"$scratch/consumer/consumer"
