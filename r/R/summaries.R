#' Edge shifts across replicate runs
#'
#' Summarises a value of [range_edges()]'s table across its runs: for every time
#' step and edge, the median and a central interval of the runs' values, their
#' standard deviation and their count. Given the rates of [edge_shift_rate()],
#' it summarises them per edge in the same way.
#'
#' Runs are told apart by the `run` column of the table: the same file given
#' three times is three runs. A table without that column (read back from a
#' CSV, say) counts each file as one run.
#'
#' The rows of the runs that have the same `time` go together, whatever the
#' kind of the steps (years, dates, date-times, labelled periods); a step that
#' only some runs hold is summarised over those. A table read back from a CSV
#' works too: one with `year` and no `time` (from before results had `time`)
#' is summarised by year, and a `time` that came back as text is read as
#' numbers, dates (`"2020-01-06"`), date-times (`"2020-01-06 12:00:00"`, as
#' UTC) or, given a `year` column with their times, labels in the order of
#' those times.
#'
#' A summary of [edge_quantiles()]'s positions goes by time step and `p`
#' instead of edge: the value is `shift_km` (or `shift` along a column), and
#' `p_shift` is the share of runs whose position moved the axis's positive way
#' (north, east, up, ahead); its `edge` column names each `p` for the plot.
#'
#' @param data What [range_edges()], [edge_quantiles()] or [edge_shift_rate()]
#'   returns; or
#'   anything that [range_edges()] takes (MP files, what [read_mp()] returns, a
#'   data frame of abundances, a list of them, a raster), whose edges are then
#'   computed first with the arguments in `...`.
#' @param value Name of the numeric column to summarise: `NULL` (the default)
#'   for the shift along the edges' axis with the sign of its direction,
#'   `"shift_north_km"` for north and south edges, `"shift_east_km"` for
#'   west and east ones, `"shift_y_km"` (ahead) along a bearing and
#'   `"shift_y"` (up, in the column's units) along a column; or
#'   `"shift_y_km"`, `"shift_x_km"`, `"shift_y"`, `"shift_x"`, `"x"` or `"y"`.
#' @param level The share of the runs' values that lies between `lwr` and
#'   `upr`, above 0 and below 1.
#' @param ... For input data: the arguments of [range_edges()]
#'   (`start_year`, `burn_in`, ...; `burn_in` and a smoothing `window` count
#'   time steps, not years). For a result: nothing.
#' @return A data frame of class `tundrel_summary`. Of edges: one row per time
#'   step and edge, in time order: `time` (of the kind of the table's `time`:
#'   numbers, `Date`, `POSIXct` or a factor of labels; the year for a table
#'   with only `year`), `year` (when the table has a `year` column: where the
#'   steps are years, or the times of labelled periods), `edge`, `est` (the
#'   median), `lwr` and
#'   `upr` (the quantiles at (1 - level) / 2 and 1 - (1 - level) / 2,
#'   [stats::quantile()]'s default type 7), `sd` (the standard deviation of
#'   the runs' values), `n` (the number of runs whose value is not NaN,
#'   the only ones counted) and `p_shift`: the share of those runs whose shift
#'   goes the edge's named way (the northern edge north, the southern edge
#'   south, `west` west, `ahead` ahead, `upper` up, and so on), the
#'   probability of that shift across replicate runs or draws; `NA` for a
#'   value that is a position (`x`, `y`). With no run the statistics are `NA`;
#'   with one, `sd` is. Of rates: one row per edge with `edge`, `est`, `lwr`,
#'   `upr`, `sd` and `n` of the runs' rates. [plot()][plot.tundrel_summary]
#'   draws either.
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' edges <- range_edges(c(valley, valley, valley), start_year = 1990)
#' summarise_edges(edges)
#' summarise_edges(edge_shift_rate(edges))
#' # The same, from the files.
#' summarise_edges(c(valley, valley), start_year = 1990, burn_in = 5)
#' @export
summarise_edges <- function(data, value = NULL, level = 0.95, ...) {
  check_missing_data(missing(data), "summarise_edges")
  UseMethod("summarise_edges")
}

#' @rdname summarise_edges
#' @usage NULL
#' @export
summarise_edges.default <- function(data, value = NULL, level = 0.95, ...) {
  if (is_edge_table(data)) {
    check_no_more(..., fun = "summarise_edges")
    return(summarise_edge_table(data, value, level))
  }
  summarise_edge_table(range_edges(data, ...), value, level)
}

#' @rdname summarise_edges
#' @usage NULL
#' @export
summarise_edges.tundrel_quantiles <- function(data, value = NULL, level = 0.95, ...) {
  check_no_more(..., fun = "summarise_edges")
  if (is.null(value)) {
    value <- if (all(is.na(data$shift_km))) "shift" else "shift_km"
  }
  if (!is.character(value) || length(value) != 1 ||
        !value %in% c("shift_km", "shift", "position")) {
    argument_error("`value` of quantiles must be \"shift_km\", \"shift\" or \"position\", ",
                   "not ", describe(value), ".")
  }
  check_level(level)
  if (nrow(data) == 0) {
    argument_error("`data` has no rows: there is nothing to summarise.")
  }
  time <- table_times(data)
  runs <- run_ids(data)
  groups <- split(seq_len(nrow(data)),
                  interaction(step_rank(time), data$p, drop = TRUE, lex.order = TRUE))
  first <- vapply(groups, `[`, integer(1), 1)
  statistics <- lapply(groups, function(rows) {
    values <- data[[value]][rows]
    c(spread(values, level),
      list(p_shift = if (value == "position") NA_real_ else share_toward(values, 1)))
  })
  quantile <- factor(paste("p", data$p[first]), levels = paste("p", sort(unique(data$p))))
  summary <- new_data_frame(c(
    list(time = time[first]),
    if ("year" %in% names(data)) list(year = data$year[first]),
    list(p = data$p[first], edge = quantile),
    bind_records(statistics)
  ))
  settings <- attr(data, "settings")
  settings[c("value", "level", "runs")] <- list(value, level, length(unique(runs)))
  settings$in_km <- value == "shift_km"
  new_result(summary, "tundrel_summary", settings)
}

#' @rdname summarise_edges
#' @usage NULL
#' @export
summarise_edges.tundrel_rates <- function(data, value = NULL, level = 0.95, ...) {
  check_no_more(..., fun = "summarise_edges")
  if (!is.null(value)) {
    argument_error("`value` is used only with edges: the rates summarised are those of ",
                   "their own `value`, ", describe(attr(data, "settings")$value), ".")
  }
  check_level(level)
  if (nrow(data) == 0) {
    argument_error("`data` has no rows: there is nothing to summarise.")
  }
  by_edge <- split(seq_len(nrow(data)), data$edge, drop = TRUE)
  summary <- new_data_frame(c(
    list(edge = data$edge[vapply(by_edge, `[`, integer(1), 1)]),
    bind_records(lapply(by_edge, function(rows) spread(data$rate[rows], level)))
  ))
  settings <- attr(data, "settings")
  settings$value <- paste("rate of", settings$value)
  settings$level <- level
  settings$runs <- length(unique(data$run))
  new_result(summary, "tundrel_summary", settings)
}

# A table of range_edges(), or one that looks like it (read back from a CSV), as opposed
# to the abundances that range_edges() takes.
is_edge_table <- function(data) {
  inherits(data, "tundrel_edges") ||
    (is.data.frame(data) && all(c("file", "edge") %in% names(data)) &&
       any(c("time", "year") %in% names(data)))
}

summarise_edge_table <- function(edges, value, level) {
  value <- check_edges_value(edges, value)
  check_level(level)
  time <- table_times(edges)
  runs <- check_runs(edges, time)
  groups <- split(
    seq_len(nrow(edges)),
    interaction(step_rank(time), edges$edge, drop = TRUE, lex.order = TRUE)
  )
  first <- vapply(groups, `[`, integer(1), 1)
  toward <- edge_direction(edges$edge, value)
  statistics <- lapply(groups, function(rows) {
    c(spread(edges[[value]][rows], level), list(p_shift = share_toward(edges[[value]][rows],
                                                                      toward[rows])))
  })
  steps <- list(time = time[first])
  if ("year" %in% names(edges)) {
    steps$year <- edges$year[first]
  }
  summary <- new_data_frame(c(
    steps,
    list(edge = edges$edge[first]),
    bind_records(statistics)
  ))
  settings <- attr(edges, "settings")
  settings[c("value", "level", "runs")] <- list(value, level, length(unique(runs)))
  # For the plot's label: the summary has no columns left to tell km from coordinate units.
  settings$in_km <- resolution_not_one(edges, value)
  new_result(summary, "tundrel_summary", settings)
}

#' Rates of edge shift
#'
#' Fits, for every run and edge, a least-squares line to a value of
#' [range_edges()]'s table against time in years: the rate per year at which
#' the edge moved. The rows may come in any order; runs are told apart by the
#' `run` column (a table without one counts each file as one run).
#'
#' Each time step is placed at its real time, so steps of any spacing give a
#' rate per year: irregular years (2003, 2005, 2010) at those years, weekly
#' dates a rate per year, not per week. The time of a step is its `year` where
#' the table has one (years, decimal years, numbers given as years, and the
#' times given to labelled periods); a `Date` is 1970 plus its days since
#' 1970-01-01 divided by 365.2425, the days of a mean Gregorian year, and a
#' `POSIXct` 1970 plus its seconds since then divided by 365.2425 × 86400. A
#' smoothing `window` or a `burn_in` counts time steps, not years, whatever
#' their spacing; the rate is per year all the same. Tables read back from a
#' CSV are read as [summarise_edges()] reads them.
#'
#' @inheritParams summarise_edges
#' @param data What [range_edges()] returns; or anything that [range_edges()]
#'   takes, whose edges are then computed first with the arguments in `...`.
#' @param level The confidence level of the interval from `lwr` to `upr`,
#'   above 0 and below 1.
#' @return A data frame of class `tundrel_rates`, one row per run and edge:
#'   `run`, `file`, `edge`, `rate` (the slope, in units of `value` per year,
#'   with the sign of `value`: with the default, a positive rate is a move
#'   north, or east), `se` (its standard error), `lwr` and `upr` (the interval
#'   of level `level` from Student's t with `n_years` - 2 degrees of freedom)
#'   and `n_years` (the number of time steps whose value is not NaN, whatever
#'   their kind; the others are left out). Fewer than two such steps give no
#'   rate, fewer than three no standard error
#'   (`NA`). [summarise_edges()] summarises the rates across runs, per edge;
#'   [plot()][plot.tundrel_rates] draws them with their intervals.
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' rates <- edge_shift_rate(range_edges(valley, start_year = 1990))
#' rates
#' plot(rates)
#' @export
edge_shift_rate <- function(data, value = NULL, level = 0.95, ...) {
  check_missing_data(missing(data), "edge_shift_rate")
  UseMethod("edge_shift_rate")
}

#' @rdname edge_shift_rate
#' @usage NULL
#' @export
edge_shift_rate.default <- function(data, value = NULL, level = 0.95, ...) {
  if (is_edge_table(data)) {
    check_no_more(..., fun = "edge_shift_rate")
    edges <- data
  } else {
    edges <- range_edges(data, ...)
  }
  value <- check_edges_value(edges, value)
  check_level(level)
  runs <- check_runs(edges)
  years <- time_in_years(edges)
  groups <- split(seq_len(nrow(edges)), interaction(runs, edges$edge, drop = TRUE,
                                                     lex.order = TRUE))
  first <- vapply(groups, `[`, integer(1), 1)
  fits <- lapply(groups, function(rows) {
    least_squares_rate(years[rows], edges[[value]][rows], level)
  })
  rates <- new_data_frame(c(
    list(run = as.integer(runs[first]), file = edges$file[first], edge = edges$edge[first]),
    bind_records(fits)
  ))
  settings <- attr(edges, "settings")
  settings[c("value", "level", "in_km")] <- list(value, level, resolution_not_one(edges, value))
  new_result(rates, "tundrel_rates", settings)
}

# The run of every row, checked: a run has one row per time step and edge.
check_runs <- function(edges, time = table_times(edges)) {
  runs <- run_ids(edges)
  twice <- anyDuplicated(data.frame(runs, step_key(time), edges$edge))
  if (twice > 0) {
    hint <- if ("run" %in% names(edges)) {
      "each run must have one row per time step and edge"
    } else {
      "it has no `run` column, so each file counts as one run: add a `run` column that numbers the runs"
    }
    argument_error("`data` has the time step ", format_steps(time[twice]), " of the ",
                   edges$edge[twice], " edge twice in run ", runs[twice], " (row ", twice,
                   "): ", hint, ".")
  }
  runs
}

spread <- function(values, level) {
  values <- values[!is.na(values)]
  if (length(values) == 0) {
    return(list(est = NA_real_, lwr = NA_real_, upr = NA_real_, sd = NA_real_, n = 0L))
  }
  bounds <- stats::quantile(values, c((1 - level) / 2, 1 - (1 - level) / 2), names = FALSE)
  list(
    est = stats::median(values), lwr = bounds[1], upr = bounds[2],
    sd = if (length(values) > 1) stats::sd(values) else NA_real_, n = length(values)
  )
}

# For each row, the sign that a shift in `value` has when the edge moves in its named
# direction (north, south, west, east, ahead, behind, upper, lower); NA for positions.
edge_direction <- function(edge, value) {
  named <- c(north = 1, east = 1, ahead = 1, upper = 1, south = -1, west = -1, behind = -1,
             lower = -1)
  column <- switch(value,
    shift_north_km = , shift_y_km = , shift_y = , shift_east_km = 1,
    shift_x_km = , shift_x = -1,
    NA_real_
  )
  unname(named[as.character(edge)]) * column
}

# The share of runs (with a value) whose shift goes the edge's named way.
share_toward <- function(values, toward) {
  toward <- rep_len(toward, length(values))
  kept <- !is.na(values)
  if (!any(kept)) {
    return(NA_real_)
  }
  mean(values[kept] * toward[kept] > 0)
}

# Named lists of single values, one per group, to columns.
bind_records <- function(records) {
  columns <- names(records[[1]])
  bound <- lapply(columns, function(column) {
    unlist(lapply(records, .subset2, column), use.names = FALSE)
  })
  names(bound) <- columns
  bound
}

# The slope of `values` against `years`: decimal years at the steps' real times.
least_squares_rate <- function(years, values, level) {
  kept <- !is.na(values)
  years <- as.numeric(years[kept])
  values <- values[kept]
  n <- length(years)
  rate <- se <- NA_real_
  if (n >= 2) {
    centred <- years - mean(years)
    sxx <- sum(centred^2)
    rate <- sum(centred * (values - mean(values))) / sxx
    if (n >= 3) {
      residuals <- values - mean(values) - rate * centred
      se <- sqrt(sum(residuals^2) / (n - 2) / sxx)
    }
  }
  half_width <- if (n >= 3) stats::qt(1 - (1 - level) / 2, n - 2) * se else NA_real_
  list(rate = rate, se = se, lwr = rate - half_width, upr = rate + half_width, n_years = n)
}

edge_values <- c("shift_north_km", "shift_east_km", "shift_y_km", "shift_x_km", "shift_y",
                 "shift_x", "x", "y")

# The column to summarise or draw: `value` checked, or by default the shift along the
# edges' axis with the sign of its direction.
# The shift along the edges' axis with the sign of its direction: north or east in km;
# along a bearing, ahead in km; along a column, up in the column's units.
default_edge_value <- function(edges) {
  kinds <- as.character(edges$edge)
  if ("ahead" %in% kinds || "behind" %in% kinds) {
    return("shift_y_km")
  }
  if ("upper" %in% kinds || "lower" %in% kinds) {
    return("shift_y")
  }
  east <- "west" %in% kinds || "east" %in% kinds
  value <- if (east) "shift_east_km" else "shift_north_km"
  if (!value %in% names(edges)) {
    value <- if (east) "shift_x_km" else "shift_y_km"
  }
  value
}

check_edges_value <- function(edges, value, name = "data") {
  if (!is_edge_table(edges)) {
    argument_error("`", name, "` must be a table of range_edges(), not ", describe(edges), ".")
  }
  if (nrow(edges) == 0) {
    argument_error("`", name, "` has no rows: there is nothing to summarise.")
  }
  if (is.null(value)) {
    value <- default_edge_value(edges)
  }
  if (!is.character(value) || length(value) != 1 || !value %in% edge_values ||
      !value %in% names(edges)) {
    argument_error("`value` must name a column of `", name, "`: one of ",
                   paste0("\"", intersect(edge_values, names(edges)), "\"", collapse = ", "),
                   "; not ", describe(value), ".")
  }
  if (!is.numeric(edges[[value]])) {
    argument_error("Column `", value, "` of `", name, "` must be numeric, not ",
                   describe_column(edges[[value]]), ".")
  }
  value
}

check_level <- function(level) {
  if (!is_single_number(level) || level <= 0 || level >= 1) {
    argument_error("`level` must be a number between 0 and 1, not ", describe(level), ".")
  }
}
