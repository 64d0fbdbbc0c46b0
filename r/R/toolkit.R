#' Population centroids per year
#'
#' The centre of the whole population in every year, from the earliest to the
#' latest year of any patch.
#'
#' @param x What [read_mp()] returns, the paths of MP files (any number, as
#'   for [range_edges()]), a data frame in long form or a list of them (as for
#'   [range_edges()]: see its section "Tables").
#' @param start_year With a file: the year of its first population values. Not
#'   used with a collection read already or a table.
#' @param weighted `TRUE` for the population-weighted centroid of the patches
#'   that hold the year; `FALSE` for the plain mean position of the patches
#'   whose population is above 0.
#' @param columns,label For tables, as for [range_edges()]: names of the columns
#'   where they differ from `site`, `x`, `y`, `year` and `abundance`, and what
#'   the `file` column shows.
#' @inheritParams range_edges
#' @return A data frame: `file` (the file as given, the file that `x` was
#'   read from, or the table's label), `year`, `x`, `y` (in the coordinates of
#'   the input); the rows of several inputs in the order of `x`. A year without
#'   population has `NaN` coordinates.
#' @inheritSection range_edges Many files
#' @export
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' head(centroids(valley, 1990))
#' mp <- read_mp(valley, 1990)
#' head(centroids(mp, weighted = FALSE))
#' # The same populations as a table in long form.
#' table <- merge(mp$populations, mp$patches)
#' head(centroids(table, columns = c(site = "name", abundance = "population")))
centroids <- function(x, start_year, weighted = TRUE, on_error = c("stop", "warn"),
                      chunk_size = NULL, columns = NULL, label = NULL) {
  weighted <- check_flag(weighted, "weighted")
  table <- list(columns = columns, label = label)
  each_source(x, start_year, on_error, chunk_size, centroid_worker(weighted), empty_centroids,
              table)
}

centroid_worker <- function(weighted) {
  force(weighted)
  function(source) {
    rows <- from_library(if (is.null(source$file)) {
      table <- table_args(source)
      table_centroids(table$site, table$site_names, table$x, table$y, table$year,
                      table$abundance, source$resolution, weighted)
    } else {
      file_centroids(source$file, source$start_year, weighted)
    })
    new_data_frame(c(list(file = rep(source$label, length(rows$year))), rows))
  }
}

empty_centroids <- new_data_frame(list(
  file = character(0), year = integer(0), x = double(0), y = double(0)
))

#' Minimum convex polygon areas per year
#'
#' The area of the convex hull of the patches whose population is above 0, in
#' every year from the earliest to the latest year of any patch: a measure of
#' how far the population is spread. A year with fewer than three such patches
#' in general position has an area of 0.
#'
#' A patch with an infinite or `NaN` coordinate cannot be placed on the plane:
#' a year in which such a patch is occupied has an area of `NaN` (not 0, and no
#' warning), whatever the other patches; in years in which it is not occupied
#' it does not count. Only an MP file read by path can hold one (the reader
#' takes a number too large for a double, such as `1e999`, as infinite); a
#' collection read already and a table refuse such coordinates with an error.
#'
#' @inheritParams centroids
#' @param resolution For tables: kilometres per coordinate unit, 1 unless
#'   given.
#' @return A data frame: `file` (as for [centroids()]), `year`, `area` (square
#'   coordinate units) and `area_km2` (the area times the square of the
#'   resolution).
#' @inheritSection range_edges Many files
#' @export
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' head(mcp_areas(valley, 1990))
mcp_areas <- function(x, start_year, on_error = c("stop", "warn"), chunk_size = NULL,
                      resolution = NULL, columns = NULL, label = NULL) {
  table <- list(resolution = resolution, columns = columns, label = label)
  each_source(x, start_year, on_error, chunk_size, mcp_area_worker, empty_mcp_areas, table)
}

mcp_area_worker <- function(source) {
  rows <- from_library(if (is.null(source$file)) {
    table <- table_args(source)
    table_mcp_areas(table$site, table$site_names, table$x, table$y, table$year,
                    table$abundance, source$resolution)
  } else {
    file_mcp_areas(source$file, source$start_year)
  })
  new_data_frame(list(
    file = rep(source$label, length(rows$year)),
    year = rows$year,
    area = rows$area,
    area_km2 = rows$area * rows$resolution^2
  ))
}

empty_mcp_areas <- new_data_frame(list(
  file = character(0), year = integer(0), area = double(0), area_km2 = double(0)
))

# The rows of every patch source of `x` through the batch runner, bound in order.
each_source <- function(x, start_year, on_error, chunk_size, worker, empty, table) {
  on_error <- check_on_error(on_error)
  chunk_size <- check_chunk_size(chunk_size)
  sources <- patch_sources(x, start_year, table)
  labels <- vapply(sources, `[[`, character(1), "label")
  run_batch(sources, labels, worker, empty, on_error, chunk_size)
}

#' Run the Tundrel program in R
#'
#' Runs the command-line program's own code in the R session on the given
#' arguments (the words after the program name) and returns what it would
#' print. It is the reference that [range_edges()] is tested against.
#'
#' @param args A character vector: `filename startyear XorY Threshold delimiter
#'   [burn-in] [patch_size_threshold] [moving_average_type window_size]`.
#' @return A list: `status`, the program's exit status (0 after a whole report,
#'   1 after the usage message, 2 after an error); `report`, the text it writes
#'   to standard output; `message`, the text it writes to standard error.
#' @export
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' run <- tundrel_run(c(valley, "1990", "Y", "0.1", ",", "5", "0", "sma", "3"))
#' run$status
#' cat(run$report)
tundrel_run <- function(args) {
  if (!is.character(args) || anyNA(args)) {
    argument_error("`args` must be a character vector without NA, not ", describe(args), ".")
  }
  from_library(run_program(args))
}
