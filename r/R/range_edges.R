#' Range-edge shifts of MP files, tables and rasters
#'
#' For every time step, the patches are ordered along the chosen axis and
#' gathered from each end until the share `threshold` of that step's total
#' population is reached; the patch at which the share is reached counts only
#' with the part still missing. The centre of each edge is its
#' population-weighted centroid, and its shift in a step is the centre in the
#' reference step (the first step after the burn-in) minus the centre in that
#' step. For an MP file these are the numbers of the program's report, row for
#' row.
#'
#' `data` is one of (every analysis of the package takes the same):
#' * the paths of MP files (a character vector), each one run;
#' * what [read_mp()] returns: the same results as its file;
#' * a data frame in long form, one row per site and time step (see "Tables");
#' * a list of such data frames, which works as a vector of files does;
#' * a `terra::SpatRaster` with one layer per time step (see "Rasters").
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
#' A data frame has the columns `x`, `y` (the site's coordinates), a time
#' (`year` or `time`), `abundance`, and optionally `site` and `area`; `columns`
#' maps other names onto these (`columns = c(site = "cell", time = "date")`).
#' Every distinct site is a patch; without a `site` column every distinct
#' (x, y) pair is one, so survey positions that change every year are sites of
#' their own. A row sets the site's abundance in its time step. A site without
#' a row for a step, or with `NA` there, holds no population in that step, as a
#' patch of a file that lacks the year. Negative abundances are kept, as the
#' program keeps a model's negative populations; an infinite abundance is an
#' error, and so are a step's abundances (or their products with x or y) that
#' add up beyond the largest number.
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
#' A site given at two places, a site and time given twice, or an x or y that
#' is `NA`, `NaN` or infinite gives an error of class `tundrel_error` that names
#' the first such row.
#'
#' @section Time steps:
#' The series runs over the time steps that the data holds, in time order, and
#' nothing is filled in: a survey of 2003, 2005, 2010 and 2017 has four steps.
#' Every time that a row gives is a step, one whose rows are all `NA`
#' included. Times may be:
#' * whole years, with gaps, of any sign and size (years before present turned
#'   into years: `-21000`);
#' * other numbers: decimal years (`2020.25`), or any numbers on a scale of
#'   years;
#' * dates (`Date`) or date-times (`POSIXct`): weekly, monthly or seasonal
#'   surveys;
#' * labels (a character or factor column: `"LGM"`, `"mid-Holocene"`,
#'   `"present"`), whose times `times` gives by name:
#'   `times = c(LGM = -21000, "mid-Holocene" = -6000, present = 0)`.
#'
#' The result has a column `time` of the input's kind (the labels as a factor
#' in time order) and, where the steps are years (whole years, other numbers,
#' labels with their times), a column `year` with them. `burn_in` and the
#' smoothing `window` count time steps, not years; [edge_shift_rate()] gives
#' rates per year from the real times.
#'
#' @section Any axis:
#' * `"Y"`: the edges are `north` and `south`; `"X"`: `west` and `east`.
#' * The name of a numeric column of a table (`axis = "depth"`, elevation,
#'   distance along a coast): the sites are ordered by that column instead of
#'   y, and the edges are `upper` (its larger values) and `lower`. The column
#'   takes the place of y: `y` and `shift_y` are the edge's mean value of the
#'   column and its shift (positive upward), in the column's units, so
#'   `shift_y_km` and `shift_north_km` are `NA`; `x` stays x. Sites without ids
#'   are still told apart by their place (x, y), and named by their first row.
#' * A bearing (`axis = 45`, north-east): the plane is turned about the
#'   population-weighted centroid of the whole range in the reference step so
#'   that the axis runs along the bearing, and the edges are `ahead` and
#'   `behind`. `x` and `y` are the edges' centres in the input's coordinates;
#'   `shift_y` and `shift_y_km` are the shifts along the bearing (positive
#'   ahead), `shift_x` and `shift_x_km` across it (positive to the left), and
#'   `shift_north_km` and `shift_east_km` the same shift turned back to north
#'   and east. A bearing needs planar coordinates: a table or raster in
#'   longitude and latitude is refused (project it first), and so is an MP
#'   file (its populations as a table take a bearing). A raster taken along a
#'   bearing is read whole, as its table.
#'
#' @section Longitude and latitude:
#' A table says what its coordinates are with `crs`: `"EPSG:4326"` or
#' `"lonlat"` for longitude (x) and latitude (y) in degrees, or any
#' coordinate reference system that terra or sf reads (an EPSG code, a PROJ or
#' WKT string, an sf `crs`), whose linear unit then gives the kilometres per
#' unit. A raster tells it itself ([terra::is.lonlat()]). In longitude and
#' latitude:
#' * the northern edge is the one at the larger latitude, in either
#'   hemisphere (in the southern hemisphere, the one nearer the equator);
#' * `shift_y` and `shift_x` are in degrees, and the kilometres are lengths on
#'   the WGS84 ellipsoid: `shift_y_km` is the length of the meridian arc from
#'   the edge's latitude in the reference step to that latitude plus
#'   `shift_y`; `shift_x_km` is `shift_x` degrees along the parallel at the
#'   edge's latitude in the reference step;
#' * longitudes are taken as they are: a range across the 180th meridian needs
#'   longitudes from 0 to 360.
#'
#' A table without `crs` or `resolution` whose coordinates all lie within
#' -180 to 180 and -90 to 90, and a raster without a coordinate reference
#' system (and no `resolution`), give a warning of class
#' `tundrel_coordinates_warning` that says how to declare them; their
#' coordinates are taken as kilometres.
#'
#' @section Values per area:
#' `values = "count"` (the default) sums the values of the sites as they are.
#' With `values = "density"` each value is a density per unit area and is
#' weighted by the area of its site: a raster's cell area
#' ([terra::cellSize()] in longitude and latitude, where cells shrink toward
#' the poles; the nominal cell area in planar coordinates, the same for every
#' cell), or a table's `area` column (required in longitude and latitude; in
#' planar coordinates a table without one counts every site with the same
#' area).
#'
#' @section Rasters:
#' Every cell of a `terra::SpatRaster` with a value other than `NA` is a site
#' at its cell's centre, with that value in the time step of the layer; the
#' numbers are those of that table without ids. Each layer is a time step, an
#' all-`NA` layer included (a step without population). The layers' times come
#' from `terra::time()`, of any kind (years, dates, date-times); otherwise, or
#' to replace them, give `times`, one per layer. With a projected coordinate
#' reference system the resolution comes from its linear unit (metres give
#' 0.001 km per unit); a raster in longitude and latitude is analysed in
#' degrees (see "Longitude and latitude"); one without a coordinate reference
#' system has `resolution` km per unit.
#'
#' `range_edges()` reads a raster one layer at a time, twice (once to find the
#' cells that have a value and, with `min_occupied_years`, those that pass
#' cleaning; once for the edges), so its memory is bounded by about one layer,
#' not by the whole stack: a GeoTIFF or NetCDF on disk larger than memory
#' stays on disk.
#'
#' @param data MP files, what [read_mp()] returns, a data frame, a list of data
#'   frames or a raster: see above.
#' @param ... Nothing: an argument that no parameter takes (a misspelt name) is
#'   refused with an error that names it.
#' @param start_year For MP files, and required with them: the year of the
#'   first population value of every patch, a whole number.
#' @param axis The axis along which the edges are taken: `"Y"` or `"X"`, the
#'   name of a numeric column of a table, or a bearing in degrees clockwise
#'   from north; see "Any axis".
#' @param threshold The share of a year's total population in each edge, above
#'   0 and at most 1; `0.1` is a tenth.
#' @param burn_in Number of leading time steps left out: the reference step
#'   is the step at this position (0 for the first step).
#' @param min_occupied_years When above 0, patches are dropped first unless
#'   their population is other than 0 in at least this many consecutive years.
#' @param smoothing How the shift series are smoothed before they are reported:
#'   `"none"`, `"sma"` (simple moving average), `"exp"` (exponential smoothing
#'   with the factor 2 / (window + 1)) or `"smm"` (simple moving median). The
#'   moving average and median have no row for the first (window - 1) / 2 and
#'   the last window / 2 years of the shift series (both rounded down).
#' @param window The smoothing window in time steps, at least 1; required with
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
#' @param resolution Kilometres per coordinate unit of a table without `crs`,
#'   or of a raster without a coordinate reference system: `NULL` (the
#'   default) for 1. An MP file gives its own, and a raster's projection or a
#'   table's `crs` gives it.
#' @param y_grows `"north"` (the default) or `"south"`: which way the y of a
#'   table or raster grows; see "Which way is north".
#' @param columns Names of a data frame's columns where they differ from
#'   `site`, `x`, `y`, `year` (or `time`), `abundance` and `area`: a named
#'   character vector from those roles to column names, such as
#'   `c(time = "date", abundance = "n")`.
#' @param label What the `file` column shows: one string per input. `NULL`
#'   (the default) shows the paths of files, the file that [read_mp()] read,
#'   `"data"` for a data frame or raster, and for a list of data frames its
#'   names, or `"data 1"`, `"data 2"` and so on.
#' @param times For a raster: the time of each layer (years, other numbers,
#'   `Date` or `POSIXct` values), when `terra::time()` does not give them. For
#'   a table whose time column holds labels: the time of each label, by name
#'   (see "Time steps").
#' @param crs For a table: what its coordinates are (see "Longitude and
#'   latitude"); `NULL` (the default) for planar coordinates of `resolution`
#'   kilometres per unit.
#' @param values `"count"` (the default) or `"density"`: what a value of a
#'   table or raster is (see "Values per area").
#' @return A data frame of class `tundrel_edges` with, per input, one row per
#'   reported time step and edge, in time order, north (or west) first within
#'   a step. Printing it shows the inputs, years and settings above its first
#'   rows; [plot()][plot.tundrel_edges] draws it. Its attribute `settings`
#'   holds the settings. Columns:
#'   * `run`: the input's place in `data` (1 for the first), which tells runs
#'     apart;
#'   * `file`: the file as given, or the label (see `label`);
#'   * `time`: the step's time, of the input's kind; `year`, where the steps
#'     are years (see "Time steps");
#'   * `edge`: a factor with the levels `north` and `south`, or `west` and
#'     `east` with `axis = "X"`;
#'   * `x`, `y`: the edge's centre in that year (in the coordinates of the
#'     input; never smoothed);
#'   * `shift_x`, `shift_y`: its shift since the reference year (coordinate
#'     units; smoothed when asked);
#'   * `shift_x_km`, `shift_y_km`: the shifts in kilometres: times the
#'     resolution, or on the ellipsoid in longitude and latitude;
#'   * `shift_east_km`, `shift_north_km`: the same shifts with the sign of
#'     their name: eastward > 0, northward > 0 (see "Which way is north").
#'
#'   A step in which an edge holds no population has `NaN` for that edge. The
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
#' column of the wrong type, times that are `NA` or repeat a layer's, `times`
#' that do not match the layers or the labels, a `crs` that cannot be read,
#' and densities without areas are refused in R, before any computation, with
#' errors of class `tundrel_argument_error` that name the argument or column
#' and the value. Every error of the package is of class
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
                        columns = NULL, times = NULL, crs = NULL,
                        values = c("count", "density"), label = NULL,
                        on_error = c("stop", "warn"), chunk_size = NULL, ...) {
  check_missing_data(missing(data), "range_edges")
  UseMethod("range_edges")
}

# Every kind of `data` takes the same arguments; analysis_inputs() refuses those that do
# not apply to the kind at hand.
edges_method <- function(data, start_year, axis = "Y", threshold = 0.1, burn_in = 0,
                         min_occupied_years = 0, smoothing = c("none", "sma", "exp", "smm"),
                         window = NULL, resolution = NULL, y_grows = c("north", "south"),
                         columns = NULL, times = NULL, crs = NULL,
                         values = c("count", "density"), label = NULL,
                         on_error = c("stop", "warn"), chunk_size = NULL, ...) {
  check_no_more(..., fun = "range_edges")
  settings <- edge_settings(axis, threshold, burn_in, min_occupied_years, smoothing, window)
  check_axis_input(settings, input_kind(data))
  inputs <- analysis_inputs(data, list(
    start_year = if (!missing(start_year)) start_year, resolution = resolution,
    y_grows = if (!missing(y_grows)) y_grows, columns = columns, times = times, crs = crs,
    values = if (!missing(values)) values, label = label, axis_column = settings$axis_column
  ), "range_edges")
  on_error <- check_on_error(on_error)
  chunk_size <- check_chunk_size(chunk_size)
  empty_source <- list(label = character(0), time = list(kind = "years"), lonlat = FALSE,
                       y_grows = "south")
  edges <- run_batch(inputs$sources, inputs$labels, edge_worker(settings),
                     empty = edge_table(empty_source, empty_edge_rows, settings),
                     on_error, chunk_size)
  # Added once to the bound rows: each file's part binds faster without them.
  edges <- geographic_shifts(edges, settings)
  new_result(edges, "tundrel_edges", c(
    list(start_year = inputs$start_year, y_grows = inputs$y_grows,
         time_kind = inputs$time_kind, lonlat = inputs$lonlat,
         values = check_values(if (!missing(values)) values)),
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
  shift_x = double(0), shift_y = double(0), resolution = 1, ref_x = double(2),
  ref_y = double(2)
)

# The library takes y growing southward; for a table whose y grows northward it loads the
# patches at -y, and the edge centres come back here in the table's own y. The shifts need
# nothing: -(a) minus -(b) is b minus a, exactly, which is a move north when positive.
edges_of_source <- function(source, settings) {
  source <- axis_source(source, settings)
  if (!is.null(source$raster)) {
    rows <- raster_edge_rows(source$raster, source$steps, settings, source$resolution,
                             source$y_grows, source$row_weights)
    return(edge_table(source, rows, settings))
  }
  rows <- source_rows(source, function(file, start_year) {
    file_edges(file, start_year, settings$axis, settings$threshold, settings$burn_in,
               settings$min_occupied_years, settings$smoothing, settings$window)
  }, function(table, source) {
    table_edges(
      table$site, table$site_names, table$x, table$y, table$year, table$abundance,
      source$resolution, source$y_grows == "north", settings$axis, settings$threshold,
      settings$burn_in, settings$min_occupied_years, settings$smoothing, settings$window,
      table$steps, isTRUE(source$collection)
    )
  })
  edge_table(source, rows, settings)
}

# The library's first edge is the one it gathers from the smallest coordinate: the north
# on the Y axis (once y grows southward), the west on the X axis.
edge_names <- function(axis) if (axis == "X") c("west", "east") else c("north", "south")

edge_table <- function(source, rows, settings) {
  if (identical(source$y_grows, "north")) {
    rows$y <- -rows$y
    rows$ref_y <- -rows$ref_y
  }
  km <- shift_km(rows, source$lonlat)
  if (isTRUE(source$axis_units)) {
    km$y <- rep(NA_real_, length(rows$year)) # the axis's own units, not kilometres
  }
  if (!is.null(source$turn)) {
    rows <- turn_back(rows, source$turn)
  }
  edge <- rows$edge
  attr(edge, "levels") <- axis_edge_names(settings)
  class(edge) <- "factor"
  timed_rows(source, rows, list(
    edge = edge,
    x = rows$x,
    y = rows$y,
    shift_x = rows$shift_x,
    shift_y = rows$shift_y,
    shift_x_km = km$x,
    shift_y_km = km$y
  ))
}
