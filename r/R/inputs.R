# What every analysis does with `data`, whatever its kind: it becomes a list of sources,
# one per run of the result. A source is a file (its path and start year) or a table (its
# columns by role, its resolution and which way its y grows), with the label that the
# result's `file` column shows. Arguments that do not apply to the kind of `data` at hand
# are refused, so that a misplaced one never goes unnoticed.

input_kind <- function(data) {
  if (is.character(data)) {
    "files"
  } else if (inherits(data, "tundrel_mp")) {
    "mp"
  } else if (is.data.frame(data)) {
    "table"
  } else if (inherits(data, "SpatRaster")) {
    "raster"
  } else if (is.list(data) && !is.object(data)) {
    "tables"
  } else {
    argument_error("`data` must be paths of MP files, what read_mp() returns, a data frame, a ",
                   "list of data frames or a terra SpatRaster, not ", describe(data), ".")
  }
}

kind_names <- c(files = "MP files", mp = "what read_mp() returns", table = "a data frame",
                tables = "a list of data frames", raster = "a raster")

# Which arguments each kind takes, besides the settings of the analysis.
kind_arguments <- list(
  files = c("start_year", "label"),
  mp = "label",
  table = c("resolution", "y_grows", "columns", "times", "crs", "values", "label"),
  tables = c("resolution", "y_grows", "columns", "times", "crs", "values", "label"),
  raster = c("resolution", "y_grows", "times", "values", "label")
)

refusal_hints <- c(
  start_year = "the years come with the data (a table's `year` column, what read_mp() read)",
  resolution = "an MP file gives its own (its \"cell length\" line; 1 km without one)",
  y_grows = "the y of an MP file grows southward",
  columns = "it names the columns of data frames",
  times = "it gives the times of a raster's layers, or of a table's labels",
  crs = "a raster carries its own (terra::crs()), and an MP file is planar",
  values = "an MP file's populations are counts"
)

# `given` holds the arguments the caller gave (NULL for those not given).
analysis_inputs <- function(data, given, fun) {
  kind <- input_kind(data)
  given <- Filter(Negate(is.null), given)
  refused <- setdiff(names(given), c(kind_arguments[[kind]], "axis_column"))
  if (length(refused) > 0) {
    argument_error("With ", kind_names[[kind]], ", ", fun, "() takes no `", refused[1], "`: ",
                   refusal_hints[[refused[1]]], ".")
  }
  y_grows <- check_y_grows(given$y_grows)
  sources <- switch(kind,
    files = file_sources(data, given$start_year, given$label, fun),
    mp = list(mp_source(data, given$label)),
    table = list(table_source(data, given, "`data`")),
    tables = list_sources(data, given),
    raster = list(raster_source(data, given, stream = fun == "range_edges",
                                 areas = fun == "range_change"))
  )
  if (kind %in% c("files", "mp")) {
    y_grows <- "south"
  }
  # The start year of files, or of the file that a collection was read from.
  start_year <- switch(kind, files = sources[[1]]$start_year, mp = data$start_year, NULL)
  if (kind %in% c("files", "mp")) {
    time_kind <- "years"
    lonlat <- FALSE
  } else {
    time_kind <- time_kind_of(sources)
    lonlat <- unique(vapply(sources, `[[`, logical(1), "lonlat"))
    y_grows <- sources[[1]]$y_grows
  }
  list(kind = kind, sources = sources, y_grows = y_grows, start_year = start_year,
       labels = vapply(sources, `[[`, character(1), "label"), time_kind = time_kind,
       lonlat = lonlat)
}

check_y_grows <- function(y_grows) check_choice(y_grows, c("north", "south"), "y_grows")

# One of `choices`, the first when not given (NULL, or the default vector itself).
check_choice <- function(value, choices, name) {
  if (is.null(value) || identical(value, choices)) {
    return(choices[1])
  }
  if (!is.character(value) || length(value) != 1 || !value %in% choices) {
    argument_error("`", name, "` must be ", paste0("\"", choices, "\"", collapse = " or "),
                   ", not ", describe(value), ".")
  }
  value
}

check_labels <- function(label, count, what) {
  if (!is.character(label) || length(label) != count || anyNA(label)) {
    argument_error("`label` must give one string per ", what, " (", count, "), not ",
                   describe(label), ".")
  }
  label
}

file_sources <- function(files, start_year, label, fun) {
  files <- check_files(files, "data")
  start_year <- check_start_year(start_year, fun)
  labels <- if (is.null(label)) files else check_labels(label, length(files), "file")
  lapply(seq_along(files), function(i) {
    list(file = path.expand(files[i]), path = files[i], start_year = start_year,
         label = labels[i], time = list(kind = "years"), lonlat = FALSE)
  })
}

mp_source <- function(mp, label) {
  source <- collection_rows(mp)
  label <- if (!is.null(label)) {
    check_labels(label, 1, "collection")
  } else if (is.character(mp$file) && length(mp$file) == 1) {
    mp$file
  } else {
    "data"
  }
  c(source, list(label = label, y_grows = "south", collection = TRUE,
                time = list(kind = "years"), lonlat = FALSE))
}

table_source <- function(data, given, name, label = NULL) {
  if (is.null(label)) {
    label <- if (is.null(given$label)) "data" else check_labels(given$label, 1, "data frame")
  }
  values <- check_values(given$values)
  input <- table_input(data, resolved_columns(given$columns), label, name, given$times)
  if (!is.null(given$axis_column)) {
    input <- with_axis_column(input, data, given$axis_column, name)
  }
  coordinates <- table_coordinates(given$crs, given$resolution, input$x, input$y, name)
  y_grows <- coordinate_y_grows(given$y_grows, coordinates)
  if (values == "density") {
    input$abundance <- densities_times_areas(input, coordinates, name)
  }
  c(input, list(resolution = if (coordinates$lonlat) 1 else coordinates$km,
                lonlat = coordinates$lonlat, y_grows = y_grows))
}

# A table whose axis is one of its columns: its values, and, without site ids, sites
# coded by place, since the axis takes the place of y.
with_axis_column <- function(input, data, column, name) {
  if (!column %in% names(data)) {
    argument_error("`axis` names the column `", column, "`, which ", name, " lacks.")
  }
  values <- number_column(data[[column]], column, "axis", name)
  missing <- first_na(values)
  if (missing > 0) {
    argument_error(column_name(column, "axis", name), " is NA in row ", missing, ": every ",
                   "row needs its place on the axis.")
  }
  input$axis_values <- as.double(values)
  if (is.null(input$site)) {
    place <- complex(real = input$x, imaginary = input$y)
    input$site <- match(place, unique(place))
  }
  input
}

# In longitude and latitude y is the latitude, which grows north.
coordinate_y_grows <- function(y_grows, coordinates) {
  if (coordinates$lonlat && identical(y_grows, "south")) {
    argument_error("In longitude and latitude y is the latitude, which grows north: leave ",
                   "`y_grows` out.")
  }
  check_y_grows(y_grows)
}

check_values <- function(values) check_choice(values, c("count", "density"), "values")

# A table's densities weighted by the area of their site: its `area` column, or the same
# area for every site where the coordinates are planar.
densities_times_areas <- function(input, coordinates, name) {
  if (is.null(input$area)) {
    if (coordinates$lonlat) {
      argument_error(name, " holds densities in longitude and latitude, where sites differ in ",
                     "area: give each row's area in an `area` column (square kilometres, or ",
                     "any unit, the same for every row).")
    }
    return(input$abundance)
  }
  bad <- which(!(input$area > 0 & is.finite(input$area)) & !is.na(input$abundance))[1]
  if (!is.na(bad)) {
    argument_error("The area of row ", bad, " of ", name, " is ", input$area[bad], ": ",
                   "densities need an area above 0.")
  }
  input$abundance * input$area
}

list_sources <- function(data, given) {
  if (length(data) == 0) {
    argument_error("`data` is an empty list: give at least one data frame.")
  }
  labels <- if (is.null(given$label)) {
    default_labels(data)
  } else {
    check_labels(given$label, length(data), "data frame")
  }
  resolved_columns(given$columns) # checked once, before any table
  lapply(seq_along(data), function(i) {
    table_source(data[[i]], given, sprintf("`data[[%d]]`", i), labels[i])
  })
}

# A raster: streamed a layer at a time by range_edges(), or as a table for the others;
# with `areas`, the table gives each cell's area (km²).
raster_source <- function(raster, given, stream, areas = FALSE) {
  label <- if (is.null(given$label)) "data" else check_labels(given$label, 1, "raster")
  values <- check_values(given$values)
  steps <- layer_times(raster, given$times)
  coordinates <- raster_coordinates(raster, given$resolution)
  y_grows <- coordinate_y_grows(given$y_grows, coordinates)
  cell_areas <- if (values == "density" || areas) row_areas(raster, coordinates)
  weights <- if (values == "density") cell_areas
  source <- list(label = label, time = steps$time,
                 resolution = if (coordinates$lonlat) 1 else coordinates$km,
                 lonlat = coordinates$lonlat, y_grows = y_grows)
  if (stream) {
    return(c(source, list(raster = raster, steps = steps$steps, row_weights = weights)))
  }
  table <- raster_table(raster, steps$steps, label, weights)
  if (areas) {
    table$area <- cell_areas[terra::rowFromY(raster, table$y)]
  }
  c(table, source)
}

check_resolution <- function(resolution) {
  if (is.null(resolution)) {
    return(1)
  }
  if (!is_single_number(resolution) || resolution <= 0) {
    argument_error("`resolution` must be a number above 0 (kilometres per coordinate unit), ",
                   "not ", describe(resolution), ".")
  }
  as.double(resolution)
}

# The library's rows for one source: of_file(path, start_year) or of_table(table, source).
# A file from which the library reads no patch is not an MP file, whatever else the
# library then says about it (nothing to report, or no year at all).
source_rows <- function(source, of_file, of_table) {
  if (!is.null(source$file)) {
    rows <- of_file(source$file, source$start_year)
    if ((!is.null(rows$error) || length(rows$year) == 0) && has_no_patches(source$file)) {
      not_mp_error(source$path)
    }
    return(from_library(rows))
  }
  if (length(source$x) == 0) {
    stop(tundrel_condition(paste0(
      "The table has no rows: it needs one row per site and year, with the columns x, y, ",
      "year and abundance."
    )))
  }
  rows <- of_table(table_args(source), source)
  if (isTRUE(source$collection) && !is.null(rows$error)) {
    # The rows the library numbers are those of the collection's populations.
    rows$error <- sub("^Table row ([0-9]+):", "Row \\1 of `data$populations`:", rows$error)
  }
  from_library(rows)
}

has_no_patches <- function(file) {
  tables <- mp_tables(file, 0L)
  is.null(tables$error) && length(tables$patches$patch) == 0
}
