#!/bin/sh
# Binds the reports that parallel_reports.sh wrote into one long CSV table on standard
# output, the table that range_edges(files) returns in R:
#
#   reports_to_csv.sh LIST OUTDIR > edges.csv
#
# Columns: file, year, edge, x, y, shift_x, shift_y, shift_x_km, shift_y_km; per file in
# the order of LIST, per year the north row and then the south row. The report gives the
# edges' shifts, not their centres year by year, so x and y are NA. Numbers are the
# report's own (6 significant digits); with a resolution of 1 the report has no km columns
# and the km shifts equal the shifts. A file whose run failed is left out with one line on
# standard error that names it and gives the program's message; the exit status is then 1.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 LIST OUTDIR > edges.csv" >&2
  exit 2
fi

awk -v dir="$2" '
function csv_text(s) { gsub(/"/, "\"\"", s); return "\"" s "\"" }
function failure(report, err,    line, message) {
  message = ""
  while ((getline line < err) > 0) message = message (message == "" ? "" : " ") line
  close(err)
  if (message != "") return message
  if ((getline line < report) <= 0) return "no report"
  close(report)
  return ""
}
BEGIN {
  FS = ","
  print "file,year,edge,x,y,shift_x,shift_y,shift_x_km,shift_y_km"
}
{
  file = $0
  report = dir "/" NR ".report"
  message = failure(report, dir "/" NR ".err")
  if (message != "") {
    printf "%s: %s\n", file, message > "/dev/stderr"
    failed = 1
    next
  }
  name = csv_text(file)
  in_rows = 0
  while ((getline line < report) > 0) {
    n = split(line, f, ",")
    if (!in_rows) {
      in_rows = (f[1] == "Year")
      continue
    }
    # The km block lists the south before the north.
    if (n == 12) { north_km = f[11] "," f[12]; south_km = f[8] "," f[9] }
    else { north_km = f[2] "," f[3]; south_km = f[5] "," f[6] }
    print name "," f[1] ",north,NA,NA," f[2] "," f[3] "," north_km
    print name "," f[4] ",south,NA,NA," f[5] "," f[6] "," south_km
  }
  close(report)
}
END { exit failed }
' "$1"
