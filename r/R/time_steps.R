# The time steps of result tables. A result has a `time` column of its input's kind: whole
# or decimal years, numbers the user gave, dates, date-times, or a factor of labelled
# periods in time order; and a `year` column where the steps are years (for labels, the
# times the user gave them). A table read back from a CSV may have lost the kind of its
# `time` (it comes back as text) or predate it (only `year`): both are read here, once,
# for the summaries, the rates, the plots and the print header.

# A mean Gregorian year: dates and date-times become years with it, so that rates are per
# year whatever the steps.
days_per_year <- 365.2425

# Every row's time step, of its kind.
table_times <- function(table, name = "data") {
  time <- table[["time"]]
  if (is.null(time)) {
    time <- table[["year"]]
    if (is.null(time)) {
      argument_error("`", name, "` has no `time` column (nor `year`): it needs the time step ",
                     "of every row, as the tables of range_edges() have.")
    }
  }
  if (is.character(time)) {
    time <- time_from_text(time, table[["year"]], name)
  }
  plain_number <- is.numeric(time) && !is.object(time)
  if (!(plain_number || is.factor(time) || inherits(time, c("Date", "POSIXct")))) {
    argument_error("Column `time` of `", name, "` must hold time steps: numbers, dates (Date), ",
                   "date-times (POSIXct) or a factor of labels in time order; not ",
                   describe_column(time), ".")
  }
  unusable <- if (is.factor(time)) is.na(time) else !is.finite(unclass(time))
  if (any(unusable)) {
    row <- which(unusable)[1]
    argument_error("Column `time` of `", name, "` is ", format(time[row]), " in row ", row,
                   ": every row needs a finite time step.")
  }
  time
}

# Text of a time column after a CSV round trip: numbers, dates as "2020-01-06", date-times
# as "2020-01-06 12:00:00" (read as UTC: only the differences between them matter here),
# or labels, put in time order by the `year` column that gives their times.
time_from_text <- function(text, year, name) {
  numbers <- suppressWarnings(as.numeric(text))
  if (!anyNA(numbers)) {
    return(numbers)
  }
  date_form <- "^-?[0-9]{4,}-[0-9]{2}-[0-9]{2}$"
  if (all(grepl(date_form, text))) {
    dates <- as.Date(text, format = "%Y-%m-%d")
    if (!anyNA(dates)) {
      return(dates)
    }
  }
  if (all(grepl("^[0-9]{4,}-[0-9]{2}-[0-9]{2}[ T][0-9]{2}:[0-9]{2}", text))) {
    moments <- as.POSIXct(sub("T", " ", text, fixed = TRUE), tz = "UTC",
                          tryFormats = c("%Y-%m-%d %H:%M:%OS", "%Y-%m-%d %H:%M"),
                          optional = TRUE)
    if (!anyNA(moments)) {
      return(moments)
    }
  }
  if (is.numeric(year) && !is.object(year) && all(is.finite(year)) && !anyNA(text)) {
    pairs <- unique(data.frame(text, year))
    twice <- anyDuplicated(pairs$text)
    if (twice > 0) {
      argument_error("Column `time` of `", name, "` gives the label \"", pairs$text[twice],
                     "\" two times in `year`: each label is one time step.")
    }
    return(factor(text, levels = pairs$text[order(pairs$year)]))
  }
  row <- which(is.na(numbers))[1]
  argument_error("Column `time` of `", name, "` holds text that cannot be read as time (",
                 describe(text[row]), " in row ", row, "): dates as \"2020-01-06\", ",
                 "date-times as \"2020-01-06 12:00:00\", numbers, or labels with their ",
                 "times in a `year` column.")
}

# Every row's time as a decimal year: the `year` column when the table has one; dates and
# date-times from their days, or seconds, since 1970 in mean Gregorian years.
time_in_years <- function(table, name = "data") {
  time <- table_times(table, name)
  if (inherits(time, "Date")) {
    return(1970 + as.numeric(time) / days_per_year)
  }
  if (inherits(time, "POSIXct")) {
    return(1970 + as.numeric(time) / (days_per_year * 86400))
  }
  year <- table[["year"]]
  if (!is.null(year)) {
    if (!is.numeric(year) || is.object(year) || !all(is.finite(year))) {
      argument_error("Column `year` of `", name, "` must hold a finite number in every row: ",
                     "the time of its step in years.")
    }
    return(as.numeric(year))
  }
  if (is.factor(time)) {
    argument_error("`", name, "` has labelled time steps without their times: rates need ",
                   "the time of every label in a `year` column.")
  }
  as.numeric(time)
}

# A number per time step that sorts as the steps do and is equal exactly when they are.
step_key <- function(time) {
  if (is.factor(time)) as.integer(time) else as.numeric(unclass(time))
}

# Every row's step as a rank among the distinct steps, from 1 in time order.
step_rank <- function(time) {
  key <- step_key(time)
  match(key, sort(unique(key)))
}

# Time steps as text, each on its own (a vector of numbers shares no common decimals).
format_steps <- function(time) {
  if (is.factor(time)) {
    return(as.character(time))
  }
  if (inherits(time, c("Date", "POSIXct"))) {
    return(format(time))
  }
  vapply(time, function(value) {
    format(value, digits = 15, scientific = abs(value) >= 1e15)
  }, character(1))
}

# "2003 to 2017, 9 time steps"; NULL for a table without readable steps.
describe_steps <- function(table) {
  time <- tryCatch(table_times(table), tundrel_error = function(e) NULL)
  if (length(time) == 0) {
    return(NULL)
  }
  key <- step_key(time)
  ends <- format_steps(time[c(which.min(key), which.max(key))])
  count <- length(unique(key))
  paste0(if (count == 1) ends[1] else paste(ends[1], "to", ends[2]), ", ", count,
         plural(count, " time step"))
}

# The x axis of a plot over the time steps: numbers, dates and date-times at their real
# times (R draws the axes of dates and date-times itself); labelled periods evenly
# spaced in time order, one tick per label, since periods thousands of years apart and
# others decades apart would crowd their labels at their real times.
time_axis <- function(table, name = "x") {
  time <- table_times(table, name)
  if (is.factor(time)) {
    present <- sort(unique(as.integer(time)))
    return(list(time = time, at = match(as.integer(time), present), limits = c(1, length(present)),
                labels = levels(time)[present], present = present))
  }
  list(time = time, at = as.numeric(unclass(time)),
       limits = range(time))
}

# The positions on that axis of other rows' steps (a summary's, drawn over the edges).
axis_positions <- function(axis, time) {
  if (is.null(axis$labels)) as.numeric(unclass(time)) else match(as.integer(time), axis$present)
}

# The default label of that axis, by the kind of the steps.
time_label <- function(axis) {
  time <- axis$time
  if (inherits(time, "Date")) {
    "Date"
  } else if (inherits(time, "POSIXct")) {
    "Date and time"
  } else if (is.factor(time)) {
    "Period"
  } else {
    "Year"
  }
}
