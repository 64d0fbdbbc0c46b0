#' Range-edge shifts of an MP file
#'
#' For every year, the patches are ordered along the chosen axis and gathered
#' from each end until the share `threshold` of that year's total population is
#' reached; the patch at which the share is reached counts only with the part
#' still missing. The centre of each edge is its population-weighted centroid,
#' and its shift in a year is the centre in the reference year (the first year
#' after the burn-in) minus the centre in that year. These are the numbers of
#' the program's report, row for row.
#'
#' The northern edge is the end of the range with the smallest coordinate on
#' the chosen axis and the southern edge the end with the largest: with
#' `axis = "Y"` north is toward the smallest y (MP files count y from the top
#' of the map down), with `axis = "X"` toward the smallest x.
#'
#' The arguments are those of the program's command line, checked in R first:
#' `start_year`, `axis`, `threshold`, `burn_in`, `min_occupied_years`
#' (the program's patch size threshold), `smoothing` and `window` (its
#' moving average type and window size).
#'
#' @inheritParams read_mp
#' @param axis `"Y"` or `"X"`: the axis along which the edges are taken.
#' @param threshold The share of a year's total population in each edge, above
#'   0 and at most 1; `0.1` is a tenth.
#' @param burn_in Number of leading years left out: the reference year is the
#'   year at this position of the file's years (0 for the first year).
#' @param min_occupied_years When above 0, patches are dropped first unless
#'   their population is other than 0 in at least this many consecutive years.
#' @param smoothing How the shift series are smoothed before they are reported:
#'   `"none"`, `"sma"` (simple moving average), `"exp"` (exponential smoothing
#'   with the factor 2 / (window + 1)) or `"smm"` (simple moving median). The
#'   moving average and median have no row for the first (window - 1) / 2 and
#'   the last window / 2 years of the shift series (both rounded down).
#' @param window The smoothing window in years, at least 1; required with
#'   smoothing, and only then.
#' @return A data frame with one row per reported year and edge, in year order,
#'   north before south within a year:
#'   * `file`: the file as given;
#'   * `year`;
#'   * `edge`: a factor with the levels `north` and `south`;
#'   * `x`, `y`: the edge's centre in that year (file units; never smoothed);
#'   * `shift_x`, `shift_y`: its shift since the reference year (file units;
#'     smoothed when asked);
#'   * `shift_x_km`, `shift_y_km`: the shifts times the file's resolution, in
#'     kilometres.
#'
#'   A year in which an edge holds no population has `NaN` for that edge. The
#'   section "The same numbers as the program" of [tundrel-package] says where
#'   the numbers could differ from the program's in the last bits.
#' @section Errors:
#' A file that cannot be read, or that leaves no year to report (no patches,
#' `burn_in` not below the number of years, a smoothing window longer than the
#' shift series), gives an error of class `tundrel_error` with the program's
#' message.
#' @seealso [tundrel_run()] for the program's report itself.
#' @export
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' edges <- range_edges(valley, 1990, burn_in = 5, smoothing = "sma", window = 3)
#' head(edges)
#' north <- edges[edges$edge == "north", ]
#' plot(north$year, north$shift_y_km, type = "l", xlab = "Year",
#'      ylab = "Northern edge shift (km)")
range_edges <- function(file, start_year, axis = "Y", threshold = 0.1, burn_in = 0,
                        min_occupied_years = 0, smoothing = c("none", "sma", "exp", "smm"),
                        window = NULL) {
  file <- check_file(file)
  start_year <- check_start_year(start_year)
  settings <- edge_settings(axis, threshold, burn_in, min_occupied_years, smoothing, window)
  edges_of_file(file, start_year, settings)
}

# The edge rows of one file, with settings checked by edge_settings().
edges_of_file <- function(file, start_year, settings) {
  source <- list(file = path.expand(file), start_year = start_year)
  edge_table(file, from_library(edges_of(source, settings)))
}

edge_table <- function(label, rows) {
  new_data_frame(list(
    file = rep(label, length(rows$year)),
    year = rows$year,
    edge = structure(rows$edge, levels = c("north", "south"), class = "factor"),
    x = rows$x,
    y = rows$y,
    shift_x = rows$shift_x,
    shift_y = rows$shift_y,
    shift_x_km = rows$shift_x * rows$resolution,
    shift_y_km = rows$shift_y * rows$resolution
  ))
}
