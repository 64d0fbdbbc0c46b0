#' Edge shifts across replicate runs
#'
#' Summarises a value of [range_edges()]'s table across its files, for every year and
#' edge: the median and a central interval of the files' values, their standard
#' deviation and their count.
#'
#' @param edges What [range_edges()] returns, usually for several files (the replicate runs
#'   of one scenario).
#' @param value Name of the numeric column to summarise: `"shift_y_km"` (default),
#'   `"shift_x_km"`, `"shift_x"`, `"shift_y"`, `"x"` or `"y"`.
#' @param level Share of the files' values that lies between `lwr` and `upr`.
#' @return A data frame, one row per year and edge in the order of `edges`: `year`, `edge`,
#'   `est` (the median), `lwr` and `upr` (the quantiles at (1 - level) / 2 and
#'   1 - (1 - level) / 2, [stats::quantile()]'s default type 7), `se` (the standard
#'   deviation of the files' values), and `n` (the number of files whose value is not NaN,
#'   the only ones counted). With no such file the statistics are `NA`; with one, `se` is.
#' @examples
#' example <- system.file("extdata", "valley.mp", package = "tundrel")
#' edges <- range_edges(c(example, example), start_year = 1990)
#' head(summarise_edges(edges))
#' @export
summarise_edges <- function(edges, value = "shift_y_km", level = 0.95) {
  check_edges_value(edges, value)
  check_level(level)
  groups <- split(
    seq_len(nrow(edges)),
    interaction(edges$year, edges$edge, drop = TRUE, lex.order = TRUE)
  )
  first <- vapply(groups, `[`, integer(1), 1)
  statistics <- lapply(groups, function(rows) spread(edges[[value]][rows], level))
  data.frame(
    year = edges$year[first],
    edge = edges$edge[first],
    bind_records(statistics),
    row.names = NULL
  )
}

#' Rates of edge shift
#'
#' Fits, for every file and edge, a least-squares line to a value of [range_edges()]'s
#' table against the year: the rate at which the edge moved.
#'
#' @inheritParams summarise_edges
#' @param summarise With `TRUE`, also summarise the files' rates per edge, as
#'   [summarise_edges()] summarises values per year.
#' @return A data frame, one row per file and edge in the order of `edges` (a file is
#'   a run of rows with the same `file` in year order): `file`, `edge`,
#'   `rate` (the slope, in units of `value` per year), `se` (its standard error), `lwr` and
#'   `upr` (the interval of level `level` from Student's t with `n_years` - 2 degrees of
#'   freedom) and `n_years` (the years whose value is not NaN; the others are left out).
#'   Fewer than two years give no rate, fewer than three no standard error (`NA`).
#'   With `summarise = TRUE`, a list of that data frame (`rates`) and of the rates'
#'   summary per edge (`summary`: `edge`, `est`, `lwr`, `upr`, `se`, `n`).
#' @examples
#' example <- system.file("extdata", "valley.mp", package = "tundrel")
#' edge_shift_rate(range_edges(example, start_year = 1990))
#' @export
edge_shift_rate <- function(edges, value = "shift_y_km", level = 0.95, summarise = FALSE) {
  check_edges_value(edges, value)
  check_level(level)
  summarise <- check_flag(summarise, "summarise")
  # A file's rows come in year order, north before south; a row that does not follow on
  # from the one before starts another file, so a file given twice counts twice, as it
  # does in summarise_edges().
  order_key <- 2 * edges$year + (as.character(edges$edge) == "south")
  n <- nrow(edges)
  file_run <- cumsum(c(TRUE, edges$file[-1] != edges$file[-n] | order_key[-1] <= order_key[-n]))
  groups <- split(
    seq_len(nrow(edges)),
    interaction(file_run, edges$edge, drop = TRUE, lex.order = TRUE)
  )
  first <- vapply(groups, `[`, integer(1), 1)
  fits <- lapply(groups, function(rows) {
    least_squares_rate(edges$year[rows], edges[[value]][rows], level)
  })
  rates <- data.frame(
    file = edges$file[first],
    edge = edges$edge[first],
    bind_records(fits),
    row.names = NULL
  )
  if (!summarise) {
    return(rates)
  }
  by_edge <- split(seq_len(nrow(rates)), rates$edge, drop = TRUE)
  summary <- data.frame(
    edge = rates$edge[vapply(by_edge, `[`, integer(1), 1)],
    bind_records(lapply(by_edge, function(rows) spread(rates$rate[rows], level))),
    row.names = NULL
  )
  list(rates = rates, summary = summary)
}

spread <- function(values, level) {
  values <- values[!is.na(values)]
  if (length(values) == 0) {
    return(list(est = NA_real_, lwr = NA_real_, upr = NA_real_, se = NA_real_, n = 0L))
  }
  bounds <- stats::quantile(values, c((1 - level) / 2, 1 - (1 - level) / 2), names = FALSE)
  list(
    est = stats::median(values), lwr = bounds[1], upr = bounds[2],
    se = if (length(values) > 1) stats::sd(values) else NA_real_, n = length(values)
  )
}

# Named lists of single values, one per group, to a data frame with one row per group.
bind_records <- function(records) {
  columns <- names(records[[1]])
  bound <- lapply(columns, function(column) {
    unlist(lapply(records, .subset2, column), use.names = FALSE)
  })
  names(bound) <- columns
  as.data.frame(bound)
}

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

edge_values <- c("shift_y_km", "shift_x_km", "shift_x", "shift_y", "x", "y")

check_edges_value <- function(edges, value, name = "edges") {
  if (!is.data.frame(edges) || !all(c("file", "year", "edge") %in% names(edges))) {
    argument_error("`", name, "` must be a table of range_edges(), not ", describe(edges), ".")
  }
  if (nrow(edges) == 0) {
    argument_error("`", name, "` has no rows: there is nothing to summarise.")
  }
  if (!is.character(value) || length(value) != 1 || !value %in% edge_values ||
      !value %in% names(edges)) {
    argument_error("`value` must name a column of `", name, "`: one of ",
                   paste0("\"", edge_values, "\"", collapse = ", "), "; not ", describe(value), ".")
  }
}

check_level <- function(level) {
  if (!is_single_number(level) || level <= 0 || level >= 1) {
    argument_error("`level` must be a number between 0 and 1, not ", describe(level), ".")
  }
}
