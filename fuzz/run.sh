#!/usr/bin/env bash
# Builds the fuzz targets with clang++ (libFuzzer, ASan, UBSan) and runs each in turn from
# its corpus fuzz/corpus/TARGET, sharing a number of seconds among them (default 110); new
# inputs go to a scratch folder. Fails on any crash, leak, sanitizer report, slow input or
# out-of-memory; the input that caused it is kept as BUILD/TARGET-crash-*, -leak-*,
# -timeout-* or -oom-*.
#   fuzz/run.sh [SECONDS] [BUILD_DIR] [TARGET...]     targets: mp table geometry (all)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-110}
build=${2:-$root/build-fuzz}
shift $(($# < 2 ? $# : 2))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(mp table geometry)
each=$((seconds / ${#targets[@]}))
[ "$each" -ge 1 ] || each=1

compiler=$(command -v clang++ || command -v clang++-14)
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
cmake --build "$build" -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for target in "${targets[@]}"; do
  options=()
  [ "$target" = mp ] && options=(-max_len=16384 -dict="$root/fuzz/mp.dict")
  mkdir -p "$work/$target"
  status=0
  "$build/tundrel_fuzz_$target" -max_total_time="$each" -timeout=10 "${options[@]}" \
    -print_final_stats=1 -artifact_prefix="$build/$target-" \
    "$work/$target" "$root/fuzz/corpus/$target" >"$work/$target.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 80 "$work/$target.log"
    echo "fuzzing $target FAILED (status $status)"
    failed=1
    continue
  fi
  echo "$target:"
  grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$work/$target.log"
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzzing: no crash, leak or sanitizer report in ${each} s for each of ${targets[*]}"
