# The results of the analyses: data frames with a class of their own, which print with a
# header that says what they hold (the inputs, the time steps, the settings) above their
# first rows, shown without the file column that would repeat a long path on every row.

new_result <- function(table, class, settings) {
  structure(table, class = c(class, "data.frame"), settings = settings)
}

result_titles <- c(
  tundrel_edges = "Range edges", tundrel_centroids = "Population centroids",
  tundrel_areas = "Minimum convex polygon areas", tundrel_rates = "Edge shift rates",
  tundrel_summary = "Summary across runs", tundrel_range = "Range change",
  tundrel_quantiles = "Edge positions at quantiles"
)

#' Print a result of the package
#'
#' Prints what an analysis returned: a header that gives its inputs, its time
#' steps and its settings, the runs with their files (or labels), and the first
#' rows without the `file` column, which the run numbers stand for.
#'
#' The time steps are given in the input's own terms, the first and the last
#' with their count: "2003 to 2017, 9 time steps" for years,
#' "2020-01-06 to 2020-12-28, 52 time steps" for dates, "LGM to 2070, 4 time
#' steps" for labelled periods. The steps need not be evenly spaced: the count
#' is that of the distinct steps the result holds.
#'
#' @param x A result of [range_edges()], [population_centroids()],
#'   [mcp_areas()], [edge_shift_rate()], [summarise_edges()] or
#'   [edge_quantiles()].
#' @param n How many rows to show; `Inf` for all.
#' @param ... Passed on to [print.data.frame()].
#' @return `x`, invisibly.
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' print(range_edges(c(valley, valley), 1990), n = 4)
#' @name print.tundrel_edges
#' @export
print.tundrel_edges <- function(x, n = 10, ...) {
  print_result(x, n, ...)
}

#' @rdname print.tundrel_edges
#' @export
print.tundrel_centroids <- function(x, n = 10, ...) {
  print_result(x, n, ...)
}

#' @rdname print.tundrel_edges
#' @export
print.tundrel_areas <- function(x, n = 10, ...) {
  print_result(x, n, ...)
}

#' @rdname print.tundrel_edges
#' @export
print.tundrel_rates <- function(x, n = 10, ...) {
  print_result(x, n, ...)
}

#' @rdname print.tundrel_edges
#' @export
print.tundrel_summary <- function(x, n = 10, ...) {
  print_result(x, n, ...)
}

print_result <- function(x, n, ...) {
  if (!(identical(n, Inf) || (is_single_number(n) && n >= 0))) {
    argument_error("`n` must be a number of rows, at least 0, or Inf, not ", describe(n), ".")
  }
  cat(result_header(x), sep = "\n")
  shown <- x[names(x) != "file"]
  class(shown) <- "data.frame"
  attr(shown, "settings") <- NULL
  attr(shown, "failed") <- NULL
  rows <- nrow(shown)
  if (rows > 0 && ncol(shown) > 0) {
    print.data.frame(shown[seq_len(min(n, rows)), , drop = FALSE], ...)
  }
  if (rows > n) {
    cat("# ", rows - n, " more row", if (rows - n > 1) "s", ": print(x, n = Inf) shows all\n",
        sep = "")
  }
  failed <- attr(x, "failed")
  if (is.data.frame(failed) && nrow(failed) > 0) {
    cat("# Left out (attr(x, \"failed\")): ", paste(basename(failed$file), collapse = ", "),
        "\n", sep = "")
  }
  invisible(x)
}

result_header <- function(x) {
  settings <- attr(x, "settings")
  title <- result_titles[[intersect(class(x), names(result_titles))[1]]]
  runs <- run_ids(x)
  count <- length(unique(runs))
  what <- if (inherits(x, "tundrel_summary")) {
    paste0("of ", settings$value, " over ", settings$runs, plural(settings$runs, " run"))
  } else {
    paste0("of ", count, plural(count, " run"))
  }
  steps <- describe_steps(x)
  lines <- paste0("# ", title, " ", what, if (!is.null(steps)) paste0(", ", steps), ": ",
                  nrow(x), plural(nrow(x), " row"))
  settings_text <- describe_settings(settings)
  if (nzchar(settings_text)) {
    lines <- c(lines, strwrap(settings_text, width = getOption("width") - 2, prefix = "# "))
  }
  if ("file" %in% names(x) && count > 0) {
    first <- !duplicated(runs)
    files <- paste0(runs[first], " = ", basename(x$file[first]))
    if (length(files) > 6) {
      files <- c(files[1:5], paste0("... (", length(files) - 5, " more)"))
    }
    lines <- c(lines, strwrap(paste("Runs:", paste(files, collapse = ", ")),
                              width = getOption("width") - 2, prefix = "# "))
  }
  lines
}

plural <- function(count, word) if (identical(as.numeric(count), 1)) word else paste0(word, "s")

describe_settings <- function(settings) {
  if (is.null(settings)) {
    return("")
  }
  if (identical(settings$axis_kind, "column")) {
    settings$axis <- settings$axis_column
  } else if (identical(settings$axis_kind, "bearing")) {
    settings$axis <- settings$bearing
  }
  if (identical(settings$values, "count")) {
    settings$values <- NULL
  }
  if (isTRUE(settings$lonlat)) {
    settings$coordinates <- "longitude and latitude"
  }
  shown <- settings[intersect(
    c("data", "start_year", "axis", "threshold", "burn_in", "min_occupied_years", "smoothing",
      "window", "y_grows", "coordinates", "values", "weighted", "value", "level",
      "occupied_above", "both_times"),
    names(settings)
  )]
  shown <- Filter(Negate(is.null), shown)
  if (!is.null(shown$start_year)) {
    shown$y_grows <- NULL # that of MP files
  }
  if (identical(shown$smoothing, "none")) {
    shown$window <- NULL
  }
  text <- vapply(names(shown), function(name) {
    value <- shown[[name]]
    paste0(name, " ", if (is.character(value)) encodeString(value, quote = "\"") else format(value))
  }, character(1))
  paste(text, collapse = ", ")
}

# The run of every row: its own column, or, in a table without one (read back from a
# CSV, say), each file one run.
run_ids <- function(x) {
  if ("run" %in% names(x)) {
    return(x$run)
  }
  if ("file" %in% names(x)) {
    return(match(x$file, unique(x$file)))
  }
  rep(1L, nrow(x))
}
