#!/bin/sh
# Copies the Tundrel library into the package: its public headers (include/) into
# src/tundrel/include/, and every .cpp and .hpp of the repository's src/ into
# src/tundrel/src/, subfolders kept, except the program's main.cpp (the package's
# tundrel_run() runs the program's report code, not its entry point). Those two folders
# are the include roots, as in the CMake build. Also copies the project's example MP file
# into inst/extdata/. Writes src/Makevars with the object list spelled out: R's make
# builds only top-level sources by itself, and a list built with GNU make functions earns
# a warning from R CMD check.
#
#   r/tools/vendor.sh        (from anywhere; configure runs it in a checkout)
set -eu

pkg=$(cd "$(dirname "$0")/.." && pwd)
root=$(cd "$pkg/.." && pwd)
if [ ! -f "$root/include/tundrel/mpfile/TMPParser.hpp" ] || [ ! -f "$root/examples/valley.mp" ]; then
  echo "vendor.sh: $root is not a Tundrel checkout (no include/tundrel or examples/valley.mp)" >&2
  exit 1
fi

library="$pkg/src/tundrel"
rm -rf "$library"
# The glue's objects of an earlier install too: make does not know that they depend on the
# library's headers and on the glue's own header.
rm -f "$pkg"/src/*.o "$pkg"/src/*.so
mkdir -p "$library" "$pkg/inst/extdata"
cp "$root/examples/valley.mp" "$pkg/inst/extdata/valley.mp"

headers=$(cd "$root" && find include -type f -name '*.hpp' | LC_ALL=C sort)
sources=$(cd "$root" && find src -type f \( -name '*.cpp' -o -name '*.hpp' \) \
  ! -path src/program/main.cpp | LC_ALL=C sort)
for file in $headers $sources; do
  mkdir -p "$library/$(dirname "$file")"
  cp "$root/$file" "$library/$file"
done

# Objects: the package's own glue at the top of src/, then the library.
glue=$(cd "$pkg/src" && find . -maxdepth 1 -type f -name '*.cpp' | sed 's|^\./||' | LC_ALL=C sort)
{
  echo "# Written by tools/vendor.sh from the sources it copied; do not edit."
  echo "CXX_STD = CXX20"
  echo "PKG_CPPFLAGS = -Itundrel/include -Itundrel/src"
  printf 'OBJECTS ='
  for file in $glue; do
    printf ' \\\n  %s' "${file%.cpp}.o"
  done
  for file in $sources; do
    case "$file" in
      *.cpp) printf ' \\\n  tundrel/%s' "${file%.cpp}.o" ;;
    esac
  done
  echo
} >"$pkg/src/Makevars"
echo "vendor.sh: copied $(echo $headers $sources | wc -w | tr -d ' ') library files into src/tundrel"
