#' Range-edge shifts of MP files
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
#' @param file Paths of MP files: one, or any number (a character vector, such
#'   as the replicate runs of a scenario). The rows come in the order of `file`.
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
#' @param on_error What a file that fails (missing, truncated, no years to
#'   report) does: with `"stop"` (the default) its error stops the call; with
#'   `"warn"` the file is left out with a warning that names it and gives the
#'   message, and the result lists such files in its attribute `failed`, a data
#'   frame of `file` and `message`. Files that all succeed never warn.
#' @param chunk_size How many files go to a worker at a time, as one future:
#'   a whole number, or `NULL` (the default) to split the files evenly over the
#'   plan's workers, one chunk each. Starting a worker (a process, a cluster
#'   job) costs more than a small file, so chunks of tens or hundreds of small
#'   files pay; smaller chunks balance uneven files and move the progress bar
#'   sooner.
#' @return A data frame of class `tundrel_edges` (which [plot()][plot.tundrel_edges]
#'   draws) with, per file, one row per reported year and edge, in year order,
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
#' message. With several files, the message starts with the path of the first
#' file that failed (in the order of `file`), and the condition holds the path
#' as `file`; see `on_error` for carrying on without such files.
#' @section Many files:
#' The files run through the future framework, on the plan that the caller
#' sets (the package never sets one): one after the other by default, on local
#' cores after `future::plan(future::multisession, workers = 4)`, as Slurm jobs
#' after `future::plan(future.batchtools::batchtools_slurm, template = ...)`
#' (a template ships with the package:
#' `system.file("cluster", "batchtools.slurm.tmpl", package = "tundrel")`).
#' Set the chunk size with `chunk_size`.
#'
#' Each file is one progress step of the progressr package:
#' `progressr::handlers(global = TRUE)` once in a session shows a progress bar
#' during every long call (or wrap one call in `progressr::with_progress()`).
#' Outside an interactive session progressr reports only after
#' `options(progressr.enable = TRUE)`.
#' @seealso [summarise_edges()] and [edge_shift_rate()] for summaries across
#'   files, [tundrel_run()] for the program's report itself.
#' @export
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' edges <- range_edges(valley, 1990, burn_in = 5, smoothing = "sma", window = 3)
#' head(edges)
#' north <- edges[edges$edge == "north", ]
#' plot(north$year, north$shift_y_km, type = "l", xlab = "Year",
#'      ylab = "Northern edge shift (km)")
#'
#' # Several files at once: here the example twice and a file that is missing.
#' runs <- c(valley, valley, file.path(tempdir(), "missing.mp"))
#' edges <- range_edges(runs, 1990, on_error = "warn")
#' attr(edges, "failed")
range_edges <- function(file, start_year, axis = "Y", threshold = 0.1, burn_in = 0,
                        min_occupied_years = 0, smoothing = c("none", "sma", "exp", "smm"),
                        window = NULL, on_error = c("stop", "warn"), chunk_size = NULL) {
  files <- check_files(file)
  start_year <- check_start_year(start_year)
  settings <- edge_settings(axis, threshold, burn_in, min_occupied_years, smoothing, window)
  on_error <- check_on_error(on_error)
  chunk_size <- check_chunk_size(chunk_size)
  edges <- run_batch(
    files, files, edge_worker(start_year, settings),
    empty = edge_table(character(0), empty_edge_rows), on_error, chunk_size
  )
  class(edges) <- c("tundrel_edges", "data.frame")
  edges
}

# Made here rather than inside range_edges() so that the worker carries only the
# settings to the future's workers, not the caller's other variables.
edge_worker <- function(start_year, settings) {
  force(start_year)
  force(settings)
  function(file) edges_of_file(file, start_year, settings)
}

empty_edge_rows <- list(
  year = integer(0), edge = integer(0), x = double(0), y = double(0),
  shift_x = double(0), shift_y = double(0), resolution = 1
)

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
