# Argument checks: each returns the value as the glue takes it, or stops with a message
# that names the argument, says what it must be and shows what was given.

# What was given, in a few words.
describe <- function(value) {
  if (is.null(value)) {
    return("NULL")
  }
  kind <- if (is.atomic(value)) paste(typeof(value), "vector") else class(value)[1]
  kind <- with_article(kind)
  if (length(value) != 1) {
    return(sprintf("%s of length %d", kind, length(value)))
  }
  if (is.atomic(value) && is.na(value)) {
    return("NA")
  }
  if (is.character(value)) {
    return(encodeString(value, quote = "\""))
  }
  if (is.numeric(value) || is.logical(value)) {
    return(format(value, digits = 15))
  }
  kind
}

with_article <- function(kind) {
  paste(if (grepl("^[aeiou]", kind, ignore.case = TRUE)) "an" else "a", kind)
}

is_single_number <- function(value) {
  is.numeric(value) && length(value) == 1 && !is.na(value) && is.finite(value)
}

check_file <- function(file, name = "file") {
  if (!is.character(file) || length(file) != 1 || is.na(file)) {
    argument_error("`", name, "` must be the path of an MP file (one string), not ",
                   describe(file), ".")
  }
  file
}

check_files <- function(files, name = "file") {
  if (!is.character(files) || anyNA(files)) {
    argument_error("`", name, "` must be paths of MP files (a character vector without NA), ",
                   "not ", describe(files), ".")
  }
  files
}

# Whole numbers go to the glue as R integers; without `max`, the largest R integer is
# the bound but the message leaves it out.
check_whole <- function(value, name, min, max = NULL) {
  upper <- if (is.null(max)) .Machine$integer.max else max
  if (!is_single_number(value) || value != trunc(value) || value < min || value > upper) {
    range <- if (is.null(max)) {
      paste("of at least", format(min, scientific = FALSE))
    } else {
      paste("from", format(min, scientific = FALSE), "to", format(max, scientific = FALSE))
    }
    argument_error("`", name, "` must be a whole number ", range, ", not ", describe(value), ".")
  }
  as.integer(value)
}

check_start_year <- function(start_year, fun = "range_edges") {
  if (is.null(start_year)) {
    argument_error("`start_year` is required with MP files: the year of the first ",
                   "population value of every patch, as in ", fun, "(file, start_year = 1990).")
  }
  check_whole(start_year, "start_year", -.Machine$integer.max, .Machine$integer.max)
}

check_flag <- function(value, name) {
  if (!is.logical(value) || length(value) != 1 || is.na(value)) {
    argument_error("`", name, "` must be TRUE or FALSE, not ", describe(value), ".")
  }
  value
}

smoothing_types <- c("none", "sma", "exp", "smm")

# The settings of an edge analysis, checked once for any number of files.
edge_settings <- function(axis, threshold, burn_in, min_occupied_years, smoothing, window) {
  axis <- read_axis(axis)
  if (!is_single_number(threshold) || threshold <= 0 || threshold > 1) {
    argument_error("`threshold` must be a number above 0 and at most 1 (the share of a ",
                   "year's population in each edge), not ", describe(threshold), ".")
  }
  if (identical(smoothing, smoothing_types)) {
    smoothing <- "none"
  }
  if (!is.character(smoothing) || length(smoothing) != 1 || !smoothing %in% smoothing_types) {
    argument_error("`smoothing` must be one of \"none\", \"sma\", \"exp\" or \"smm\", not ",
                   describe(smoothing), ".")
  }
  if (smoothing == "none") {
    if (!is.null(window)) {
      argument_error("`window` is used only for smoothing: leave it NULL with ",
                     "smoothing = \"none\", or choose \"sma\", \"exp\" or \"smm\".")
    }
    window <- 0L
  } else if (is.null(window)) {
    argument_error("`window` is required with smoothing = \"", smoothing,
                   "\": a whole number of years, at least 1.")
  } else {
    window <- check_whole(window, "window", 1)
  }
  list(
    axis = axis$axis,
    axis_kind = axis$kind,
    axis_column = axis$column,
    bearing = axis$bearing,
    threshold = as.double(threshold),
    burn_in = check_whole(burn_in, "burn_in", 0),
    min_occupied_years = check_whole(min_occupied_years, "min_occupied_years", 0),
    smoothing = smoothing,
    window = window
  )
}

# Arguments that no parameter took: misspelt, or meant for another function.
check_no_more <- function(..., fun) {
  if (...length() > 0) {
    given <- ...names()
    given <- if (is.null(given)) rep("", ...length()) else given
    given <- ifelse(given == "", "an unnamed argument", paste0("`", given, "`"))
    argument_error(fun, "() takes no ", paste(unique(given), collapse = ", "),
                   ": see ?", fun, " for its arguments.")
  }
}

check_missing_data <- function(missing, fun) {
  if (missing) {
    argument_error("`data` is required: MP file paths, what read_mp() returns, a data frame, ",
                   "a list of data frames or a terra SpatRaster, as in ", fun,
                   "(file, start_year = 1990).")
  }
}
