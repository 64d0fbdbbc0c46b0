# The R side of recipes.sh: the sequential reference tables, and the comparisons of what
# the recipes made with them.
#
#   Rscript check_recipes.R reference LIST LIST_WITH_A_MISSING_FILE
#   Rscript check_recipes.R same-table RESULT.rds REFERENCE.rds
#   Rscript check_recipes.R same-report-table RESULT.csv REFERENCE.rds
suppressPackageStartupMessages(library(tundrel))
args <- commandArgs(trailingOnly = TRUE)

fail <- function(...) {
  message(...)
  quit(status = 1)
}

# The settings of each recipe, as the recipes are given them in recipes.sh.
reference <- function(files, with_missing) {
  saveRDS(range_edges(files, 2000), "reference-batchtools.rds")
  saveRDS(range_edges(files, 2000, burn_in = 2, smoothing = "sma", window = 3),
          "reference-parallel.rds")
  saveRDS(suppressWarnings(range_edges(with_missing, 2000, burn_in = 2, smoothing = "sma",
                                       window = 3, on_error = "warn")),
          "reference-array.rds")
}

same_table <- function(result, expected) {
  if (!identical(result, expected)) {
    fail("not the table of one sequential range_edges() call:\n",
         paste(capture.output(print(all.equal(result, expected))), collapse = "\n"))
  }
}

# The report's numbers have 6 significant digits: the reference, rounded as the program
# rounds, must give them exactly. The report has no edge centres: x and y are NA.
same_report_table <- function(csv, expected) {
  result <- utils::read.csv(csv, colClasses = c(file = "character", edge = "character"))
  as_reported <- function(values) as.numeric(sprintf("%.6g", values))
  same <- function(a, b) length(a) == length(b) && all(is.nan(a) == is.nan(b) & (is.nan(a) | a == b))
  shifts <- c("shift_x", "shift_y", "shift_x_km", "shift_y_km")
  # The report's table has the columns of the program's report, without the run numbers
  # and the columns named for a direction, which only R adds.
  report_columns <- c("file", "year", "edge", "x", "y", shifts)
  if (!identical(names(result), report_columns)) fail("columns differ: ", toString(names(result)))
  if (!identical(result$file, expected$file) || !identical(result$year, expected$year) ||
      !identical(result$edge, as.character(expected$edge))) {
    fail("files, years or edges differ from the reference")
  }
  if (!all(is.na(result$x) & is.na(result$y))) fail("x and y must be NA")
  for (column in shifts) {
    if (!same(result[[column]], as_reported(expected[[column]]))) fail(column, " differs")
  }
}

switch(args[1],
  "reference" = reference(readLines(args[2]), readLines(args[3])),
  "same-table" = same_table(readRDS(args[2]), readRDS(args[3])),
  "same-report-table" = same_report_table(args[2], readRDS(args[3])),
  fail("unknown step ", args[1])
)
