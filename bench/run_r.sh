#!/usr/bin/env bash
# Benchmark of the R package against the program. Builds the program and the generator
# in BUILD_DIR (default build-bench, shared with run_e2e.sh), generates W2 (10,000
# patches x 1,000 years, seed 1) into BUILD_DIR/bench-data if it is not there, installs
# the package into BUILD_DIR/r-library, and prints a Markdown table:
#   - range_edges() on W2 against Tundrel on the same file (same settings as run_e2e.sh:
#     threshold 0.1, burn-in 10, sma window 5): medians of RUNS wall times, the two
#     taking turns, the file in the page cache; the R time is the call alone, without
#     starting R;
#   - range_edges() on the example, per call (mean over many calls);
#   - peak memory (maximum resident set size from /usr/bin/time -v): Tundrel's, the R
#     process's after one call on W2, and an R process that only loads the package.
# and a second table, of many files in one call, on files generated
# into BUILD_DIR/bench-data/many: 1,000 small files (12 patches x 30 years, the size of
# the example) against as many runs of the program; 8 medium files (2,000 x 500) on 2
# multisession workers against sequential (both warmed up, taking turns), the first batch
# on new workers, and the program on them two at a time against one at a time (what a
# second core gives at that moment); W2 twice in one call against the program.
# and a third, of W2 as a data frame of 10 million rows (bench/tables_bench.R says which
# kinds): range_edges() on it against range_edges() on the file, taking turns, and the peak
# memory of the call beyond the data frame, in a fresh R process per kind of table.
# and a fourth, of rasters read layer by layer (bench/raster_stream_bench.R): a GeoTIFF of
# 20 million cells x 50 layers written into BUILD_DIR/bench-data and deleted afterwards, a
# raster in memory, and its values as a table.
#
#   bench/run_r.sh [BUILD_DIR]        RUNS=5 by default
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-bench}")
runs=${RUNS:-5}

if [ ! -x /usr/bin/time ]; then
  echo "/usr/bin/time is missing (Debian: apt-get install time)" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target Tundrel GenerateMP >/dev/null
tundrel=$build/Tundrel

data=$build/bench-data
w2=$data/W2-10000x1000.mp
mkdir -p "$data"
if [ ! -f "$w2" ] || [ "$build/tools/GenerateMP" -nt "$w2" ]; then
  "$build/tools/GenerateMP" --patches 10000 --years 1000 --seed 1 -o "$w2.part"
  mv "$w2.part" "$w2"
fi

# Seeds 1 to N of the generator, once; the list of the files goes to LIST.
generate_many() {
  local list=$1 count=$2 patches=$3 years=$4 seed file
  mkdir -p "$data/many"
  : >"$list"
  for ((seed = 1; seed <= count; seed++)); do
    file=$data/many/run-${patches}x${years}-$seed.mp
    if [ ! -f "$file" ] || [ "$build/tools/GenerateMP" -nt "$file" ]; then
      "$build/tools/GenerateMP" --patches "$patches" --years "$years" --seed "$seed" -o "$file"
    fi
    echo "$file" >>"$list"
  done
}
generate_many "$data/many-small.txt" 1000 12 30
generate_many "$data/many-medium.txt" 8 2000 500

library=$build/r-library
mkdir -p "$library"
MAKEFLAGS=-j2 R CMD INSTALL --library="$library" "$root/r" >"$build/r-install.log" 2>&1 ||
  { tail -n 30 "$build/r-install.log" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
peak_kib() {
  /usr/bin/time -v -o "$scratch/time" "$@" >/dev/null
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$scratch/time"
}

cat "$w2" >/dev/null
args=("$w2" 2000 Y 0.1 , 10 0 sma 5)
export R_LIBS="$library"
cat "$data"/many/*.mp >/dev/null
r_times=$(Rscript "$root/bench/range_edges_bench.R" "$w2" "$runs" "$tundrel" \
  "$data/many-small.txt" "$data/many-medium.txt")
program_s=$(echo "$r_times" | awk '/^w2 / { print $2 }')
r_w2_s=$(echo "$r_times" | awk '/^w2 / { print $3 }')
r_example_ms=$(echo "$r_times" | awk '/^example/ { print $2 }')
program_kib=$(peak_kib "$tundrel" "${args[@]}")

r_kib=$(peak_kib Rscript -e "invisible(tundrel::range_edges('$w2', 2000, burn_in = 10, smoothing = 'sma', window = 5))")
r_base_kib=$(peak_kib Rscript -e "invisible(loadNamespace('tundrel'))")

table=$data/W2-table.rds
if [ ! -f "$table" ] || [ "$w2" -nt "$table" ]; then
  Rscript "$root/bench/tables_bench.R" prepare "$w2" "$table.part"
  mv "$table.part" "$table"
fi
table_times=$(Rscript "$root/bench/tables_bench.R" time "$w2" "$table" "$runs")
table_memory=""
for kind in table ids by_year no_site; do
  table_memory="$table_memory $(Rscript "$root/bench/tables_bench.R" memory "$table" "$kind" |
    awk '/^memory/ { print $2 ":" $3 }')"
done

awk -v p="$program_s" -v r="$r_w2_s" -v ex="$r_example_ms" -v pk="$program_kib" \
  -v rk="$r_kib" -v bk="$r_base_kib" -v runs="$runs" 'BEGIN {
    printf "\nMedians of %d runs; threshold 0.1, burn-in 10, sma window 5.\n\n", runs
    print "| Measure | Tundrel | range_edges() | ratio |"
    print "|---|---|---|---|"
    printf "| W2 (10000 x 1000), wall time | %.3f s | %.3f s | %.2f |\n", p, r, r / p
    printf "| example (12 x 30), per call | | %.3f ms | |\n", ex
    printf "| W2, peak memory | %.0f MiB | %.0f MiB (R process; %.0f MiB with only the package loaded) | %.2f |\n",
           pk / 1024, rk / 1024, bk / 1024, rk / pk
  }'

read -r _ small_r small_program < <(grep '^small' <<<"$r_times")
read -r _ medium_sequential medium_multisession program_one program_two medium_first < <(grep '^medium' <<<"$r_times")
read -r _ w2_r w2_program < <(grep '^w2_twice' <<<"$r_times")
awk -v sr="$small_r" -v sp="$small_program" -v ms="$medium_sequential" -v mm="$medium_multisession" \
  -v p1="$program_one" -v p2="$program_two" -v mf="$medium_first" \
  -v wr="$w2_r" -v wp="$w2_program" -v runs="$runs" 'BEGIN {
    printf "\nMany files in one call; medians of %d runs.\n\n", runs
    print "| Measure | range_edges() | against | ratio |"
    print "|---|---|---|---|"
    printf "| 1,000 files of 12 x 30, sequential | %.3f s | 1,000 runs of Tundrel: %.3f s | %.2f |\n", sr, sp, sr / sp
    printf "| 8 files of 2000 x 500, 2 multisession workers | %.3f s | sequential: %.3f s | %.2f |\n", mm, ms, mm / ms
    printf "| the same, first batch on new workers | %.3f s | sequential: %.3f s | %.2f |\n", mf, ms, mf / ms
    printf "| the same 8 files, Tundrel 2 at a time | %.3f s | one at a time: %.3f s | %.2f |\n", p2, p1, p2 / p1
    printf "| W2 twice in one call, per file | %.3f s | Tundrel on W2: %.3f s | %.2f |\n", wr, wp, wr / wp
  }'

echo "$table_times" | awk -v pk="$program_kib" -v memory="$table_memory" -v runs="$runs" '
  /^time/ {
    split(memory, m, " ")
    split("factor of names,integer ids,integer ids by year,no site column", what, ",")
    printf "\nW2 as a data frame of 10 million rows, medians of %d runs taking turns with the file.\n", runs
    printf "Peak memory beyond the data frame, against the program'"'"'s %.0f MiB on the file.\n\n", pk / 1024
    print "| Table (site) | data frame | time | file | time ratio | peak beyond the data frame | ratio to the program |"
    print "|---|---|---|---|---|---|---|"
    for (i = 1; i <= 4; i++) {
      split(m[i], frame_peak, ":")
      printf "| %s | %.0f MiB | %.3f s | %.3f s | %.2f | %.0f MiB | %.2f |\n", what[i], frame_peak[1],
             $(i + 2), $2, $(i + 2) / $2, frame_peak[2], frame_peak[2] * 1024 / pk
    }
  }'

# Needs about 4.2 GB free beside the build folder while it runs.
echo
Rscript "$root/bench/raster_stream_bench.R" "$build" "$runs"
