#' How the whole range changes: its centre's move, and the area it occupies
#'
#' For every time step: the population-weighted centroid of the whole range,
#' how far and in which direction it lies from the centroid of the reference
#' step, and the area occupied in the step, gained since the reference step and
#' lost since then.
#'
#' @section Definitions:
#' Steps are the time steps that the data holds (see "Time steps" in
#' [range_edges()]); the reference step is the one at position `burn_in + 1`,
#' so the first step by default.
#' * **Centroid** (`x`, `y`): the population-weighted mean position of the
#'   sites that hold a value in the step, \eqn{x = \sum_i x_i n_i / \sum_i n_i}
#'   (likewise `y`), in the input's own coordinates: exactly what
#'   [population_centroids()] gives. `NaN` in a step whose values add up to 0
#'   (no population, or no site at all).
#' * **Distance and bearing** (`distance_km`, `bearing`): from the reference
#'   step's centroid to the step's. In planar coordinates the straight line,
#'   \eqn{\sqrt{\Delta x^2 + \Delta y^2}} times the kilometres per coordinate
#'   unit; in longitude and latitude the shortest path on the WGS84 ellipsoid
#'   (the geodesic). The bearing is in degrees clockwise from north, in
#'   \[0, 360): 0 north, 90 east, 180 south, 270 west; with `y_grows` telling
#'   which way north is in planar coordinates (x grows eastward), and in
#'   longitude and latitude the geodesic's initial bearing at the reference
#'   centroid. The bearing is `NA` where the distance is 0 (the reference
#'   step itself) or not a number.
#' * **Occupied area** (`occupied_km2`, km²): the summed area of the sites
#'   occupied in the step, a site being occupied when its value is above
#'   `occupied_above` (a site without a value in the step is not occupied).
#'   `occupied_sites` counts them.
#' * **Gain and loss** (`gained_km2`, `lost_km2`): the area of the sites
#'   occupied in the step but not in the reference step, and of those occupied
#'   in the reference step but not in the step. Without `both_times`, a step's
#'   `occupied_km2` is the reference step's plus `gained_km2` minus `lost_km2`
#'   (to rounding).
#' * With `both_times = TRUE`, every measure of a step counts only the sites
#'   that have a value (any value, 0 included) both in that step and in the
#'   reference step. The reference centroid that the step is compared with is
#'   then taken over those sites too, with their values in the reference step,
#'   so it may differ from step to step; the rows keep it as `ref_x`, `ref_y`.
#'
#' @section Site areas:
#' * A patch of an MP file (or of what [read_mp()] returns) covers a cell of
#'   `resolution` km on a side: `resolution`² km².
#' * A table's site takes its `area` column (km²; `columns` maps another
#'   name), which must be above 0 and the same in every row of the site;
#'   without one, `resolution`² km², a grid of cells `resolution` km wide. In
#'   longitude and latitude sites differ in area, so a table there needs its
#'   `area` column.
#' * A raster cell takes its area: on the ellipsoid in longitude and latitude
#'   (as [terra::cellSize()] gives it, the same along a row), its nominal area
#'   in planar coordinates.
#'
#' `occupied_above` compares the values as the analysis weighs them: counts,
#' or with `values = "density"` the density times the site's area.
#'
#' @inheritParams range_edges
#' @param burn_in The reference step's position in the time steps, counting
#'   from 0: the number of steps before it. A whole number.
#' @param occupied_above A site is occupied in a step when its value is above
#'   this number (0 by default: any positive value).
#' @param both_times `TRUE` to count, in every step, only the sites that have
#'   a value both in that step and in the reference step (see "Definitions").
#' @param y_grows `"north"` (the default) or `"south"`: which way the y of a
#'   table or raster grows, which sets the bearing. An MP file's y grows
#'   southward.
#' @return A data frame of class `tundrel_range`, one row per run and time
#'   step: `run` (the input's place in `data`), `file` (the file as given, or
#'   the label), `time` and, where the steps are years, `year`; `x`, `y` (the
#'   centroid), `ref_x`, `ref_y` (the reference centroid it is compared with),
#'   `distance_km`, `bearing`, `occupied_km2`, `gained_km2`, `lost_km2` and
#'   `occupied_sites`. Printing it shows the inputs and settings above its first
#'   rows; [plot()][plot.tundrel_range] draws the centroid track or the areas.
#' @inheritSection range_edges Errors
#' @inheritSection range_edges Many files
#' @export
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' change <- range_change(valley, 1990)
#' change
#' plot(change)
#' plot(change, which = "area")
#' # Only the patches that hold a population in the reference year and the year.
#' head(range_change(valley, 1990, both_times = TRUE, occupied_above = 10))
#'
#' # A table in longitude and latitude needs each site's area.
#' survey <- data.frame(x = c(10, 11, 10, 11), y = c(50, 50, 51, 51),
#'                      year = c(2000, 2000, 2010, 2010), abundance = c(5, 5, 5, 5),
#'                      area = c(7.9, 7.9, 7.8, 7.8))
#' range_change(survey, crs = "EPSG:4326")
range_change <- function(data, start_year, burn_in = 0, occupied_above = 0, both_times = FALSE,
                         resolution = NULL, y_grows = c("north", "south"), columns = NULL,
                         times = NULL, crs = NULL, values = c("count", "density"), label = NULL,
                         on_error = c("stop", "warn"), chunk_size = NULL, ...) {
  check_missing_data(missing(data), "range_change")
  UseMethod("range_change")
}

range_method <- function(data, start_year, burn_in = 0, occupied_above = 0, both_times = FALSE,
                         resolution = NULL, y_grows = c("north", "south"), columns = NULL,
                         times = NULL, crs = NULL, values = c("count", "density"), label = NULL,
                         on_error = c("stop", "warn"), chunk_size = NULL, ...) {
  check_no_more(..., fun = "range_change")
  settings <- range_settings(burn_in, occupied_above, both_times)
  inputs <- analysis_inputs(data, list(
    start_year = if (!missing(start_year)) start_year, resolution = resolution,
    y_grows = if (!missing(y_grows)) y_grows, columns = columns, times = times, crs = crs,
    values = if (!missing(values)) values, label = label
  ), "range_change")
  for (i in seq_along(inputs$sources)) {
    inputs$sources[[i]] <- with_site_areas(inputs$sources[[i]], i, length(inputs$sources))
  }
  result <- run_batch(inputs$sources, inputs$labels, range_worker(settings), empty_range,
                      check_on_error(on_error), check_chunk_size(chunk_size))
  new_result(result, "tundrel_range", c(
    list(start_year = inputs$start_year, y_grows = inputs$y_grows,
         time_kind = inputs$time_kind, lonlat = inputs$lonlat),
    settings
  ))
}

#' @rdname range_change
#' @usage NULL
#' @export
range_change.character <- range_method

#' @rdname range_change
#' @usage NULL
#' @export
range_change.tundrel_mp <- range_method

#' @rdname range_change
#' @usage NULL
#' @export
range_change.data.frame <- range_method

#' @rdname range_change
#' @usage NULL
#' @export
range_change.list <- range_method

#' @rdname range_change
#' @usage NULL
#' @export
range_change.SpatRaster <- range_method

#' @rdname range_change
#' @usage NULL
#' @export
range_change.default <- range_method

range_settings <- function(burn_in, occupied_above, both_times) {
  if (!is_single_number(occupied_above)) {
    argument_error("`occupied_above` must be a finite number (a site is occupied when its ",
                   "value is above it), not ", describe(occupied_above), ".")
  }
  list(burn_in = check_whole(burn_in, "burn_in", 0),
       occupied_above = as.double(occupied_above),
       both_times = check_flag(both_times, "both_times"))
}

# A table's site areas as the glue takes them: a row's area where it has a value (the
# library takes each site's from those rows), NULL to count sites of resolution² km².
with_site_areas <- function(source, index, count) {
  if (!is.null(source$file) || isTRUE(source$collection)) {
    return(source)
  }
  name <- if (count > 1) sprintf("`data[[%d]]`", index) else "`data`"
  if (is.null(source$area)) {
    if (isTRUE(source$lonlat)) {
      argument_error(name, " is in longitude and latitude, where sites differ in area: give ",
                     "each row's site area in an `area` column (square kilometres), or ",
                     "project the table and give its `crs` or `resolution`.")
    }
    return(source)
  }
  valued <- !is.na(source$abundance)
  bad <- which(!(source$area > 0 & is.finite(source$area)) & valued)[1]
  if (!is.na(bad)) {
    argument_error("The area of row ", bad, " of ", name, " is ", source$area[bad], ": ",
                   "every site needs an area above 0 (square kilometres).")
  }
  area <- as.double(source$area)
  area[!valued] <- NA_real_
  source$area <- area
  source
}

range_worker <- function(settings) {
  force(settings)
  function(source) {
    rows <- source_rows(source, function(file, start_year) {
      file_range(file, start_year, settings$burn_in, settings$occupied_above,
                 settings$both_times)
    }, function(table, source) {
      table_range(table$site, table$site_names, table$x, table$y, table$year,
                  table$abundance, source$area, source$resolution, isTRUE(source$lonlat),
                  identical(source$y_grows, "north"), settings$burn_in,
                  settings$occupied_above, settings$both_times, table$steps)
    })
    # Without site areas the library counts sites, each a cell `resolution` km wide.
    unit <- if (is.null(source$area)) rows$resolution^2 else 1
    bearing <- rows$bearing
    bearing[is.nan(bearing)] <- NA_real_
    timed_rows(source, rows, list(
      x = rows$x, y = rows$y, ref_x = rows$ref_x, ref_y = rows$ref_y,
      distance_km = rows$distance_km, bearing = bearing,
      occupied_km2 = rows$occupied * unit, gained_km2 = rows$gained * unit,
      lost_km2 = rows$lost * unit, occupied_sites = rows$occupied_sites
    ))
  }
}

empty_range <- new_data_frame(list(
  file = character(0), time = integer(0), year = integer(0), x = double(0), y = double(0),
  ref_x = double(0), ref_y = double(0), distance_km = double(0), bearing = double(0),
  occupied_km2 = double(0), gained_km2 = double(0), lost_km2 = double(0),
  occupied_sites = integer(0)
))

#' @rdname print.tundrel_edges
#' @export
print.tundrel_range <- function(x, n = 10, ...) {
  print_result(x, n, ...)
}

#' Plot how the whole range changes
#'
#' `which = "track"` (the default) draws each run's centroid track, x against
#' y with north up, the reference centroid as a square, and at the last step
#' with a centroid the distance (km) and bearing (degrees clockwise from north)
#' from the reference centroid. `which = "area"` draws the occupied area of
#' each run over the time steps, with the area gained since the reference step
#' above the axis and the area lost below it (as negative values).
#'
#' @param x What [range_change()] returns.
#' @param which `"track"` or `"area"`.
#' @param col Colours: one per run for the track, recycled; for the area, three
#'   (occupied, gained, lost).
#' @param xlab,ylab,main Axis labels and title.
#' @param ... Further graphical parameters for [graphics::plot.default()].
#' @return `x`, invisibly.
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' change <- range_change(valley, 1990)
#' plot(change)
#' plot(change, which = "area")
#' @export
plot.tundrel_range <- function(x, which = c("track", "area"), col = NULL, xlab = NULL,
                               ylab = NULL, main = NULL, ...) {
  if (identical(which, c("track", "area"))) {
    which <- "track"
  }
  if (!is.character(which) || length(which) != 1 || !which %in% c("track", "area")) {
    argument_error("`which` must be \"track\" or \"area\", not ", describe(which), ".")
  }
  check_result_columns(x, c("time", "x", "y", "distance_km", "bearing", "occupied_km2",
                            "gained_km2", "lost_km2"), "range_change")
  if (which == "track") {
    plot_range_track(x, if (is.null(col)) "#2166ac" else col, xlab, ylab, main, ...)
  } else {
    plot_range_area(x, if (is.null(col)) c("#1b7837", "#2166ac", "#b2182b") else col, xlab,
                    ylab, main, ...)
  }
  invisible(x)
}

plot_range_track <- function(x, col, xlab, ylab, main, ...) {
  draw_tracks(x, x$time, col, if (is.null(xlab)) "x" else xlab, ylab, main,
              function(drawn, colour) {
    reference <- drawn[is.na(x$bearing[drawn]) & x$distance_km[drawn] %in% 0][1]
    if (!is.na(reference)) {
      graphics::points(x$x[reference], x$y[reference], pch = 15, col = colour)
    }
    last <- drawn[length(drawn)]
    graphics::text(x$x[last], x$y[last], cex = 0.75, col = "grey20", pos = 4, labels = paste0(
      step_label(x, last), ": ", format(x$distance_km[last], digits = 3), " km",
      if (!is.na(x$bearing[last])) paste0(" at ", round(x$bearing[last]), "\u00b0")
    ))
  }, ...)
}

step_label <- function(x, row) {
  if ("year" %in% names(x) && !is.na(x$year[row])) format(x$year[row]) else format(x$time[row])
}

plot_range_area <- function(x, col, xlab, ylab, main, ...) {
  col <- check_colours(col, 3, "occupied, gained, lost")
  at <- if ("year" %in% names(x)) x$year else x$time
  if (is.factor(at)) {
    at <- as.integer(at)
  }
  runs <- run_ids(x)
  several <- length(unique(runs)) > 1
  graphics::plot(value_range(as.numeric(at)),
                 value_range(c(0, x$occupied_km2, x$gained_km2, -x$lost_km2)), type = "n",
                 xlab = if (!is.null(xlab)) xlab else if ("year" %in% names(x)) "Year" else "Time",
                 ylab = if (is.null(ylab)) "Area (km\u00b2): occupied, gained (+), lost (-)" else ylab,
                 main = main, ...)
  graphics::abline(h = 0, col = "grey80")
  fade <- function(colour) grDevices::adjustcolor(colour, alpha.f = if (several) 0.5 else 1)
  for (run in unique(runs)) {
    rows <- which(runs == run)
    rows <- rows[order(at[rows])]
    graphics::lines(at[rows], x$occupied_km2[rows], col = fade(col[1]), lwd = 2)
    graphics::lines(at[rows], x$gained_km2[rows], col = fade(col[2]))
    graphics::lines(at[rows], -x$lost_km2[rows], col = fade(col[3]))
  }
  graphics::legend("topleft", c("occupied", "gained", "lost"), col = col, lwd = c(2, 1, 1),
                   bty = "n", cex = 0.8)
}
