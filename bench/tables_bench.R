# range_edges() on a table against range_edges() on the equivalent MP file; run by
# bench/run_r.sh, which installs the package.
#
#   Rscript tables_bench.R prepare W2 TABLE    writes W2 as a table (an .rds file)
#   Rscript tables_bench.R time W2 TABLE RUNS  prints "time FILE TABLE IDS BY_YEAR NO_SITE"
#   Rscript tables_bench.R memory TABLE KIND   prints "memory FRAME BEYOND"
#
# The table holds W2's values in long form, one row per patch and year (10 million rows):
# site (a factor of the patch names), x, y (double, y in map coordinates: the file's y
# negated, so that with the default y_grows = "north" it is the same landscape), year
# (integer), abundance (double). `prepare` checks that its edges are the file's, bit for
# bit. The other kinds of table: "ids", sites as integer ids (the patches' numbers);
# "by_year", those rows in year order, as a stack of yearly grids gives them; "no_site",
# the table without its site column (sites are then places). Settings as in run_r.sh:
# threshold 0.1, burn-in 10, sma window 5.
#
# `time` gives medians in seconds, the file and the tables taking turns. `memory` runs in a
# fresh process, so that no memory freed before lingers in it: FRAME is the size of the
# data frame in MiB, BEYOND the peak resident memory during the call beyond what the
# process held before it, the data frame included (NA where /proc/self/clear_refs cannot
# reset the peak).
args <- commandArgs(trailingOnly = TRUE)
library(tundrel)

settings <- list(burn_in = 10, smoothing = "sma", window = 5, resolution = 2.5)
edges <- function(table) do.call(range_edges, c(list(table), settings))
edges_of_file <- function(file) {
  do.call(range_edges, c(list(file, 2000), settings[names(settings) != "resolution"]))
}

table_of_kind <- function(table, kind) {
  if (kind == "table") {
    return(table)
  }
  table$site <- as.vector(unclass(table$site))
  switch(kind,
    ids = table,
    by_year = table[order(table$year, table$site), ],
    no_site = table[-1]
  )
}

elapsed <- function(expr) {
  start <- proc.time()[["elapsed"]]
  force(expr)
  proc.time()[["elapsed"]] - start
}

status_mib <- function(field) {
  line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"), value = TRUE)
  as.numeric(gsub("[^0-9]", "", line)) / 1024
}

if (args[1] == "prepare") {
  mp <- read_mp(args[2], 2000)
  stopifnot(mp$resolution == settings$resolution, identical(mp$patches$patch, seq_along(mp$patches$patch)))
  rows <- tabulate(mp$populations$patch, nrow(mp$patches))
  table <- data.frame(
    site = structure(mp$populations$patch, levels = mp$patches$name, class = "factor"),
    x = rep(mp$patches$x, rows),
    y = -rep(mp$patches$y, rows),
    year = mp$populations$year,
    abundance = mp$populations$population
  )
  stopifnot(is.integer(table$year), !is.unsorted(mp$populations$patch))
  on_file <- edges_of_file(args[2])
  on_table <- edges(table)
  stopifnot(
    identical(on_table$shift_y, on_file$shift_y),
    identical(on_table$y, -on_file$y),
    identical(on_table[c("year", "edge", "x", "shift_x", "shift_x_km", "shift_y_km")],
              on_file[c("year", "edge", "x", "shift_x", "shift_x_km", "shift_y_km")])
  )
  saveRDS(table, args[3], compress = FALSE)
} else if (args[1] == "time") {
  kinds <- c("table", "ids", "by_year", "no_site")
  tables <- lapply(stats::setNames(kinds, kinds), table_of_kind, table = readRDS(args[3]))
  turns <- vapply(seq_len(as.integer(args[4])), function(run) {
    c(file = elapsed(edges_of_file(args[2])), vapply(tables, function(t) elapsed(edges(t)), 1))
  }, numeric(5))
  cat("time", apply(turns, 1, median), "\n")
} else if (args[1] == "memory") {
  table <- table_of_kind(readRDS(args[2]), args[3])
  invisible(gc())
  reset <- tryCatch({
    writeLines("5", "/proc/self/clear_refs")
    TRUE
  }, error = function(e) FALSE, warning = function(w) FALSE)
  before <- status_mib("VmRSS")
  invisible(edges(table))
  cat("memory", as.numeric(object.size(table)) / 2^20, if (reset) status_mib("VmHWM") - before else NA,
      "\n")
}
