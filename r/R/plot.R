#' Plot edge shifts over time
#'
#' Draws a value of [range_edges()]'s table against time: the two edges in two
#' colours, one thin line per run and edge, and, when the table holds several
#' runs, each edge's median over the runs as a bold line (the `est` of
#' [summarise_edges()]). Runs are told apart by the `run` column, as
#' [summarise_edges()] tells them apart. Base graphics only.
#'
#' The default value is the shift along the edges' axis with the sign of its
#' direction: `shift_north_km` (northward > 0) for the north and south edges,
#' `shift_east_km` (eastward > 0) for the west and east ones. The y label says
#' which way is positive.
#'
#' @section Time steps:
#' The x axis is the table's `time`, of its kind: years and other numbers on a
#' numeric axis, dates and date-times on the axis that R draws for them, each
#' step at its real time, so that steps need not be evenly spaced (2003, 2005,
#' 2010). Labelled periods (a factor, such as `"LGM"`, `"mid-Holocene"`,
#' `"present"`, `"2070"`) are drawn evenly spaced in time order, one tick per
#' label: their real times may be thousands of years apart at one end and
#' decades at the other, where their labels would overlap. The rates of
#' [edge_shift_rate()] use their real times all the same. A table with `year`
#' and no `time` (read back from an older CSV) is drawn over its years.
#'
#' A line joins the steps that a run holds; a step whose value is `NaN` (an
#' edge without population) breaks it, and a value with no neighbour to join
#' is drawn as a point. When every value to draw is `NaN`, the frame is drawn
#' empty with a warning of class `tundrel_warning` that says why.
#'
#' The same plot with ggplot2:
#' ```
#' library(ggplot2)
#' ggplot(edges, aes(time, shift_north_km, colour = edge, group = interaction(run, edge))) +
#'   geom_line(linewidth = 0.3, alpha = 0.5) +
#'   stat_summary(aes(group = edge), fun = median, geom = "line", linewidth = 1.2) +
#'   scale_colour_manual(values = c(north = "#2166ac", south = "#b2182b")) +
#'   labs(x = "Year", y = "Shift north (km, northward > 0)")
#' ```
#'
#' @param x What [range_edges()] returns.
#' @param value Name of the column to draw, as in [summarise_edges()].
#' @param col Two colours: the first edge's (north, or west) and the second's.
#' @param xlab,ylab,main Axis labels and title; the default x label names the
#'   kind of the time steps (`"Year"`, `"Date"`, `"Date and time"` or
#'   `"Period"`), the default y label the value, its unit (km for the km
#'   columns when the resolution is not 1, coordinate units otherwise) and
#'   which way is positive.
#' @param legend Where the legend goes: `"auto"` (the corner with the fewest
#'   points), one of [graphics::legend()]'s keywords such as `"topright"`, or
#'   `NULL` for none.
#' @param ... Further graphical parameters for [graphics::plot.default()].
#' @return `x`, invisibly.
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' plot(range_edges(valley, start_year = 1990))
#' # Three runs: a thin line per run, the median in bold.
#' plot(range_edges(c(valley, valley, valley), start_year = 1990))
#' @export
plot.tundrel_edges <- function(x, value = NULL, col = c("#2166ac", "#b2182b"), xlab = NULL,
                               ylab = NULL, main = NULL, legend = "auto", ...) {
  value <- check_edges_value(x, value, "x")
  col <- check_colours(col, 2, "the first edge's (north or west) and the second's")
  legend <- check_legend(legend)
  axis <- time_axis(x)
  runs <- check_runs(x, axis$time)
  values <- x[[value]]
  if (!any(is.finite(values))) {
    why <- if (startsWith(value, "shift")) {
      paste("no edge holds a population in its run's reference time step (the first after",
            "the burn-in), or in any step after it")
    } else {
      "no edge holds a population in any time step"
    }
    warn_nothing_to_draw(paste0("every value of `", value, "` is NaN: ", why, "."))
  }
  time_frame(axis, values, xlab, if (is.null(ylab)) value_label(x, value) else ylab, main, ...)
  graphics::abline(h = 0, col = "grey80")
  edges <- edge_levels(x$edge)
  several <- length(unique(runs)) > 1
  thin <- grDevices::adjustcolor(col, alpha.f = if (several) 0.45 else 1)
  for (run in unique(runs)) {
    for (e in 1:2) {
      rows <- which(runs == run & x$edge == edges[e])
      draw_series(axis$at[rows], values[rows], thin[e], if (several) 0.8 else 2)
    }
  }
  if (several) {
    medians <- summarise_edge_table(x, value, 0.95)
    for (e in 1:2) {
      rows <- medians$edge == edges[e]
      draw_series(axis_positions(axis, medians$time[rows]), medians$est[rows], col[e], 3)
    }
  }
  if (!is.null(legend)) {
    count <- length(unique(runs))
    graphics::legend(
      if (identical(legend, "auto")) emptiest_corner(axis$at, values) else legend,
      legend = c(edges, if (several) paste("median of", count, "runs")),
      col = c(col, if (several) "grey30"), lwd = c(if (several) c(0.8, 0.8) else c(2, 2), if (several) 3),
      bty = "n"
    )
  }
  invisible(x)
}

#' Plot a summary across runs
#'
#' Draws what [summarise_edges()] returns. Of edges: each edge's median over
#' the runs (`est`) as a bold line over time, and the bounds of its interval
#' (`lwr`, `upr`) as dashed lines, with the time axis of
#' [plot()][plot.tundrel_edges] (see its section "Time steps"). Of rates: each
#' edge's median rate as a point with its interval as a segment.
#'
#' @param x What [summarise_edges()] returns.
#' @inheritParams plot.tundrel_edges
#' @param legend As in [plot()][plot.tundrel_edges], for a summary of edges; a
#'   summary of rates has its edges written on its y axis instead.
#' @param xlab,ylab,main Axis labels and title; the defaults name the time
#'   steps and the value summarised.
#' @return `x`, invisibly.
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' edges <- range_edges(c(valley, valley, valley), start_year = 1990, burn_in = 5)
#' plot(summarise_edges(edges))
#' plot(summarise_edges(edge_shift_rate(edges)))
#' @export
plot.tundrel_summary <- function(x, col = c("#2166ac", "#b2182b"), xlab = NULL, ylab = NULL,
                                 main = NULL, legend = "auto", ...) {
  check_result_columns(x, c("edge", "est", "lwr", "upr"), "summarise_edges")
  edges <- edge_levels(x$edge)
  # A summary of quantiles has a series per p: as many colours, from a palette by default.
  series <- max(2, length(edges))
  if (missing(col) && series > 2) {
    col <- grDevices::hcl.colors(series, "Dark 3")
  }
  col <- check_colours(col, series, if (series > 2) "one per quantile" else
    "the first edge's (north or west) and the second's")
  legend <- check_legend(legend)
  value <- attr(x, "settings")$value
  if (!any(c("time", "year") %in% names(x))) {
    return(plot_rate_summary(x, edges, col, value, xlab, main, ...))
  }
  axis <- time_axis(x)
  if (!any(is.finite(x$est))) {
    warn_nothing_to_draw("every `est` is NA: no run has a value in any time step.")
  }
  if (is.null(ylab)) {
    ylab <- if (is.character(value) && value %in% edge_values) value_label(x, value) else "est"
  }
  time_frame(axis, c(x$est, x$lwr, x$upr), xlab, ylab, main, ...)
  graphics::abline(h = 0, col = "grey80")
  for (e in seq_along(edges)) {
    rows <- which(x$edge == edges[e])
    for (bound in c("lwr", "upr")) {
      draw_series(axis$at[rows], x[[bound]][rows], col[e], 1, lty = 2)
    }
    draw_series(axis$at[rows], x$est[rows], col[e], 3)
  }
  if (!is.null(legend)) {
    level <- attr(x, "settings")$level
    graphics::legend(
      if (identical(legend, "auto")) emptiest_corner(axis$at, x$est) else legend,
      legend = c(edges, if (is.numeric(level)) paste0(100 * level, " % of the runs") else "lwr, upr"),
      col = c(col, "grey30"), lwd = c(3, 3, 1), lty = c(1, 1, 2), bty = "n"
    )
  }
  invisible(x)
}

plot_rate_summary <- function(x, edges, col, value, xlab, main, ...) {
  if (!any(is.finite(x$est))) {
    warn_nothing_to_draw("every `est` is NA: no run has a rate.")
  }
  if (is.null(xlab)) {
    column <- if (is.character(value)) sub("^rate of ", "", value) else ""
    xlab <- if (column %in% edge_values) {
      paste("Median rate:", value_label(x, column, per_year = TRUE))
    } else {
      "Median rate per year"
    }
  }
  place <- match(as.character(x$edge), edges)
  graphics::plot(value_range(c(x$est, x$lwr, x$upr, 0)), c(0.5, length(edges) + 0.5), type = "n",
                 yaxt = "n", ylab = "", xlab = xlab, main = main, ...)
  graphics::abline(v = 0, col = "grey80")
  graphics::segments(x$lwr, place, x$upr, place, col = col[place], lwd = 2)
  graphics::points(x$est, place, pch = 19, col = col[place])
  graphics::axis(2, at = place, labels = as.character(x$edge), las = 1)
  invisible(x)
}

#' Plot a population's track
#'
#' Draws each run's population centroid, x against y, as a track through time:
#' a line from step to step in time order, a point per step, the first and
#' last time steps written beside the track, and a few steps in between marked
#' and written (every step of a short track; of a long one, every 2nd, 5th,
#' 10th, 20th, ... step, at most about ten marks). Times are written in the
#' input's terms: years, dates, date-times or labels. North is up: for an MP
#' file (whose y grows southward) and for a table or raster with `y_grows =
#' "south"` the y axis runs downward. When every centroid is `NaN` (no step
#' holds a population) the frame is drawn empty with a warning of class
#' `tundrel_warning`.
#'
#' @param x What [population_centroids()] returns.
#' @param col The colour of each run's track, recycled.
#' @param xlab,ylab,main Axis labels and title.
#' @param ... Further graphical parameters for [graphics::plot.default()].
#' @return `x`, invisibly.
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' plot(population_centroids(valley, 1990))
#' @export
plot.tundrel_centroids <- function(x, col = "#2166ac", xlab = "x", ylab = NULL, main = NULL,
                                   ...) {
  check_result_columns(x, c("x", "y"), "population_centroids")
  time <- table_times(x, "x")
  if (!any(is.finite(x$x) & is.finite(x$y))) {
    warn_nothing_to_draw("every centroid is NaN: no time step holds a population.")
  }
  draw_tracks(x, step_key(time), col, xlab, ylab, main, function(drawn, colour) {
    ends <- unique(drawn[c(1, length(drawn))])
    marked <- drawn[seq(1, length(drawn), by = mark_spacing(length(drawn)))]
    marked <- marked[!marked %in% ends]
    graphics::points(x$x[marked], x$y[marked], col = colour, pch = 1, cex = 1.2)
    graphics::text(x$x[c(ends, marked)], x$y[c(ends, marked)],
                   format_steps(time[c(ends, marked)]), pos = 4, cex = 0.75, col = "grey20")
  }, ...)
  invisible(x)
}

# Each run's track of centroids, x against y with north up, in the order of `at`; then
# mark(rows, colour) with the rows of the run whose centroid is a place.
draw_tracks <- function(x, at, col, xlab, ylab, main, mark, ...) {
  col <- check_colours(col, NULL, "one per run, recycled")
  south <- identical(attr(x, "settings")$y_grows, "south")
  ylim <- value_range(x$y)
  graphics::plot(
    value_range(x$x), ylim, ylim = if (south) rev(ylim) else ylim, type = "n", asp = 1,
    xlab = xlab,
    ylab = if (is.null(ylab)) paste0("y (north is up", if (south) ", y grows down", ")") else ylab,
    main = main, ...
  )
  runs <- run_ids(x)
  col <- rep_len(col, length(unique(runs)))
  for (i in seq_along(unique(runs))) {
    rows <- which(runs == unique(runs)[i])
    rows <- rows[order(at[rows])]
    graphics::lines(x$x[rows], x$y[rows], col = col[i])
    graphics::points(x$x[rows], x$y[rows], col = col[i], pch = 20, cex = 0.7)
    drawn <- rows[is.finite(x$x[rows]) & is.finite(x$y[rows])]
    if (length(drawn) > 0) {
      mark(drawn, col[i])
    }
  }
}

# Every how many steps a track is marked: 1, 2, 5, 10, 20, 50, ... steps, the fewest
# that leave at most about ten marks.
mark_spacing <- function(steps) {
  spacings <- c(1, 2, 5) * rep(10^(0:15), each = 3)
  spacings[which(steps / spacings <= 10)[1]]
}

#' Plot areas over time
#'
#' Draws the minimum convex polygon area of each run against time, in km², and,
#' when there are several runs, their median as a bold line. The time axis is
#' that of [plot()][plot.tundrel_edges] (see its section "Time steps"): every
#' step at its real time, labelled periods evenly spaced. When every area is
#' `NaN`, the frame is drawn empty with a warning of class `tundrel_warning`.
#'
#' @param x What [mcp_areas()] returns.
#' @param col The colour of the lines.
#' @param xlab,ylab,main Axis labels and title; the default x label names the
#'   kind of the time steps.
#' @param ... Further graphical parameters for [graphics::plot.default()].
#' @return `x`, invisibly.
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' plot(mcp_areas(valley, 1990))
#' @export
plot.tundrel_areas <- function(x, col = "#1b7837", xlab = NULL,
                               ylab = "Minimum convex polygon area (km\u00b2)", main = NULL, ...) {
  check_result_columns(x, "area_km2", "mcp_areas")
  col <- check_colours(col, 1, "one colour")
  axis <- time_axis(x)
  runs <- run_ids(x)
  several <- length(unique(runs)) > 1
  if (!any(is.finite(x$area_km2))) {
    warn_nothing_to_draw(paste0("every area is NaN: in every time step an occupied patch has ",
                                "an infinite or NaN coordinate."))
  }
  time_frame(axis, c(0, x$area_km2), xlab, ylab, main, ...)
  for (run in unique(runs)) {
    rows <- which(runs == run)
    draw_series(axis$at[rows], x$area_km2[rows],
                grDevices::adjustcolor(col, alpha.f = if (several) 0.45 else 1),
                if (several) 0.8 else 2)
  }
  if (several) {
    step <- step_rank(axis$time)
    medians <- tapply(x$area_km2, step, stats::median, na.rm = TRUE)
    draw_series(axis$at[match(seq_along(medians), step)], as.vector(medians), col, 3)
  }
  invisible(x)
}

#' Plot shift rates
#'
#' Draws each run's rate of edge shift with its interval, one panel row per
#' edge: a point per run and a segment from `lwr` to `upr`, and each edge's
#' median rate as a vertical line when there are several runs. When no run
#' and edge has a rate (each needs two time steps with a value), the frame is
#' drawn empty with a warning of class `tundrel_warning`.
#'
#' @param x What [edge_shift_rate()] returns.
#' @param col Two colours: the first edge's (north, or west) and the second's.
#' @param xlab,main Axis label and title; the default label names the value,
#'   its unit per year and which way is positive.
#' @param ... Further graphical parameters for [graphics::plot.default()].
#' @return `x`, invisibly.
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' edges <- range_edges(c(valley, valley), 1990, burn_in = 5)
#' plot(edge_shift_rate(edges))
#' @export
plot.tundrel_rates <- function(x, col = c("#2166ac", "#b2182b"), xlab = NULL, main = NULL, ...) {
  check_result_columns(x, c("run", "edge", "rate", "lwr", "upr"), "edge_shift_rate")
  col <- check_colours(col, 2, "the first edge's (north or west) and the second's")
  edges <- edge_levels(x$edge)
  edge <- match(as.character(x$edge), edges)
  if (!any(is.finite(x$rate))) {
    warn_nothing_to_draw(paste0("every rate is NA: no run and edge has a value in two time ",
                                "steps or more."))
  }
  value <- attr(x, "settings")$value
  label <- if (is.null(value)) "Rate per year" else paste("Rate:", value_label(x, value, per_year = TRUE))
  # One row of the plot per run and edge, the edges apart.
  place <- match(x$run, sort(unique(x$run))) + (edge - 1) * (length(unique(x$run)) + 1)
  graphics::plot(value_range(c(x$rate, x$lwr, x$upr, 0)), value_range(place), type = "n",
                 yaxt = "n", ylab = "", xlab = if (is.null(xlab)) label else xlab, main = main, ...)
  graphics::abline(v = 0, col = "grey80")
  colours <- col[edge]
  graphics::segments(x$lwr, place, x$upr, place, col = colours)
  graphics::points(x$rate, place, pch = 19, col = colours)
  graphics::axis(2, at = place, labels = paste(x$edge, x$run), las = 1, cex.axis = 0.7)
  if (length(unique(x$run)) > 1) {
    for (e in seq_along(edges)) {
      graphics::abline(v = stats::median(x$rate[edge == e], na.rm = TRUE), col = col[e],
                       lty = 2)
    }
  }
  invisible(x)
}

# The frame of a plot over time, with the axis of time_axis(); further arguments go to
# plot(), and a user's own `xaxt` wins over the labels' axis.
time_frame <- function(axis, values, xlab, ylab, main, ...) {
  frame <- c(list(axis$limits, value_range(values), type = "n",
                  xlab = if (is.null(xlab)) time_label(axis) else xlab, ylab = ylab,
                  main = main), list(...))
  labelled <- !is.null(axis$labels) && is.null(frame$xaxt)
  if (labelled) {
    frame$xaxt <- "n"
  }
  do.call(graphics::plot, frame)
  if (labelled) {
    graphics::axis(1, at = seq_along(axis$labels), labels = axis$labels)
  }
}

# A series in time order: lines join the steps it holds, a non-finite value breaks them,
# and a value with no finite neighbour, which no line reaches, is drawn as a point.
draw_series <- function(at, values, col, lwd, lty = 1) {
  order <- order(at)
  at <- at[order]
  values <- values[order]
  graphics::lines(at, values, col = col, lwd = lwd, lty = lty)
  finite <- is.finite(values)
  alone <- finite & !c(FALSE, finite[-length(finite)]) & !c(finite[-1], FALSE)
  if (any(alone)) {
    graphics::points(at[alone], values[alone], col = col, pch = 19, cex = 0.6)
  }
}

warn_nothing_to_draw <- function(why) {
  warning(warningCondition(paste("Nothing to draw:", why), class = "tundrel_warning"))
}

# The edges in their order: a factor's levels, or for text read back from a CSV the
# order in which they come (north, or west, first in every step).
edge_levels <- function(edge) {
  if (is.factor(edge)) levels(edge) else unique(as.character(edge))
}

value_range <- function(values) {
  finite <- values[is.finite(values)]
  if (length(finite) == 0) c(-1, 1) else range(finite)
}

check_colours <- function(col, count, what) {
  valid <- (is.character(col) || is.numeric(col)) && length(col) > 0 && !anyNA(col) &&
    (is.null(count) || length(col) == count) &&
    !inherits(tryCatch(grDevices::col2rgb(col), error = function(e) e), "error")
  if (!valid) {
    argument_error("`col` must be ", if (!is.null(count)) paste0(count, " "), "colour",
                   if (is.null(count) || count > 1) "s", " (", what, "), names or \"#RRGGBB\"",
                   ", not ", describe(col), ".")
  }
  col
}

legend_places <- c("auto", "bottomright", "bottom", "bottomleft", "left", "topleft", "top",
                   "topright", "right", "center")

check_legend <- function(legend) {
  if (!is.null(legend) &&
      !(is.character(legend) && length(legend) == 1 && legend %in% legend_places)) {
    argument_error("`legend` must be NULL (no legend) or one of ",
                   paste0("\"", legend_places, "\"", collapse = ", "), ", not ",
                   describe(legend), ".")
  }
  legend
}

check_result_columns <- function(x, columns, fun) {
  if (!is.data.frame(x) || !all(columns %in% names(x)) || nrow(x) == 0) {
    argument_error("`x` must be a result of ", fun, "() with rows, with the columns ",
                   paste0("`", columns, "`", collapse = ", "), ".")
  }
}

# `at`: the points' places along the x axis (numbers, also for dates and date-times).
emptiest_corner <- function(at, values) {
  kept <- is.finite(values)
  if (!any(kept)) {
    return("topleft")
  }
  across <- (at[kept] - min(at[kept])) / max(diff(range(at[kept])), .Machine$double.eps)
  up <- (values[kept] - min(values[kept])) / max(diff(range(values[kept])), .Machine$double.eps)
  crowding <- c(
    topleft = sum(across < 0.3 & up > 0.7), topright = sum(across > 0.7 & up > 0.7),
    bottomleft = sum(across < 0.3 & up < 0.3), bottomright = sum(across > 0.7 & up < 0.3)
  )
  names(which.min(crowding))
}

# The label of a value: what it is, its unit and which way is positive.
value_label <- function(edges, value, per_year = FALSE) {
  names <- c(
    shift_north_km = "Shift north", shift_east_km = "Shift east", shift_y_km = "Shift in y",
    shift_x_km = "Shift in x", shift_y = "Shift in y", shift_x = "Shift in x",
    x = "Edge centre, x", y = "Edge centre, y"
  )
  direction <- c(
    shift_north_km = "northward > 0", shift_east_km = "eastward > 0",
    shift_y_km = "northward > 0", shift_y = "northward > 0",
    shift_x_km = "westward > 0", shift_x = "westward > 0"
  )
  in_km <- endsWith(value, "_km") && resolution_not_one(edges, value)
  unit <- paste0(if (in_km) "km" else "coordinate units", if (per_year) " per year")
  what <- if (value %in% names(names)) names[[value]] else value
  paste0(what, " (", unit, if (value %in% names(direction)) paste0(", ", direction[[value]]), ")")
}

# The km shifts are the shifts times the resolution, so with a resolution of 1 they are
# the shifts themselves, exactly.
resolution_not_one <- function(edges, value) {
  axis <- if (value %in% c("shift_east_km", "shift_x_km")) "x" else "y"
  shifts <- edges[[paste0("shift_", axis)]]
  in_km <- edges[[paste0("shift_", axis, "_km")]]
  if (is.null(shifts) || is.null(in_km)) {
    known <- attr(edges, "settings")$in_km
    return(if (is.logical(known) && length(known) == 1 && !is.na(known)) known else TRUE)
  }
  any(shifts != in_km, na.rm = TRUE)
}
