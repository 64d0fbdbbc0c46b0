#' Edge positions at quantiles
#'
#' For every time step, the position along the axis at which the cumulative
#' share of that step's total, counted from the southern end (or the western
#' end with `axis = "X"`), reaches `p`: with the default `p`, the southern
#' edge at 2.5 % and the northern edge at 97.5 % of the population. The result
#' gives each position and its shift since the reference step, in the axis's
#' units and in kilometres.
#'
#' @section Definition:
#' In each time step, the sites holding the step with a value other than 0 are
#' ordered by their coordinate on the axis, from the southern end (the smallest
#' latitude, or the smallest y of a table whose y grows north, the largest y of
#' an MP file) or from the western end (the smallest x). Sites that tie on the
#' axis count together as one position `a_j`, with the sum of their values.
#' `C_j` is the sum of the values of positions 1 to `j` divided by the step's
#' total. The position at `p` is:
#' * `a_1` for `p = 0`, and the last position for `p = 1`;
#' * `a_1` when `p <= C_1`;
#' * otherwise, for the first `j` with `C_j >= p`, `a_j` where `C_j` equals `p`,
#'   and else `a_(j-1) + (p - C_(j-1)) / (C_j - C_(j-1)) * (a_j - a_(j-1))`:
#'   linear between the positions of neighbouring sites.
#'
#' Negative values count in the sums as they are, so the share may fall along
#' the order and rise above 1; the first position at which it reaches `p`
#' still decides. A step whose total is not above 0 (no population, values that
#' cancel, a negative sum) has `NaN` at every `p`, and so have its shifts.
#'
#' This differs from the definitions of other tools in two ways:
#' * positions are interpolated between the positions of sites (a raster's cell
#'   centres), not between cell edges, so no quantile lies beyond the outermost
#'   occupied centres;
#' * values are summed as they are: there is no weighting by area unless
#'   `values = "density"` says that the values are densities (see "Values per
#'   area" in [range_edges()]), which weights each by its cell's area.
#'
#' Unlike the edges of [range_edges()], which are the weighted centres of the
#' share of the population nearest each end, a quantile is one position: where
#' that share ends.
#'
#' @section Shifts:
#' `shift` is the move since the reference step (the step at position
#' `burn_in`, 0 for the first), positive northward (or eastward): the position
#' minus the reference position where y grows north (tables and rasters by
#' default, always in longitude and latitude), and the reverse for an MP file
#' or a table with `y_grows = "south"`. `shift_km` is `shift` times the
#' resolution in planar coordinates. In longitude and latitude it is a length
#' on the WGS84 ellipsoid: along the meridian from the reference latitude to
#' that latitude plus `shift` on the Y axis; on the X axis, `shift` degrees
#' along the parallel at the latitude of the population's weighted centroid
#' in the reference step.
#'
#' @inheritParams range_edges
#' @param p The shares at which positions are taken: numbers from 0 to 1, each
#'   once.
#' @param axis `"Y"` (positions counted from the south), `"X"` (from the
#'   west), the name of a numeric column of a table (counted from its smallest
#'   value; positions and shifts in the column's units, `shift_km` `NA`), or a
#'   bearing in degrees from north (counted from behind: positions are
#'   distances along the bearing from the range's weighted centroid in the
#'   reference step, in coordinate units); see "Any axis" in [range_edges()].
#' @param burn_in Number of leading time steps left out: the reference step is
#'   the step at this position (0 for the first).
#' @return A data frame of class `tundrel_quantiles` with, per input, one row
#'   per time step from the reference step on and per `p`, in time order and
#'   in the order of `p` within a step: `run` (the input's place in `data`),
#'   `file` (the file as given, or the label), `time` (and `year` where the
#'   steps are years; see "Time steps" in [range_edges()]), `p`, `position` (in
#'   the input's coordinates), `shift` and `shift_km` (see "Shifts"). Printing
#'   it shows the inputs, years and settings above its first rows;
#'   [plot()][plot.tundrel_quantiles] draws the positions or shifts over time.
#' @inheritSection range_edges Errors
#' @inheritSection range_edges Many files
#' @seealso [range_edges()] for the weighted centres of the edges.
#' @export
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' quantiles <- edge_quantiles(valley, start_year = 1990)
#' quantiles
#' plot(quantiles)
#' plot(quantiles, value = "shift_km")
#'
#' # A hand-sized table: 1, 3 and 4 individuals at y = 0, 10 and 20 km. The
#' # shares reached from the south are 1/8, 4/8 and 8/8, so the median lies at
#' # y = 10 and the share 0.75 halfway between 10 and 20.
#' counts <- data.frame(x = 0, y = c(0, 10, 20), year = 2000, abundance = c(1, 3, 4))
#' edge_quantiles(counts, p = c(0, 0.5, 0.75, 1), resolution = 1)
edge_quantiles <- function(data, start_year, p = c(0.025, 0.975), axis = "Y", burn_in = 0,
                           resolution = NULL, y_grows = c("north", "south"), columns = NULL,
                           times = NULL, crs = NULL, values = c("count", "density"),
                           label = NULL, on_error = c("stop", "warn"), chunk_size = NULL, ...) {
  check_missing_data(missing(data), "edge_quantiles")
  UseMethod("edge_quantiles")
}

quantiles_method <- function(data, start_year, p = c(0.025, 0.975), axis = "Y", burn_in = 0,
                             resolution = NULL, y_grows = c("north", "south"), columns = NULL,
                             times = NULL, crs = NULL, values = c("count", "density"),
                             label = NULL, on_error = c("stop", "warn"), chunk_size = NULL,
                             ...) {
  check_no_more(..., fun = "edge_quantiles")
  settings <- quantile_settings(p, axis, burn_in)
  check_axis_input(settings, input_kind(data))
  inputs <- analysis_inputs(data, list(
    start_year = if (!missing(start_year)) start_year, resolution = resolution,
    y_grows = if (!missing(y_grows)) y_grows, columns = columns, times = times, crs = crs,
    values = if (!missing(values)) values, label = label, axis_column = settings$axis_column
  ), "edge_quantiles")
  result <- run_batch(inputs$sources, inputs$labels, quantile_worker(settings),
                      empty_quantiles, check_on_error(on_error), check_chunk_size(chunk_size))
  new_result(result, "tundrel_quantiles", c(
    list(start_year = inputs$start_year, y_grows = inputs$y_grows,
         time_kind = inputs$time_kind, lonlat = inputs$lonlat,
         values = check_values(if (!missing(values)) values)),
    settings
  ))
}

#' @rdname edge_quantiles
#' @usage NULL
#' @export
edge_quantiles.character <- quantiles_method

#' @rdname edge_quantiles
#' @usage NULL
#' @export
edge_quantiles.tundrel_mp <- quantiles_method

#' @rdname edge_quantiles
#' @usage NULL
#' @export
edge_quantiles.data.frame <- quantiles_method

#' @rdname edge_quantiles
#' @usage NULL
#' @export
edge_quantiles.list <- quantiles_method

#' @rdname edge_quantiles
#' @usage NULL
#' @export
edge_quantiles.SpatRaster <- quantiles_method

#' @rdname edge_quantiles
#' @usage NULL
#' @export
edge_quantiles.default <- quantiles_method

quantile_settings <- function(p, axis, burn_in) {
  if (!is.numeric(p) || length(p) == 0 || anyNA(p) || !all(p >= 0 & p <= 1)) {
    argument_error("`p` must be shares from 0 to 1 (such as c(0.025, 0.975)), not ",
                   describe(p), ".")
  }
  if (anyDuplicated(p)) {
    argument_error("`p` gives ", p[anyDuplicated(p)], " twice: give each share once.")
  }
  axis <- read_axis(axis)
  list(axis = axis$axis, axis_kind = axis$kind, axis_column = axis$column,
       bearing = axis$bearing, burn_in = check_whole(burn_in, "burn_in", 0), p = as.double(p))
}

quantile_worker <- function(settings) {
  force(settings)
  function(source) quantiles_of_source(source, settings)
}

# The library takes y growing southward (a table whose y grows north is loaded at -y), so
# its largest y is the southern end; on the X axis the western end is the smallest x.
quantiles_of_source <- function(source, settings) {
  source <- axis_source(source, settings)
  axis <- settings$axis
  p <- settings$p
  from_smallest <- axis == "X"
  # The y of an MP file grows south.
  y_north <- identical(source$y_grows, "north")
  rows <- source_rows(source, function(file, start_year) {
    file_quantiles(file, start_year, axis, from_smallest, p, settings$burn_in)
  }, function(table, source) {
    table_quantiles(table$site, table$site_names, table$x, table$y, table$year,
                    table$abundance, source$resolution, y_north, table$steps, axis,
                    from_smallest, p, settings$burn_in)
  })
  position <- rows$position
  if (axis == "Y" && y_north) {
    position <- -position
  }
  count <- length(p)
  # The library refuses a burn-in that leaves no step.
  kept <- seq.int(settings$burn_in + 1, length(rows$year))
  steps <- rows$year[kept]
  position <- position[seq.int(settings$burn_in * count + 1, length(position))]
  reference <- rep(position[seq_len(count)], times = length(steps))
  # Northward (eastward) > 0: only a y that grows south turns the difference round.
  shift <- if (axis == "Y" && !y_north) {
    reference - position
  } else {
    position - reference
  }
  timed_rows(source, list(year = rep(steps, each = count)), list(
    p = rep(p, times = length(steps)),
    position = position,
    shift = shift,
    shift_km = quantile_shift_km(source, rows$resolution, steps[1], axis, shift, reference)
  ))
}

# In longitude and latitude, along the meridian from the reference position, or along the
# parallel of the population's weighted centroid in the reference step.
quantile_shift_km <- function(source, resolution, reference_step, axis, shift, reference) {
  if (isTRUE(source$axis_units)) {
    return(rep(NA_real_, length(shift))) # the column's own units, not kilometres
  }
  lonlat <- isTRUE(source$lonlat)
  latitude <- if (axis == "Y") {
    reference
  } else if (lonlat) {
    step_centroid(source, reference_step)[2]
  }
  axis_km(shift, axis, latitude, lonlat, resolution)
}

empty_quantiles <- new_data_frame(list(
  file = character(0), time = integer(0), year = integer(0), p = double(0),
  position = double(0), shift = double(0), shift_km = double(0)
))

#' @rdname print.tundrel_edges
#' @export
print.tundrel_quantiles <- function(x, n = 10, ...) {
  print_result(x, n, ...)
}

#' Plot edge positions at quantiles
#'
#' Draws the positions (or their shifts) of [edge_quantiles()] against time:
#' one line per `p` and run, a colour per `p`. North is up: for an MP file
#' (whose y grows southward) and for a table or raster with `y_grows =
#' "south"` the axis of positions runs downward. Base graphics only.
#'
#' The same plot with ggplot2:
#' ```
#' library(ggplot2)
#' ggplot(quantiles, aes(year, position, colour = factor(p), group = interaction(run, p))) +
#'   geom_line() +
#'   labs(x = "Year", y = "Position", colour = "p")
#' ```
#'
#' @param x What [edge_quantiles()] returns.
#' @param value The column to draw: `"position"` (the default), `"shift"` or
#'   `"shift_km"`.
#' @param col The colour of each `p`, recycled; `NULL` for a palette.
#' @param xlab,ylab,main Axis labels and title; the default y label names the
#'   value and, for shifts, which way is positive.
#' @param legend Where the legend goes: `"auto"` (the corner with the fewest
#'   points), one of [graphics::legend()]'s keywords such as `"topright"`, or
#'   `NULL` for none.
#' @param ... Further graphical parameters for [graphics::plot.default()].
#' @return `x`, invisibly.
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' plot(edge_quantiles(valley, p = c(0.025, 0.5, 0.975), start_year = 1990))
#' @export
plot.tundrel_quantiles <- function(x, value = c("position", "shift", "shift_km"), col = NULL,
                                   xlab = NULL, ylab = NULL, main = NULL, legend = "auto", ...) {
  check_result_columns(x, c("p", "position", "shift", "shift_km"), "edge_quantiles")
  if (identical(value, c("position", "shift", "shift_km"))) {
    value <- "position"
  }
  if (!is.character(value) || length(value) != 1 ||
        !value %in% c("position", "shift", "shift_km")) {
    argument_error("`value` must be \"position\", \"shift\" or \"shift_km\", not ",
                   describe(value), ".")
  }
  legend <- check_legend(legend)
  shares <- sort(unique(x$p))
  if (is.null(col)) {
    col <- grDevices::hcl.colors(max(length(shares), 2), "Dark 3")[seq_along(shares)]
  }
  col <- rep_len(check_colours(col, NULL, "one per p, recycled"), length(shares))
  when <- if ("year" %in% names(x)) x$year else x$time
  across <- if (is.factor(when)) as.integer(when) else as.numeric(when)
  values <- x[[value]]
  settings <- attr(x, "settings")
  # North is up: positions on a y that grows south run downward.
  flipped <- value == "position" && identical(settings$axis, "Y") &&
    identical(settings$y_grows, "south")
  ylim <- value_range(values)
  graphics::plot(
    value_range(across), ylim, ylim = if (flipped) rev(ylim) else ylim, type = "n",
    xaxt = if (is.factor(when)) "n" else "s",
    xlab = if (is.null(xlab)) (if ("year" %in% names(x)) "Year" else "Time") else xlab,
    ylab = if (is.null(ylab)) quantile_value_label(value, settings, flipped) else ylab,
    main = main, ...
  )
  if (is.factor(when)) {
    graphics::axis(1, at = seq_along(levels(when)), labels = levels(when))
  }
  if (value != "position") {
    graphics::abline(h = 0, col = "grey80")
  }
  runs <- run_ids(x)
  several <- length(unique(runs)) > 1
  for (run in unique(runs)) {
    for (k in seq_along(shares)) {
      rows <- which(runs == run & x$p == shares[k])
      rows <- rows[order(across[rows])]
      graphics::lines(across[rows], values[rows], col = col[k], lwd = if (several) 0.8 else 2)
    }
  }
  if (!is.null(legend)) {
    graphics::legend(
      if (identical(legend, "auto")) emptiest_corner(across, values) else legend,
      legend = paste("p =", format(shares)), col = col, lwd = 2, bty = "n"
    )
  }
  invisible(x)
}

quantile_value_label <- function(value, settings, flipped) {
  axis <- if (is.null(settings$axis)) "Y" else settings$axis
  direction <- if (axis == "X") "eastward > 0" else "northward > 0"
  switch(value,
    position = paste0("Position on ", tolower(axis), if (flipped) " (north is up, y grows down)"),
    shift = paste0("Shift in ", tolower(axis), " (coordinate units, ", direction, ")"),
    shift_km = paste0("Shift (km, ", direction, ")")
  )
}
