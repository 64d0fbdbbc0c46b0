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
#' `data` is one of (every analysis of the package takes the same):
#' * the paths of MP files (a character vector), each one run;
#' * what [read_mp()] returns: the same results as its file;
#' * a data frame in long form, one row per site and year (see "Tables");
#' * a list of such data frames, which works as a vector of files does;
#' * a `terra::SpatRaster` with one layer per year (see "Rasters").
#'
#' Each input is one run of the result, numbered in the column `run` in the
#' order given: the same file given three times is three runs.
#' [summarise_edges()], [edge_shift_rate()] and [plot()][plot.tundrel_edges]
#' tell runs apart by that column.
#'
#' The settings (`axis` to `window`) are those of the program's command line,
#' checked in R first: `min_occupied_years` is the program's patch size
#' threshold, `smoothing` and `window` its moving average type and window size.
#' An argument that does not apply to the kind of `data` at hand (`start_year`
#' with a table, `columns` with a file) is refused with an error that says so.
#'
#' @section Which way is north:
#' * Y axis: the edges are `north` and `south`. The northern edge is at the
#'   smallest y of an MP file (y counts from the top of the map down) and at the
#'   largest y of a table or raster whose y grows northward (`y_grows =
#'   "north"`, their default); either way a positive `shift_y` is a move to the
#'   north.
#' * X axis: with `axis = "X"` the edges are `west` (the one at the smallest x)
#'   and `east`, x growing eastward, and a positive `shift_x` is a move toward
#'   smaller x, westward, for files, tables and rasters alike.
#'
#' The shifts keep the sign of the program's report (the centre in the
#' reference year minus the centre in the year). Two columns have the sign of
#' their name, whatever the input: `shift_north_km` (equal to `shift_y_km`) and
#' `shift_east_km` (minus `shift_x_km`).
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
#' @param data MP files, what [read_mp()] returns, a data frame, a list of data
#'   frames or a raster: see above.
#' @param ... Nothing: an argument that no parameter takes (a misspelt name) is
#'   refused with an error that names it.
#' @param start_year For MP files, and required with them: the year of the
#'   first population value of every patch, a whole number.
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
#' @param on_error What an input that fails (missing, truncated, not an MP
#'   file, no years to report) does: with `"stop"` (the default)
#'   its error stops the call; with `"warn"` it is left out with a warning that
#'   names it and gives the message, and the result lists such inputs in its
#'   attribute `failed`, a data frame of `run`, `file` (the path or label) and
#'   `message`. Inputs that all succeed never warn. A batch's worker process
#'   that dies (killed, out of memory) fails the inputs of its chunk in the same
#'   way, with an error of class `tundrel_worker_error`; the others are kept.
#' @param chunk_size How many inputs go to a worker at a time, as one future:
#'   a whole number, or `NULL` (the default) to split them evenly over the
#'   plan's workers, one chunk each. Starting a worker (a process, a cluster
#'   job) costs more than a small file, so chunks of tens or hundreds of small
#'   files pay; smaller chunks balance uneven files and move the progress bar
#'   sooner.
#' @param resolution Kilometres per coordinate unit of a table, or of a raster
#'   without a coordinate reference system: `NULL` (the default) for 1. An MP
#'   file gives its own, and a raster's projection gives it.
#' @param y_grows `"north"` (the default) or `"south"`: which way the y of a
#'   table or raster grows; see "Which way is north".
#' @param columns Names of a data frame's columns where they differ from
#'   `site`, `x`, `y`, `year` and `abundance`: a named character vector from
#'   those roles to column names, such as `c(year = "time", abundance = "n")`.
#' @param label What the `file` column shows: one string per input. `NULL`
#'   (the default) shows the paths of files, the file that [read_mp()] read,
#'   `"data"` for a data frame or raster, and for a list of data frames its
#'   names, or `"data 1"`, `"data 2"` and so on.
#' @param years For a raster: the year of each layer, whole numbers, when
#'   `terra::time()` does not give them.
#' @return A data frame of class `tundrel_edges` with, per input, one row per
#'   reported year and edge, in year order, north (or west) first within a
#'   year. Printing it shows the inputs, years and settings above its first
#'   rows; [plot()][plot.tundrel_edges] draws it. Its attribute `settings`
#'   holds the settings. Columns:
#'   * `run`: the input's place in `data` (1 for the first), which tells runs
#'     apart;
#'   * `file`: the file as given, or the label (see `label`);
#'   * `year`;
#'   * `edge`: a factor with the levels `north` and `south`, or `west` and
#'     `east` with `axis = "X"`;
#'   * `x`, `y`: the edge's centre in that year (in the coordinates of the
#'     input; never smoothed);
#'   * `shift_x`, `shift_y`: its shift since the reference year (coordinate
#'     units; smoothed when asked);
#'   * `shift_x_km`, `shift_y_km`: the shifts times the resolution, in
#'     kilometres;
#'   * `shift_east_km`, `shift_north_km`: the same shifts with the sign of
#'     their name: eastward > 0, northward > 0 (see "Which way is north").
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
#' for carrying on without such inputs. A file without any patch line (a CSV, a
#' GeoTIFF, an empty file) gives an error of class `tundrel_not_mp_error` that
#' says it does not look like an MP file. Wrong arguments, a missing
#' `start_year` or `data`, a data frame without one of its columns or with a
#' column of the wrong type, and `years` that do not match the layers are
#' refused in R, before any computation, with errors of class
#' `tundrel_argument_error`. Every error of the package is of class
#' `tundrel_error`.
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
#' An interrupted batch (Ctrl-C) cannot stop the chunks that its workers are
#' computing: the future framework has no way to cancel a running future.
#' The next call of the package finds them still running and starts the
#' plan's workers anew (the same plan), so it starts at once; the old workers
#' finish their chunk in the background and then exit.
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
#'   runs, [tundrel_run()] for the program's report itself.
#' @export
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' edges <- range_edges(valley, 1990, burn_in = 5, smoothing = "sma", window = 3)
#' head(edges)
#' edges
#' plot(edges)
#' # What read_mp() returns gives the same edges.
#' identical(range_edges(read_mp(valley, 1990)), range_edges(valley, 1990))
#'
#' # Several files at once: here the example twice and a file that is missing.
#' runs <- c(valley, valley, file.path(tempdir(), "missing.mp"))
#' edges <- range_edges(runs, 1990, on_error = "warn")
#' attr(edges, "failed")
#'
#' # A table: counts on a grid of 1 km cells (x and y in metres, y growing
#' # north) whose population moves north by 300 m a year.
#' set.seed(1)
#' counts <- expand.grid(x = seq(500, 9500, 1000), y = seq(500, 19500, 1000),
#'                       year = 2001:2010)
#' optimum <- 6000 + 300 * (counts$year - 2001)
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
range_edges <- function(data, start_year, axis = "Y", threshold = 0.1, burn_in = 0,
                        min_occupied_years = 0, smoothing = c("none", "sma", "exp", "smm"),
                        window = NULL, resolution = NULL, y_grows = c("north", "south"),
                        columns = NULL, years = NULL, label = NULL,
                        on_error = c("stop", "warn"), chunk_size = NULL, ...) {
  check_missing_data(missing(data), "range_edges")
  UseMethod("range_edges")
}

# Every kind of `data` takes the same arguments; analysis_inputs() refuses those that do
# not apply to the kind at hand.
edges_method <- function(data, start_year, axis = "Y", threshold = 0.1, burn_in = 0,
                         min_occupied_years = 0, smoothing = c("none", "sma", "exp", "smm"),
                         window = NULL, resolution = NULL, y_grows = c("north", "south"),
                         columns = NULL, years = NULL, label = NULL,
                         on_error = c("stop", "warn"), chunk_size = NULL, ...) {
  check_no_more(..., fun = "range_edges")
  settings <- edge_settings(axis, threshold, burn_in, min_occupied_years, smoothing, window)
  inputs <- analysis_inputs(data, list(
    start_year = if (!missing(start_year)) start_year, resolution = resolution,
    y_grows = if (!missing(y_grows)) y_grows, columns = columns, years = years, label = label
  ), "range_edges")
  on_error <- check_on_error(on_error)
  chunk_size <- check_chunk_size(chunk_size)
  edges <- run_batch(inputs$sources, inputs$labels, edge_worker(settings),
                     empty = edge_table(character(0), empty_edge_rows, settings$axis, "south"),
                     on_error, chunk_size)
  # Added once to the bound rows: each file's part binds faster without them.
  edges$shift_east_km <- -edges$shift_x_km
  edges$shift_north_km <- edges$shift_y_km
  new_result(edges, "tundrel_edges", c(
    list(start_year = inputs$start_year, y_grows = inputs$y_grows),
    settings
  ))
}

#' @rdname range_edges
#' @usage NULL
#' @export
range_edges.character <- edges_method

#' @rdname range_edges
#' @usage NULL
#' @export
range_edges.tundrel_mp <- edges_method

#' @rdname range_edges
#' @usage NULL
#' @export
range_edges.data.frame <- edges_method

#' @rdname range_edges
#' @usage NULL
#' @export
range_edges.list <- edges_method

#' @rdname range_edges
#' @usage NULL
#' @export
range_edges.SpatRaster <- edges_method

#' @rdname range_edges
#' @usage NULL
#' @export
range_edges.default <- edges_method

# Made here rather than inside range_edges() so that the worker carries only the
# settings to the futures' workers, not the caller's other variables.
edge_worker <- function(settings) {
  force(settings)
  function(source) edges_of_source(source, settings)
}

empty_edge_rows <- list(
  year = integer(0), edge = integer(0), x = double(0), y = double(0),
  shift_x = double(0), shift_y = double(0), resolution = 1
)

# The library takes y growing southward; for a table whose y grows northward it loads the
# patches at -y, and the edge centres come back here in the table's own y. The shifts need
# nothing: -(a) minus -(b) is b minus a, exactly, which is a move north when positive.
edges_of_source <- function(source, settings) {
  rows <- source_rows(source, function(file, start_year) {
    file_edges(file, start_year, settings$axis, settings$threshold, settings$burn_in,
               settings$min_occupied_years, settings$smoothing, settings$window)
  }, function(table, source) {
    table_edges(
      table$site, table$site_names, table$x, table$y, table$year, table$abundance,
      source$resolution, source$y_grows == "north", settings$axis, settings$threshold,
      settings$burn_in, settings$min_occupied_years, settings$smoothing, settings$window
    )
  })
  edge_table(source$label, rows, settings$axis,
             if (is.null(source$y_grows)) "south" else source$y_grows)
}

# The library's first edge is the one it gathers from the smallest coordinate: the north
# on the Y axis (once y grows southward), the west on the X axis.
edge_names <- function(axis) if (axis == "X") c("west", "east") else c("north", "south")

edge_table <- function(label, rows, axis, y_grows) {
  if (y_grows == "north") {
    rows$y <- -rows$y
  }
  shift_x_km <- rows$shift_x * rows$resolution
  shift_y_km <- rows$shift_y * rows$resolution
  edge <- rows$edge
  attr(edge, "levels") <- edge_names(axis)
  class(edge) <- "factor"
  new_data_frame(list(
    file = rep(label, length(rows$year)),
    year = rows$year,
    edge = edge,
    x = rows$x,
    y = rows$y,
    shift_x = rows$shift_x,
    shift_y = rows$shift_y,
    shift_x_km = shift_x_km,
    shift_y_km = shift_y_km
  ))
}
