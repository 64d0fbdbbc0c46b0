# The time steps of an input. The library counts time in whole steps: whole-number years
# go to it as they are (gaps, signs and sizes as the data holds them), and every other
# kind of time (dates, date-times, decimal or very large numbers, labels with the times
# the user gave) goes as its rank in time order, 1 for the earliest. The result's `time`
# column turns the steps back into the input's own times.

# A column of times, checked, as list(steps, time): `steps` for the library, `time` what
# step_times() needs to turn steps back (the kind, and for ranked kinds the distinct times
# in order). `times` names the time of each label, for a column of labels.
time_column <- function(values, column, name, times = NULL) {
  what <- column_name(column, if (column %in% c("year", "time")) column else "time", name)
  if (is.factor(values) || is.character(values)) {
    return(label_times(values, what, times))
  }
  if (!is.null(times)) {
    argument_error("`times` gives the times of labels, but ", what, " holds ",
                   describe_column(values), ": leave `times` out.")
  }
  if (inherits(values, "POSIXt")) {
    values <- as.POSIXct(values)
    kind <- "POSIXct"
  } else if (inherits(values, "Date")) {
    kind <- "Date"
  } else if (is.numeric(values) && !is.object(values)) {
    kind <- "numbers"
  } else {
    argument_error(what, " must hold years, other numbers, dates (Date), date-times (POSIXct) ",
                   "or labels, not ", describe_column(values), ".")
  }
  number <- unclass(values)
  missing <- first_na(as.double(number))
  if (missing > 0) {
    argument_error(what, " is NA in row ", missing, ": every row needs its time.")
  }
  if (!all(is.finite(number))) {
    row <- which(!is.finite(number))[1]
    argument_error(what, " is ", number[row], " in row ", row, ": times must be finite.")
  }
  if (kind == "numbers" && is_whole_years(number)) {
    return(list(steps = number, time = list(kind = "years")))
  }
  ranked_times(values, number, kind)
}

is_whole_years <- function(number) {
  is.integer(number) ||
    (all(number == trunc(number)) && all(abs(number) <= .Machine$integer.max))
}

# Steps by rank: the distinct times in order, and each value's place among them.
ranked_times <- function(values, number, kind) {
  distinct <- sort(unique(number))
  steps <- match(number, distinct)
  order_values <- values[match(distinct, number)]
  list(steps = steps, time = list(kind = kind, values = order_values))
}

# Labels ("LGM", "mid-Holocene", "present") with the times that `times` gives them, by
# name. Two labels at one time would be one step with two names: refused.
label_times <- function(values, what, times) {
  labels <- if (is.factor(values)) as.character(values) else values
  missing <- first_na(labels)
  if (missing > 0) {
    argument_error(what, " is NA in row ", missing, ": every row needs its time.")
  }
  distinct <- unique(labels)
  if (is.null(times)) {
    argument_error(what, " holds labels (", label_list(distinct), "): give the time of each ",
                   "with `times`, as times = c(", label_example(distinct), ").")
  }
  if (!is.numeric(times) || is.null(names(times)) || anyNA(times) || !all(is.finite(times)) ||
        anyDuplicated(names(times))) {
    argument_error("`times` must name the time of each label once, as c(",
                   label_example(distinct), "), not ", describe(times), ".")
  }
  unknown <- setdiff(distinct, names(times))
  if (length(unknown) > 0) {
    argument_error("`times` gives no time for the label \"", unknown[1], "\" of ", what, ".")
  }
  number <- unname(times[distinct])
  if (anyDuplicated(number)) {
    twice <- number[anyDuplicated(number)]
    argument_error("`times` gives two labels the same time, ", twice, " (",
                   label_list(distinct[number == twice]), "): each time step needs one label.")
  }
  rank <- order(number)
  level_order <- distinct[rank]
  steps <- match(labels, level_order)
  list(steps = steps, time = list(
    kind = "labels",
    values = factor(level_order, levels = level_order),
    years = number[rank]
  ))
}

label_list <- function(labels) {
  shown <- utils::head(labels, 4)
  paste0(paste0("\"", shown, "\"", collapse = ", "), if (length(labels) > 4) ", ...")
}

label_example <- function(labels) {
  shown <- utils::head(labels, 2)
  paste0(paste0("\"", shown, "\" = ", c(-21000, -6000)[seq_along(shown)], collapse = ", "),
         if (length(labels) > 2) ", ...")
}

# The time of each layer of a raster, as a time column would give them: `times` when given
# (one per layer: numbers, Date or POSIXct), else terra::time() of any kind it holds.
layer_times <- function(raster, times) {
  layers <- terra::nlyr(raster)
  if (is.null(times)) {
    times <- raster_time(raster)
  }
  if (length(times) != layers) {
    argument_error("`times` must give one time per layer of the raster (", layers, "), not ",
                   describe(times), ".")
  }
  if (!(is.numeric(times) || inherits(times, c("Date", "POSIXt"))) || is.factor(times)) {
    argument_error("`times` must be numbers (years), dates or date-times, one per layer, not ",
                   describe(times), ".")
  }
  number <- unclass(if (inherits(times, "POSIXt")) as.POSIXct(times) else times)
  if (anyNA(number) || !all(is.finite(number))) {
    argument_error("`times` must be finite, one per layer; layer ", which(!is.finite(number))[1],
                   " has ", describe(times[which(!is.finite(number))[1]]), ".")
  }
  if (anyDuplicated(number)) {
    twice <- anyDuplicated(number)
    argument_error("The raster's layers must each be one time step, but layers ",
                   match(number[twice], number), " and ", twice, " are both at ",
                   format(times[twice]), " (`times`).")
  }
  time_column(times, "time", "the raster")
}

raster_time <- function(raster) {
  info <- terra::timeInfo(raster)
  if (!isTRUE(info$time)) {
    argument_error("`times` is required: the raster's layers have no time. Give one time per ",
                   "layer (years, dates or date-times), or set them with terra::time().")
  }
  time <- terra::time(raster)
  if (info$step == "months") {
    argument_error("`times` is required: the raster's times are months of no particular year. ",
                   "Give one time per layer (years, dates or date-times).")
  }
  time
}

# The result's time columns for the library's steps: `time` of the input's kind, and
# `year` where the steps are years (numbers, or the times of labels).
step_times <- function(steps, time) {
  if (time$kind == "years") {
    return(list(time = steps, year = steps))
  }
  values <- time$values[steps]
  year <- switch(time$kind,
    numbers = values,
    labels = time$years[steps],
    NULL
  )
  list(time = values, year = year)
}

# The kind of time of a call's results: one per call, so that the runs' rows bind into one
# column. Whole years and other numbers mix (as numbers); other kinds do not.
time_kind_of <- function(sources) {
  kinds <- unique(vapply(sources, function(source) source$time$kind, character(1)))
  if (length(kinds) == 1) {
    return(kinds)
  }
  if (all(kinds %in% c("years", "numbers"))) {
    return("numbers")
  }
  argument_error("The tables of `data` hold times of different kinds (",
                 paste(kinds, collapse = ", "), "): give them times of one kind.")
}
