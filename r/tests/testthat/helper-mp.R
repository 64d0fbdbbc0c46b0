# MP files for the tests, and the program's report taken apart into its fields.

example_file <- function() system.file("extdata", "valley.mp", package = "tundrel")

# A generated model: patches at random positions (a fifth of them sharing a y with
# another), populations around a habitat optimum that drifts along y over the years,
# many zeros, patches that are never occupied, and optionally a year with no population
# at all (its edges are empty). Returns the path and what was written.
write_mp <- function(patches, years, seed, resolution = 2.5, empty_year = NA) {
  set.seed(seed)
  x <- round(runif(patches, 0, 1000), 2)
  y <- round(runif(patches, 0, 1000), 2)
  tied <- sample(patches, patches %/% 5)
  y[tied] <- y[sample(patches, length(tied))]
  optimum <- seq(200, 800, length.out = years)
  expected <- outer(y, optimum, function(at, best) 500 * exp(-((at - best) / 150)^2))
  # Quarters, so that the values written and read back are exact.
  population <- round(4 * expected * runif(patches * years, 0.5, 1.5)) / 4
  population[runif(patches * years) < 0.2] <- 0
  population[sample(patches, max(1, patches %/% 10)), ] <- 0
  if (!is.na(empty_year)) {
    population[, empty_year] <- 0
  }
  value_lines <- function(values) sprintf("%.2f 0 0 1", values)
  text <- c(
    "Generated model for the tests",
    if (resolution != 0) sprintf("cell length %s km", resolution),
    "Populations",
    sprintf("Pop %d,%.2f,%.2f,45,1,0.5,2,EX,0,1,TRUE", seq_len(patches), x, y),
    "Migration",
    "TRUE",
    "Pop. ALL",
    value_lines(colSums(population)),
    unlist(lapply(seq_len(patches), function(i) c(sprintf("Pop. %d", i), value_lines(population[i, ]))))
  )
  path <- tempfile(fileext = ".mp")
  writeLines(text, path)
  list(path = path, x = x, y = y, population = population)
}

# Numbers as the report writes them: general notation, 6 significant digits.
report_number <- function(values) {
  text <- sprintf("%.6g", values)
  text[is.nan(values)] <- "NaN"
  text[values == Inf] <- "inf"
  text[values == -Inf] <- "-inf"
  text
}

report_lines <- function(run) strsplit(run$report, "\n", fixed = TRUE)[[1]]

# The year rows of the program's report as a character matrix, one column per field.
report_rows <- function(run) {
  lines <- report_lines(run)
  rows <- lines[-seq_len(grep("^Year,", lines))]
  do.call(rbind, strsplit(rows, ",", fixed = TRUE))
}

# The same fields from what range_edges() returns: the report's year rows, with the
# kilometre block (south before north) when the resolution is not 1.
edge_fields <- function(edges, resolution) {
  # The first edge is the north, or the west on the X axis: the report's first.
  north <- edges[as.integer(edges$edge) == 1, ]
  south <- edges[as.integer(edges$edge) == 2, ]
  stopifnot(identical(north$year, south$year))
  year <- as.character(north$year)
  fields <- cbind(year, report_number(north$shift_x), report_number(north$shift_y),
                  year, report_number(south$shift_x), report_number(south$shift_y))
  if (resolution != 1) {
    fields <- cbind(fields, year, report_number(south$shift_x_km), report_number(south$shift_y_km),
                    year, report_number(north$shift_x_km), report_number(north$shift_y_km))
  }
  unname(fields)
}

# The program's arguments for the same settings as a range_edges() call.
program_args <- function(file, start_year, axis = "Y", threshold = 0.1, burn_in = 0,
                         min_occupied_years = 0, smoothing = "none", window = NULL) {
  args <- c(file, start_year, axis, format(threshold, digits = 17), ",", burn_in,
            min_occupied_years)
  if (smoothing != "none") {
    args <- c(args, smoothing, window)
  }
  as.character(args)
}

# The program's error message for these arguments.
program_message <- function(args) {
  run <- tundrel_run(args)
  expect_identical(run$status, 2L)
  sub("\n$", "", run$message)
}

# The message of a condition that `expr` raises, with its class checked.
error_of <- function(expr, class) {
  condition <- tryCatch(expr, error = function(e) e)
  expect_s3_class(condition, class)
  conditionMessage(condition)
}

# The rows of a result as a plain data frame, without its run numbers (or other columns
# named in `drop`), its class and its attributes: to compare the rows of one call with
# those of several.
rows_of <- function(result, drop = "run") {
  columns <- unclass(result)[setdiff(names(result), drop)]
  attributes(columns) <- list(names = names(columns))
  as.data.frame(columns)
}

# Results of two calls whose rows must be the same, bit for bit, whatever their settings
# attribute says of their input.
expect_same_rows <- function(object, expected, ...) {
  expect_identical(object, expected, ignore_attr = "settings", ...)
}
