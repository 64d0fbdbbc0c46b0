#' Population centroids per time step
#'
#' The centre of the whole population in every time step that the data holds
#' (see "Time steps" in [range_edges()]).
#'
#' @inheritParams range_edges
#' @param weighted `TRUE` for the population-weighted centroid of the patches
#'   that hold the year; `FALSE` for the plain mean position of the patches
#'   whose population is above 0.
#' @param y_grows `"north"` (the default) or `"south"`: which way the y of a
#'   table or raster grows. The centroids are in the input's own coordinates
#'   either way; [plot()][plot.tundrel_centroids] draws the track with north up.
#' @return A data frame of class `tundrel_centroids`: `run` (the input's place
#'   in `data`), `file` (the file as given, or the label), `time` (of the
#'   input's kind) and `year` (where the steps are years), `x`, `y` (in the
#'   coordinates of the input); the rows of several inputs in the order of
#'   `data`. A step without population has `NaN` coordinates. With
#'   `values = "density"` the weights are the densities times their site's area
#'   (see "Values per area" in [range_edges()]). Printing it shows
#'   the inputs and years above its first rows; [plot()][plot.tundrel_centroids]
#'   draws each run's track, x against y, with the years marked.
#' @inheritSection range_edges Errors
#' @inheritSection range_edges Many files
#' @export
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' track <- population_centroids(valley, 1990)
#' track
#' plot(track)
#' mp <- read_mp(valley, 1990)
#' head(population_centroids(mp, weighted = FALSE))
#' # The same populations as a table in long form.
#' table <- merge(mp$populations, mp$patches)
#' head(population_centroids(table, columns = c(site = "name", abundance = "population"),
#'                           y_grows = "south"))
population_centroids <- function(data, start_year, weighted = TRUE, resolution = NULL,
                                 y_grows = c("north", "south"), columns = NULL, times = NULL,
                                 crs = NULL, values = c("count", "density"), label = NULL,
                                 on_error = c("stop", "warn"), chunk_size = NULL, ...) {
  check_missing_data(missing(data), "population_centroids")
  UseMethod("population_centroids")
}

centroids_method <- function(data, start_year, weighted = TRUE, resolution = NULL,
                             y_grows = c("north", "south"), columns = NULL, times = NULL,
                             crs = NULL, values = c("count", "density"), label = NULL,
                             on_error = c("stop", "warn"), chunk_size = NULL, ...) {
  check_no_more(..., fun = "population_centroids")
  weighted <- check_flag(weighted, "weighted")
  inputs <- analysis_inputs(data, list(
    start_year = if (!missing(start_year)) start_year, resolution = resolution,
    y_grows = if (!missing(y_grows)) y_grows, columns = columns, times = times, crs = crs,
    values = if (!missing(values)) values, label = label
  ), "population_centroids")
  result <- run_batch(inputs$sources, inputs$labels, centroid_worker(weighted),
                      empty_centroids, check_on_error(on_error), check_chunk_size(chunk_size))
  new_result(result, "tundrel_centroids", list(
    start_year = inputs$start_year, y_grows = inputs$y_grows,
    weighted = weighted, time_kind = inputs$time_kind, lonlat = inputs$lonlat
  ))
}

#' @rdname population_centroids
#' @usage NULL
#' @export
population_centroids.character <- centroids_method

#' @rdname population_centroids
#' @usage NULL
#' @export
population_centroids.tundrel_mp <- centroids_method

#' @rdname population_centroids
#' @usage NULL
#' @export
population_centroids.data.frame <- centroids_method

#' @rdname population_centroids
#' @usage NULL
#' @export
population_centroids.list <- centroids_method

#' @rdname population_centroids
#' @usage NULL
#' @export
population_centroids.SpatRaster <- centroids_method

#' @rdname population_centroids
#' @usage NULL
#' @export
population_centroids.default <- centroids_method

centroid_worker <- function(weighted) {
  force(weighted)
  function(source) {
    rows <- source_rows(source, function(file, start_year) {
      file_centroids(file, start_year, weighted)
    }, function(table, source) {
      table_centroids(table$site, table$site_names, table$x, table$y, table$year,
                      table$abundance, source$resolution, weighted, table$steps)
    })
    timed_rows(source, rows, rows[c("x", "y")])
  }
}

# A result's rows for one source: `file`, the time columns of its steps, then `columns`.
timed_rows <- function(source, rows, columns) {
  times <- step_times(rows$year, source$time)
  new_data_frame(c(
    list(file = rep(source$label, length(rows$year)), time = times$time),
    if (!is.null(times$year)) list(year = times$year),
    columns
  ))
}

empty_centroids <- new_data_frame(list(
  file = character(0), time = integer(0), year = integer(0), x = double(0), y = double(0)
))

#' Minimum convex polygon areas per time step
#'
#' The area of the convex hull of the patches whose population is above 0, in
#' every time step that the data holds: a measure of how far the population is
#' spread. The polygon needs planar coordinates: data in longitude and
#' latitude is refused (project it first). A year with fewer than three such patches
#' in general position has an area of 0.
#'
#' A patch with an infinite or `NaN` coordinate cannot be placed on the plane:
#' a year in which such a patch is occupied has an area of `NaN` (not 0, and no
#' warning), whatever the other patches; in years in which it is not occupied
#' it does not count. Only an MP file read by path can hold one (the reader
#' takes a number too large for a double, such as `1e999`, as infinite); a
#' collection that `read_mp()` returned and a table refuse such coordinates with an error.
#'
#' @inheritParams range_edges
#' @return A data frame of class `tundrel_areas`: `run` (the input's place in
#'   `data`), `file` (the file as given, or the label), `time` and `year` (as
#'   [range_edges()] gives them), `area` (square
#'   coordinate units) and `area_km2` (the area times the square of the
#'   resolution). Printing it shows the inputs and years above its first rows;
#'   [plot()][plot.tundrel_areas] draws the areas over the years.
#' @inheritSection range_edges Errors
#' @inheritSection range_edges Many files
#' @export
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' areas <- mcp_areas(valley, 1990)
#' areas
#' plot(areas)
mcp_areas <- function(data, start_year, resolution = NULL, columns = NULL, times = NULL,
                      crs = NULL, label = NULL, on_error = c("stop", "warn"), chunk_size = NULL,
                      ...) {
  check_missing_data(missing(data), "mcp_areas")
  UseMethod("mcp_areas")
}

areas_method <- function(data, start_year, resolution = NULL, columns = NULL, times = NULL,
                         crs = NULL, label = NULL, on_error = c("stop", "warn"),
                         chunk_size = NULL, ...) {
  check_no_more(..., fun = "mcp_areas")
  inputs <- analysis_inputs(data, list(
    start_year = if (!missing(start_year)) start_year, resolution = resolution,
    columns = columns, times = times, crs = crs, label = label
  ), "mcp_areas")
  if (isTRUE(inputs$lonlat)) {
    argument_error("mcp_areas() needs planar coordinates: the polygon of longitudes and ",
                   "latitudes has no area in square kilometres. Project the data first (for ",
                   "example with terra::project() or sf::st_transform() to an equal-area ",
                   "projection such as \"EPSG:3035\" or \"EPSG:6933\").")
  }
  result <- run_batch(inputs$sources, inputs$labels, mcp_area_worker, empty_mcp_areas,
                      check_on_error(on_error), check_chunk_size(chunk_size))
  new_result(result, "tundrel_areas", list(
    start_year = inputs$start_year, time_kind = inputs$time_kind
  ))
}

#' @rdname mcp_areas
#' @usage NULL
#' @export
mcp_areas.character <- areas_method

#' @rdname mcp_areas
#' @usage NULL
#' @export
mcp_areas.tundrel_mp <- areas_method

#' @rdname mcp_areas
#' @usage NULL
#' @export
mcp_areas.data.frame <- areas_method

#' @rdname mcp_areas
#' @usage NULL
#' @export
mcp_areas.list <- areas_method

#' @rdname mcp_areas
#' @usage NULL
#' @export
mcp_areas.SpatRaster <- areas_method

#' @rdname mcp_areas
#' @usage NULL
#' @export
mcp_areas.default <- areas_method

mcp_area_worker <- function(source) {
  rows <- source_rows(source, file_mcp_areas, function(table, source) {
    table_mcp_areas(table$site, table$site_names, table$x, table$y, table$year,
                    table$abundance, source$resolution, table$steps)
  })
  timed_rows(source, rows, list(area = rows$area, area_km2 = rows$area * rows$resolution^2))
}

empty_mcp_areas <- new_data_frame(list(
  file = character(0), time = integer(0), year = integer(0), area = double(0),
  area_km2 = double(0)
))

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
  if (missing(args)) {
    argument_error("`args` is required: the program's arguments, as in ",
                   "tundrel_run(c(file, \"1990\", \"Y\", \"0.1\", \",\")).")
  }
  if (!is.character(args) || anyNA(args)) {
    argument_error("`args` must be a character vector without NA, not ", describe(args), ".")
  }
  from_library(run_program(args))
}
