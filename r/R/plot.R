#' Plot edge shifts over the years
#'
#' Draws a value of [range_edges()]'s table against the year: the northern and southern
#' edges in two colours, one thin line per file and edge, and, when the table holds several
#' files, each edge's median over the files as a bold line. Base graphics only.
#'
#' The shift of a year is the edge's centre in the first reported year minus its centre
#' in that year, so on the Y axis of an MP file (Y grows southward) a positive `shift_y`
#' is a move to the north.
#'
#' The same plot with ggplot2:
#' ```
#' library(ggplot2)
#' ggplot(edges, aes(year, shift_y_km, colour = edge, group = interaction(file, edge))) +
#'   geom_line(linewidth = 0.3, alpha = 0.5) +
#'   stat_summary(aes(group = edge), fun = median, geom = "line", linewidth = 1.2) +
#'   scale_colour_manual(values = c(north = "#2166ac", south = "#b2182b")) +
#'   labs(x = "Year", y = "Shift in y (km)")
#' ```
#'
#' @param x What [range_edges()] returns.
#' @param value Name of the column to draw, as in [summarise_edges()].
#' @param col Colours of the northern and southern edge.
#' @param xlab,ylab,main Axis labels and title; the default y label names the value and
#'   its unit: km for the km columns when a file's resolution is not 1, coordinate units
#'   otherwise.
#' @param legend Where the legend goes: `"auto"` (the corner with the fewest points),
#'   one of [graphics::legend()]'s keywords such as `"topright"`, or `NULL` for none.
#' @param ... Further graphical parameters for [graphics::plot.default()].
#' @return `x`, invisibly.
#' @examples
#' example <- system.file("extdata", "valley.mp", package = "tundrel")
#' plot(range_edges(example, start_year = 1990))
#' @export
plot.tundrel_edges <- function(x, value = "shift_y_km", col = c(north = "#2166ac", south = "#b2182b"),
                               xlab = "Year", ylab = NULL, main = NULL, legend = "auto", ...) {
  check_edges_value(x, value, "x")
  if (length(col) != 2) {
    argument_error("`col` must give two colours, the north's and the south's, not ",
                   describe(col), ".")
  }
  values <- x[[value]]
  finite <- is.finite(values)
  graphics::plot(
    range(x$year), if (any(finite)) range(values[finite]) else c(-1, 1),
    type = "n", xlab = xlab, ylab = if (is.null(ylab)) value_label(x, value) else ylab,
    main = main, ...
  )
  graphics::abline(h = 0, col = "grey80")
  edges <- c("north", "south")
  files <- unique(x$file)
  thin <- grDevices::adjustcolor(col, alpha.f = if (length(files) > 1) 0.45 else 1)
  for (file in files) {
    for (e in 1:2) {
      rows <- x$file == file & x$edge == edges[e]
      graphics::lines(x$year[rows], values[rows], col = thin[e], lwd = if (length(files) > 1) 0.8 else 2)
    }
  }
  if (length(files) > 1) {
    medians <- summarise_edges(x, value)
    for (e in 1:2) {
      rows <- medians$edge == edges[e]
      graphics::lines(medians$year[rows], medians$est[rows], col = col[e], lwd = 3)
    }
  }
  if (!is.null(legend)) {
    several <- length(files) > 1
    graphics::legend(
      if (identical(legend, "auto")) emptiest_corner(x$year, values) else legend,
      legend = c(edges, if (several) paste("median of", length(files), "files")),
      col = c(col, if (several) "grey30"), lwd = c(if (several) c(0.8, 0.8) else c(2, 2), if (several) 3),
      bty = "n"
    )
  }
  invisible(x)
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

value_label <- function(edges, value) {
  axis <- if (grepl("x", sub("shift_", "", value), fixed = TRUE)) "x" else "y"
  what <- if (startsWith(value, "shift")) paste("Shift in", axis) else paste("Edge centre,", axis)
  in_km <- endsWith(value, "_km") && resolution_not_one(edges, axis)
  unit <- if (in_km) "km" else "coordinate units"
  # MP files count y from the top of the map down: a positive y shift is a move north.
  direction <- if (startsWith(value, "shift") && axis == "y") ", northward > 0" else ""
  paste0(what, " (", unit, direction, ")")
}

# The km shifts are the shifts times the resolution, so with a resolution of 1 they are
# the shifts themselves, exactly.
resolution_not_one <- function(edges, axis) {
  shifts <- edges[[paste0("shift_", axis)]]
  in_km <- edges[[paste0("shift_", axis, "_km")]]
  any(shifts != in_km, na.rm = TRUE)
}
