#' Range-edge shifts of MP files, tables and rasters
#'
#' For every year, the patches are ordered along the chosen axis and gathered
#' from each end until the share `threshold` of that year's total population is
#' reached; the patch at which the share is reached counts only with the part
#' still missing. The centre of each edge is its population-weighted centroid,
#' and its shift in a year is the centre in the reference year (the first year
#' after the burn-in) minus the centre in that year. For an MP file these are
#' the numbers of the program's report, row for row.
#'
#' `data` is one of:
#' * the paths of MP files (a character vector);
#' * a data frame in long form, one row per site and year (see "Tables");
#' * a list of such data frames, which works as a vector of files does;
#' * a `terra::SpatRaster` with one layer per year (see "Rasters").
#'
#' The settings (`axis` to `window`) are those of the program's command line,
#' checked in R first: `min_occupied_years` is the program's patch size
#' threshold, `smoothing` and `window` its moving average type and window size.
#'
#' @section Which way is north:
#' * Y axis: the northern edge is at the smallest y of an MP file (y counts
#'   from the top of the map down) and at the largest y of a table or raster
#'   whose y grows northward (`y_grows = "north"`, their default); either way a
#'   positive `shift_y` is a move to the north.
#' * X axis: with `axis = "X"` the northern edge is the one at the smallest x,
#'   and a positive `shift_x` is a move toward smaller x, for files, tables and
#'   rasters alike.
#'
#' A table or raster with `y_grows = "south"` means what an MP file of the same
#' coordinates means. One whose y grows northward is analysed as that file with
#' every y negated, which is exact, so its numbers are the file's bit for bit;
#' its `y` column is reported back in its own coordinates.
#'
#' @section Tables:
#' A data frame has the columns `x`, `y` (the site's coordinates), `year`,
#' `abundance`, and optionally `site`; `columns` maps other names onto these
#' (`columns = c(site = "cell", abundance = "count")`). Every distinct site is
#' a patch; without a `site` column every distinct (x, y) pair is one. A row
#' sets the site's abundance in its year. A site without a row for a year, or
#' with `NA` there, holds no population in that year, as a patch of a file that
#' lacks the year; negative abundances are kept. The years run from the
#' earliest to the latest year of any row.
#'
#' Where two sites have the same coordinate on the axis, the order of their
#' names decides which one an edge reaches first, as for the patch names of a
#' file; names are compared byte by byte. Sites are named:
#' * character ids as given, and a factor's by its labels;
#' * whole-number ids (integer, or double holding whole numbers) as decimals
#'   padded with zeros to one width (`"0007"`, `"0042"`, `"1250"`), so that ids
#'   from 0 up sort as numbers;
#' * without ids, by their place from the north down and from the west (the
#'   smallest x) eastward, the order of a north-up raster's cells; the name also
#'   shows the place, as in `"0003 (250, 4150)"`.
#'
#' A site given at two places, a site and year given twice, or an x, y or year
#' that is `NA`, `NaN` or infinite (or a year that is not whole) gives an error
#' of class `tundrel_error` that names the first such row.
#'
#' @section Rasters:
#' Every cell of a `terra::SpatRaster` with a value other than `NA` is a site
#' at its cell's centre, with that value in the year of the layer; the raster
#' is analysed as that table without ids. The layers' years come from
#' `terra::time()` when it holds years or dates; otherwise give `years`. With a
#' projected coordinate reference system the resolution comes from its linear
#' unit (metres give 0.001 km per unit); a raster in longitude and latitude is
#' refused, since edges need planar coordinates (project it first with
#' `terra::project()`); one without a coordinate reference system has
#' `resolution` km per unit (1 unless given).
#'
#' @param data MP files, a data frame, a list of data frames or a raster: see
#'   above.
#' @param ... Only the arguments named for the kind of `data` at hand.
#' @param start_year For MP files: the year of the first population value of
#'   every patch, a whole number.
#' @param axis `"Y"` or `"X"`: the axis along which the edges are taken.
#' @param threshold The share of a year's total population in each edge, above
#'   0 and at most 1; `0.1` is a tenth.
#' @param burn_in Number of leading years left out: the reference year is the
#'   year at this position of the years (0 for the first year).
#' @param min_occupied_years When above 0, patches are dropped first unless
#'   their population is other than 0 in at least this many consecutive years.
#' @param smoothing How the shift series are smoothed before they are reported:
#'   `"none"`, `"sma"` (simple moving average), `"exp"` (exponential smoothing
#'   with the factor 2 / (window + 1)) or `"smm"` (simple moving median). The
#'   moving average and median have no row for the first (window - 1) / 2 and
#'   the last window / 2 years of the shift series (both rounded down).
#' @param window The smoothing window in years, at least 1; required with
#'   smoothing, and only then.
#' @param on_error With several files or data frames, what one that fails
#'   (missing, truncated, no years to report) does: with `"stop"` (the default)
#'   its error stops the call; with `"warn"` it is left out with a warning that
#'   names it and gives the message, and the result lists such inputs in its
#'   attribute `failed`, a data frame of `file` (the path or label) and
#'   `message`. Inputs that all succeed never warn.
#' @param chunk_size How many inputs go to a worker at a time, as one future:
#'   a whole number, or `NULL` (the default) to split them evenly over the
#'   plan's workers, one chunk each. Starting a worker (a process, a cluster
#'   job) costs more than a small file, so chunks of tens or hundreds of small
#'   files pay; smaller chunks balance uneven files and move the progress bar
#'   sooner.
#' @param resolution Kilometres per coordinate unit of a table (default 1), or
#'   of a raster without a coordinate reference system.
#' @param y_grows `"north"` (the default) or `"south"`: which way the y of a
#'   table or raster grows; see "Which way is north".
#' @param columns Names of a data frame's columns where they differ from
#'   `site`, `x`, `y`, `year` and `abundance`: a named character vector from
#'   those roles to column names, such as `c(year = "time", abundance = "n")`.
#' @param label What the `file` column shows for a table or raster: one string,
#'   `"data"` by default. For a list of data frames one string per data frame;
#'   by default the list's names, or `"data 1"`, `"data 2"` and so on.
#' @param years For a raster: the year of each layer, whole numbers, when
#'   `terra::time()` does not give them.
#' @return A data frame of class `tundrel_edges` (which [plot()][plot.tundrel_edges]
#'   draws) with, per input, one row per reported year and edge, in year order,
#'   north before south within a year:
#'   * `file`: the file as given, or the table's or raster's label;
#'   * `year`;
#'   * `edge`: a factor with the levels `north` and `south`;
#'   * `x`, `y`: the edge's centre in that year (in the coordinates of the
#'     input; never smoothed);
#'   * `shift_x`, `shift_y`: its shift since the reference year (coordinate
#'     units; smoothed when asked);
#'   * `shift_x_km`, `shift_y_km`: the shifts times the resolution, in
#'     kilometres.
#'
#'   A year in which an edge holds no population has `NaN` for that edge. The
#'   section "The same numbers as the program" of [tundrel-package] says where
#'   the numbers could differ from the program's in the last bits.
#' @section Errors:
#' A file that cannot be read, a table the library refuses (see "Tables"), or
#' an input that leaves no year to report (no patches, `burn_in` not below the
#' number of years, a smoothing window longer than the shift series), gives an
#' error of class `tundrel_error` with the program's message. With several
#' inputs, the message starts with the path or label of the first that failed
#' (in the order given), and the condition holds it as `file`; see `on_error`
#' for carrying on without such inputs. Wrong arguments, a data frame without
#' one of its columns or with a column of the wrong type, and `years` that do
#' not match the layers are refused in R, before any computation, with errors
#' of class `tundrel_argument_error`.
#' @section Many files:
#' Several files, or the data frames of a list, run through the future
#' framework, on the plan that the caller sets (the package never sets one):
#' one after the other by default, on local cores after
#' `future::plan(future::multisession, workers = 4)`, as Slurm jobs after
#' `future::plan(future.batchtools::batchtools_slurm, template = ...)` (a
#' template ships with the package:
#' `system.file("cluster", "batchtools.slurm.tmpl", package = "tundrel")`).
#' Set the chunk size with `chunk_size`.
#'
#' Each input is one progress step of the progressr package:
#' `progressr::handlers(global = TRUE)` once in a session shows a progress bar
#' during every long call (or wrap one call in `progressr::with_progress()`).
#' Outside an interactive session progressr reports only after
#' `options(progressr.enable = TRUE)`. To relay each step as it happens, the
#' session polls the workers while they run, which takes some processor time
#' from them where they fill the cores; with progress off (in an interactive
#' session, `options(progressr.enable = FALSE)`) it waits on each chunk in turn
#' instead.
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
#'
#' # A table: counts on a grid of 1 km cells (x and y in metres, y growing
#' # north) whose population moves north by 300 m a year.
#' set.seed(1)
#' counts <- expand.grid(x = seq(500, 9500, 1000), y = seq(500, 9500, 1000),
#'                       year = 2001:2010)
#' optimum <- 2000 + 300 * (counts$year - 2001)
#' counts$abundance <- rpois(nrow(counts), 50 * exp(-((counts$y - optimum) / 2500)^2))
#' edges <- range_edges(counts, resolution = 0.001)
#' edges[edges$year == 2010, c("edge", "y", "shift_y_km")]
#'
#' # The same counts as a raster with one layer per year: the same edges.
#' if (requireNamespace("terra", quietly = TRUE)) {
#'   wide <- reshape(counts, idvar = c("x", "y"), timevar = "year", direction = "wide")
#'   grid <- terra::rast(wide, type = "xyz", crs = "EPSG:32633")
#'   terra::time(grid, tstep = "years") <- 2001:2010
#'   identical(range_edges(grid), edges)
#' }
range_edges <- function(data, ...) {
  UseMethod("range_edges")
}

#' @rdname range_edges
#' @export
range_edges.character <- function(data, start_year, axis = "Y", threshold = 0.1, burn_in = 0,
                                  min_occupied_years = 0,
                                  smoothing = c("none", "sma", "exp", "smm"), window = NULL,
                                  on_error = c("stop", "warn"), chunk_size = NULL, ...) {
  check_no_more(..., kind = "MP files")
  files <- check_files(data, "data")
  start_year <- check_start_year(start_year)
  settings <- edge_settings(axis, threshold, burn_in, min_occupied_years, smoothing, window)
  on_error <- check_on_error(on_error)
  chunk_size <- check_chunk_size(chunk_size)
  tundrel_edges(run_batch(
    files, files, edge_worker(start_year, settings),
    empty = edge_table(character(0), empty_edge_rows), on_error, chunk_size
  ))
}

#' @export
range_edges.default <- function(data, ...) {
  argument_error("`data` must be paths of MP files, a data frame, a list of data frames or a ",
                 "terra SpatRaster, not ", describe(data), ".")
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
  rows <- file_edges(path.expand(file), start_year, settings$axis, settings$threshold,
                     settings$burn_in, settings$min_occupied_years, settings$smoothing,
                     settings$window)
  edge_table(file, from_library(rows))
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
