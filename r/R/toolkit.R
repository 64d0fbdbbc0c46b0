#' Population centroids per year
#'
#' The centre of the whole population in every year, from the earliest to the
#' latest year of any patch.
#'
#' @param x What [read_mp()] returns, or the path of an MP file.
#' @param start_year With a file: the year of its first population values. Not
#'   used with a collection read already.
#' @param weighted `TRUE` for the population-weighted centroid of the patches
#'   that hold the year; `FALSE` for the plain mean position of the patches
#'   whose population is above 0.
#' @return A data frame: `year`, `x`, `y` (file units). A year without
#'   population has `NaN` coordinates.
#' @export
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' head(centroids(valley, 1990))
#' mp <- read_mp(valley, 1990)
#' head(centroids(mp, weighted = FALSE))
centroids <- function(x, start_year, weighted = TRUE) {
  source <- patch_source(x, start_year)
  weighted <- check_flag(weighted, "weighted")
  new_data_frame(from_library(centroids_of(source, weighted)))
}

#' Minimum convex polygon areas per year
#'
#' The area of the convex hull of the patches whose population is above 0, in
#' every year from the earliest to the latest year of any patch: a measure of
#' how far the population is spread. A year with fewer than three such patches
#' in general position has an area of 0.
#'
#' @inheritParams centroids
#' @return A data frame: `year`, `area` (square file units) and `area_km2`
#'   (the area times the square of the resolution).
#' @export
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' head(mcp_areas(valley, 1990))
mcp_areas <- function(x, start_year) {
  source <- patch_source(x, start_year)
  rows <- from_library(mcp_areas_of(source))
  new_data_frame(list(
    year = rows$year,
    area = rows$area,
    area_km2 = rows$area * rows$resolution^2
  ))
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
