#!/usr/bin/env bash
# One Tundrel report per MP file, the files run side by side by GNU parallel:
#
#   parallel_reports.sh LIST OUTDIR STARTYEAR [AXIS [THRESHOLD [BURNIN [CLEANING [SMOOTHING WINDOW]]]]]
#
# LIST holds one MP file per line. The report of the file on line N goes to OUTDIR/N.report
# and the program's message, if any, to OUTDIR/N.err; reports_to_csv.sh then binds them into
# one table. AXIS, THRESHOLD, BURNIN, CLEANING (the patch size threshold), SMOOTHING (sma, exp
# or smm) and WINDOW mean what the program's positional arguments mean; the defaults are
# Y, 0.1, 0 and 0, no smoothing. The program is $TUNDREL, else Tundrel on the PATH. Jobs run
# on $SLURM_CPUS_PER_TASK cores inside a Slurm job, else on every core, with parallel's
# --bar when standard error is a terminal. The exit status is the number of files that
# failed (at most 101), as GNU parallel counts them.
set -eu

if [ $# -lt 3 ] || [ $# -gt 9 ] || [ $# -eq 8 ]; then
  echo "usage: $0 LIST OUTDIR STARTYEAR [AXIS [THRESHOLD [BURNIN [CLEANING [SMOOTHING WINDOW]]]]]" >&2
  exit 2
fi
list=$1 outdir=$2 start=$3
settings=("${4:-Y}" "${5:-0.1}" , "${6:-0}" "${7:-0}")
if [ $# -eq 9 ]; then
  settings+=("$8" "$9")
fi
program=${TUNDREL:-$(command -v Tundrel || true)}
if [ -z "$program" ]; then
  echo "$0: no Tundrel program: put it on the PATH or set TUNDREL" >&2
  exit 2
fi
if [ ! -r "$list" ]; then
  echo "$0: cannot read the file list $list" >&2
  exit 2
fi
mkdir -p "$outdir"
# Reports left from another run would be collated as this run's.
if compgen -G "$outdir/*.report" >/dev/null || compgen -G "$outdir/*.err" >/dev/null; then
  echo "$0: $outdir already holds reports; give an empty or new folder" >&2
  exit 2
fi

# The bar is for a person at a terminal; in a job's log it would be a wall of escapes.
bar=()
if [ -t 2 ]; then
  bar=(--bar)
fi
# -q passes every word to the job verbatim (file names with blanks or quotes included); the
# small sh -c only adds the two redirections. {#} is the line number of the file in LIST.
parallel -q "${bar[@]}" --jobs "${SLURM_CPUS_PER_TASK:-100%}" -a "$list" \
  sh -c 'out=$1 n=$2; shift 2; exec "$@" >"$out/$n.report" 2>"$out/$n.err"' sh \
  "$outdir" '{#}' "$program" '{}' "$start" "${settings[@]}"
