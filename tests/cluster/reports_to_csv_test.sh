#!/usr/bin/env bash
# The step that binds per-file reports into one long table, on reports whose table was
# worked out by hand: km columns south first (resolution 2), no km columns (resolution 1,
# cleaning and burn-in lines), file names that need CSV quoting, a failed run and a run
# that left no report.
set -u
here=$(cd "$(dirname "$0")" && pwd)
reports=$here/reports
actual=$(mktemp -d)
trap 'rm -rf "$actual"' EXIT
sh "$here/../../r/inst/cluster/reports_to_csv.sh" "$reports/list" "$reports" \
  >"$actual/csv" 2>"$actual/stderr"
status=$?
failed=0
for stream in csv stderr; do
  if ! diff "$reports/expected.$stream" "$actual/$stream"; then
    echo "--- $stream differs (expected <, actual >)"
    failed=1
  fi
done
if [ "$status" != 1 ]; then
  echo "--- exit status: expected 1 (a file failed), got $status"
  failed=1
fi
exit $failed
