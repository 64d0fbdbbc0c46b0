#!/usr/bin/env bash
# A long run of one fuzz target, then its findings folded into the repository's corpus:
# fuzzes from fuzz/corpus/TARGET into BUILD/campaign/TARGET until SECONDS pass or RUNS
# inputs have run, whichever comes first (at the lowest priority), then merges into
# fuzz/corpus/TARGET the inputs that add coverage to what it holds (-merge=1, which keeps a
# small set of small inputs). The log is BUILD/campaign/TARGET.log; a failing input is kept as
# BUILD/campaign/TARGET-crash-* (and the merge is skipped).
#   fuzz/campaign.sh TARGET [SECONDS] [RUNS] [BUILD_DIR]    (default 3600 s, 3000000 inputs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=$1
seconds=${2:-3600}
runs=${3:-3000000}
build=${4:-$root/build-fuzz}

compiler=$(command -v clang++ || command -v clang++-14)
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
cmake --build "$build" -j2 >/dev/null

campaign="$build/campaign"
mkdir -p "$campaign/$target"
options=()
[ "$target" = mp ] && options=(-max_len=16384 -dict="$root/fuzz/mp.dict")
fuzzer="$build/tundrel_fuzz_$target"
nice -n 19 "$fuzzer" -runs="$runs" -max_total_time="$seconds" -timeout=10 "${options[@]}" \
  -print_final_stats=1 -artifact_prefix="$campaign/$target-" \
  "$campaign/$target" "$root/fuzz/corpus/$target" >"$campaign/$target.log" 2>&1
grep -E '^#[0-9]+.*DONE|stat::' "$campaign/$target.log"

before=$(ls "$root/fuzz/corpus/$target" | wc -l)
nice -n 19 "$fuzzer" -merge=1 "${options[@]}" "$root/fuzz/corpus/$target" "$campaign/$target" \
  >"$campaign/$target-merge.log" 2>&1
echo "$target corpus: $before files before, $(ls "$root/fuzz/corpus/$target" | wc -l) after" \
  "($(du -sh "$root/fuzz/corpus/$target" | cut -f1))"
