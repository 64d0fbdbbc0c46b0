#' Plot edge shifts over the years
#'
#' Draws a value of [range_edges()]'s table against the year: the two edges
#' in two colours, one thin line per run and edge, and, when the table holds
#' several runs, each edge's median over the runs as a bold line (the `est` of
#' [summarise_edges()]). Runs are told apart by the `run` column, as
#' [summarise_edges()] tells them apart. Base graphics only.
#'
#' The default value is the shift along the edges' axis with the sign of its
#' direction: `shift_north_km` (northward > 0) for the north and south edges,
#' `shift_east_km` (eastward > 0) for the west and east ones. The y label says
#' which way is positive.
#'
#' The same plot with ggplot2:
#' ```
#' library(ggplot2)
#' ggplot(edges, aes(year, shift_north_km, colour = edge, group = interaction(run, edge))) +
#'   geom_line(linewidth = 0.3, alpha = 0.5) +
#'   stat_summary(aes(group = edge), fun = median, geom = "line", linewidth = 1.2) +
#'   scale_colour_manual(values = c(north = "#2166ac", south = "#b2182b")) +
#'   labs(x = "Year", y = "Shift north (km, northward > 0)")
#' ```
#'
#' @param x What [range_edges()] returns.
#' @param value Name of the column to draw, as in [summarise_edges()].
#' @param col Two colours: the first edge's (north, or west) and the second's.
#' @param xlab,ylab,main Axis labels and title; the default y label names the
#'   value, its unit (km for the km columns when the resolution is not 1,
#'   coordinate units otherwise) and which way is positive.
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
plot.tundrel_edges <- function(x, value = NULL, col = c("#2166ac", "#b2182b"), xlab = "Year",
                               ylab = NULL, main = NULL, legend = "auto", ...) {
  value <- check_edges_value(x, value, "x")
  col <- check_colours(col, 2, "the first edge's (north or west) and the second's")
  legend <- check_legend(legend)
  runs <- check_runs(x)
  values <- x[[value]]
  graphics::plot(
    value_range(x$year), value_range(values), type = "n", xlab = xlab,
    ylab = if (is.null(ylab)) value_label(x, value) else ylab, main = main, ...
  )
  graphics::abline(h = 0, col = "grey80")
  edges <- levels(x$edge)
  several <- length(unique(runs)) > 1
  thin <- grDevices::adjustcolor(col, alpha.f = if (several) 0.45 else 1)
  for (run in unique(runs)) {
    for (e in 1:2) {
      rows <- which(runs == run & x$edge == edges[e])
      rows <- rows[order(x$year[rows])]
      graphics::lines(x$year[rows], values[rows], col = thin[e], lwd = if (several) 0.8 else 2)
    }
  }
  if (several) {
    medians <- summarise_edge_table(x, value, 0.95)
    for (e in 1:2) {
      rows <- medians$edge == edges[e]
      graphics::lines(medians$year[rows], medians$est[rows], col = col[e], lwd = 3)
    }
  }
  if (!is.null(legend)) {
    count <- length(unique(runs))
    graphics::legend(
      if (identical(legend, "auto")) emptiest_corner(x$year, values) else legend,
      legend = c(edges, if (several) paste("median of", count, "runs")),
      col = c(col, if (several) "grey30"), lwd = c(if (several) c(0.8, 0.8) else c(2, 2), if (several) 3),
      bty = "n"
    )
  }
  invisible(x)
}

#' Plot a population's track
#'
#' Draws each run's population centroid, x against y, as a track through the
#' years: a line from year to year, a point per year, the first and last year
#' written beside the track, and every tenth year in between marked. North is
#' up: for an MP file (whose y grows southward) and for a table or raster with
#' `y_grows = "south"` the y axis runs downward.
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
  check_result_columns(x, c("year", "x", "y"), "population_centroids")
  draw_tracks(x, x$year, col, xlab, ylab, main, function(drawn, colour) {
    ends <- unique(drawn[c(1, length(drawn))])
    tenth <- drawn[x$year[drawn] %% 10 == 0 & !drawn %in% ends]
    graphics::points(x$x[tenth], x$y[tenth], col = colour, pch = 1, cex = 1.2)
    graphics::text(x$x[c(ends, tenth)], x$y[c(ends, tenth)], x$year[c(ends, tenth)],
                   pos = 4, cex = 0.75, col = "grey20")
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

#' Plot areas over the years
#'
#' Draws the minimum convex polygon area of each run against the year, in km²,
#' and, when there are several runs, their median as a bold line.
#'
#' @param x What [mcp_areas()] returns.
#' @param col The colour of the lines.
#' @param xlab,ylab,main Axis labels and title.
#' @param ... Further graphical parameters for [graphics::plot.default()].
#' @return `x`, invisibly.
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' plot(mcp_areas(valley, 1990))
#' @export
plot.tundrel_areas <- function(x, col = "#1b7837", xlab = "Year",
                               ylab = "Minimum convex polygon area (km\u00b2)", main = NULL, ...) {
  check_result_columns(x, c("year", "area_km2"), "mcp_areas")
  col <- check_colours(col, 1, "one colour")
  runs <- run_ids(x)
  several <- length(unique(runs)) > 1
  graphics::plot(value_range(x$year), value_range(c(0, x$area_km2)), type = "n", xlab = xlab,
                 ylab = ylab, main = main, ...)
  for (run in unique(runs)) {
    rows <- which(runs == run)
    rows <- rows[order(x$year[rows])]
    graphics::lines(x$year[rows], x$area_km2[rows],
                    col = grDevices::adjustcolor(col, alpha.f = if (several) 0.45 else 1),
                    lwd = if (several) 0.8 else 2)
  }
  if (several) {
    medians <- tapply(x$area_km2, x$year, stats::median, na.rm = TRUE)
    graphics::lines(as.numeric(names(medians)), medians, col = col, lwd = 3)
  }
  invisible(x)
}

#' Plot shift rates
#'
#' Draws each run's rate of edge shift with its interval, one panel row per
#' edge: a point per run and a segment from `lwr` to `upr`, and each edge's
#' median rate as a vertical line when there are several runs.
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
  edges <- levels(x$edge)
  value <- attr(x, "settings")$value
  label <- if (is.null(value)) "Rate per year" else paste("Rate:", value_label(x, value, per_year = TRUE))
  # One row of the plot per run and edge, the edges apart.
  place <- match(x$run, sort(unique(x$run))) + (as.integer(x$edge) - 1) * (length(unique(x$run)) + 1)
  graphics::plot(value_range(c(x$rate, x$lwr, x$upr, 0)), value_range(place), type = "n",
                 yaxt = "n", ylab = "", xlab = if (is.null(xlab)) label else xlab, main = main, ...)
  graphics::abline(v = 0, col = "grey80")
  colours <- col[as.integer(x$edge)]
  graphics::segments(x$lwr, place, x$upr, place, col = colours)
  graphics::points(x$rate, place, pch = 19, col = colours)
  graphics::axis(2, at = place, labels = paste(x$edge, x$run), las = 1, cex.axis = 0.7)
  if (length(unique(x$run)) > 1) {
    for (e in seq_along(edges)) {
      graphics::abline(v = stats::median(x$rate[x$edge == edges[e]], na.rm = TRUE), col = col[e],
                       lty = 2)
    }
  }
  invisible(x)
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

emptiest_corner <- function(years, values) {
  kept <- is.finite(values)
  if (!any(kept)) {
    return("topleft")
  }
  across <- (years[kept] - min(years[kept])) / max(diff(range(years[kept])), 1)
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
    return(TRUE)
  }
  any(shifts != in_km, na.rm = TRUE)
}
