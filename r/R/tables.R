# Tables in long form, one row per site and year: data frames, lists of them, and what
# rasters become. R checks the columns and codes the sites; the library's table loader
# turns the rows into patches, refusing bad rows by number, and from there the analysis
# is the one of MP files.

#' @rdname range_edges
#' @export
range_edges.data.frame <- function(data, axis = "Y", threshold = 0.1, burn_in = 0,
                                   min_occupied_years = 0,
                                   smoothing = c("none", "sma", "exp", "smm"), window = NULL,
                                   resolution = 1, y_grows = c("north", "south"),
                                   columns = NULL, label = "data", ...) {
  check_no_more(..., kind = "a data frame")
  settings <- edge_settings(axis, threshold, burn_in, min_occupied_years, smoothing, window)
  frame <- table_settings(resolution, y_grows)
  input <- table_input(data, resolved_columns(columns), check_label(label), "`data`")
  tundrel_edges(edges_of_table(input, settings, frame))
}

#' @rdname range_edges
#' @export
range_edges.list <- function(data, axis = "Y", threshold = 0.1, burn_in = 0,
                             min_occupied_years = 0, smoothing = c("none", "sma", "exp", "smm"),
                             window = NULL, resolution = 1, y_grows = c("north", "south"),
                             columns = NULL, label = NULL, on_error = c("stop", "warn"),
                             chunk_size = NULL, ...) {
  check_no_more(..., kind = "a list of data frames")
  settings <- edge_settings(axis, threshold, burn_in, min_occupied_years, smoothing, window)
  frame <- table_settings(resolution, y_grows)
  inputs <- table_inputs(data, columns, label)
  on_error <- check_on_error(on_error)
  chunk_size <- check_chunk_size(chunk_size)
  edges <- run_batch(
    inputs, vapply(inputs, `[[`, character(1), "label"), table_edge_worker(settings, frame),
    empty = edge_table(character(0), empty_edge_rows), on_error, chunk_size
  )
  tundrel_edges(edges)
}

tundrel_edges <- function(edges) {
  class(edges) <- c("tundrel_edges", "data.frame")
  edges
}

# Made here, as edge_worker() is, so that the futures carry the settings and no more.
table_edge_worker <- function(settings, frame) {
  force(settings)
  force(frame)
  function(input) edges_of_table(input, settings, frame)
}

# The library takes y growing southward; for a table whose y grows northward it loads the
# patches at -y, and the edge centres come back here in the table's own y. The shifts need
# nothing: -(a) minus -(b) is b minus a, exactly, which is a move north when positive.
edges_of_table <- function(input, settings, frame) {
  rows <- from_library(edges_of(frame_source(input, frame), settings))
  if (frame$load == "north") {
    rows$y <- -rows$y
  }
  edge_table(input$label, rows)
}

# Arguments that no parameter took: misspelt, or meant for another kind of data.
check_no_more <- function(..., kind) {
  if (...length() > 0) {
    given <- ...names()
    given <- if (is.null(given)) rep("", ...length()) else given
    given <- ifelse(given == "", "an unnamed argument", paste0("`", given, "`"))
    argument_error("With ", kind, ", range_edges() takes no ", paste(unique(given), collapse = ", "),
                   ": see ?range_edges for the arguments of each kind of `data`.")
  }
}

# How a table is read: `y_grows` is the way its y grows, which orders its places from the
# north; `load` is what the library is told, the same for edges.
table_settings <- function(resolution, y_grows, load = y_grows) {
  if (!is_single_number(resolution) || resolution <= 0) {
    argument_error("`resolution` must be a number above 0 (kilometres per coordinate unit), ",
                   "not ", describe(resolution), ".")
  }
  if (identical(y_grows, c("north", "south"))) {
    y_grows <- "north"
  }
  if (!is.character(y_grows) || length(y_grows) != 1 || !y_grows %in% c("north", "south")) {
    argument_error("`y_grows` must be \"north\" or \"south\", not ", describe(y_grows), ".")
  }
  list(resolution = as.double(resolution), y_grows = y_grows, load = load)
}

check_label <- function(label) {
  if (!is.character(label) || length(label) != 1 || is.na(label)) {
    argument_error("`label` must be one string, not ", describe(label), ".")
  }
  label
}

table_roles <- c("site", "x", "y", "year", "abundance")

# The column name of every role: the role's own name unless `columns` maps it.
resolved_columns <- function(columns) {
  names <- stats::setNames(table_roles, table_roles)
  if (is.null(columns)) {
    return(names)
  }
  if (is.list(columns) && all(lengths(columns) == 1)) {
    columns <- unlist(columns)
  }
  roles <- names(columns)
  if (!is.character(columns) || anyNA(columns) || is.null(roles) ||
        !all(roles %in% table_roles) || anyDuplicated(roles)) {
    argument_error("`columns` must map roles to column names, as c(year = \"time\"), each ",
                   "role once and only \"site\", \"x\", \"y\", \"year\" and \"abundance\"; not ",
                   describe(columns), ".")
  }
  names[roles] <- columns
  names
}

# A data frame's columns by role, checked, with its label. Without a site column (unless
# one was mapped) sites are places. Number columns stay as they are, integer or double, so
# that the loader reads them without a copy; an integer column with NA becomes double,
# because the loader would read R's integer NA as a number.
table_input <- function(data, columns, label, name) {
  if (!is.data.frame(data)) {
    argument_error(name, " must be a data frame, not ", describe(data), ".")
  }
  lacking <- setdiff(columns[c("x", "y", "year", "abundance")], names(data))
  if (length(lacking) > 0) {
    argument_error(name, " lacks the column", if (length(lacking) > 1) "s", " ",
                   paste0("`", lacking, "`", collapse = ", "),
                   ": every table needs x, y, year and abundance (`columns` maps other names).")
  }
  input <- list(label = label)
  for (role in c("x", "y", "year", "abundance")) {
    input[[role]] <- number_column(data[[columns[[role]]]], columns[[role]], role, name)
  }
  if (columns[["site"]] %in% names(data)) {
    site <- site_column(data[[columns[["site"]]]], columns[["site"]], name)
    input$site <- site$values
  } else if (columns[["site"]] != "site") {
    argument_error(name, " lacks the column `", columns[["site"]], "` that `columns` names ",
                   "for the site.")
  }
  rows <- length(input$x)
  if (!all(lengths(input[-1]) == rows)) {
    argument_error(name, " has columns of different lengths.")
  }
  if (!is.null(input$site)) {
    input$site_range <- site$range
  }
  input
}

number_column <- function(values, column, role, name) {
  if (!is.numeric(values) || !typeof(values) %in% c("integer", "double")) {
    hint <- if (role == "year" && inherits(values, c("Date", "POSIXt"))) {
      " (whole years: as.integer(format(date, \"%Y\")) gives them from dates)"
    } else {
      ""
    }
    argument_error(column_name(column, role, name), " must be numeric", hint, ", not ",
                   describe_column(values), ".")
  }
  if (is.integer(values) && first_na(values) > 0) {
    values <- as.double(values)
  }
  values
}

site_column <- function(values, column, name) {
  whole <- is.integer(values) ||
    (is.double(values) && !is.object(values) && all(values == trunc(values), na.rm = TRUE) &&
       all(abs(values) <= .Machine$integer.max, na.rm = TRUE))
  if (!(is.character(values) || is.factor(values) || whole)) {
    argument_error(column_name(column, "site", name), " must hold text, a factor or whole ",
                   "numbers, not ", describe_column(values), ".")
  }
  if (is.double(values)) {
    values <- as.integer(values)
  }
  # R's NA is the least integer, so the range of whole numbers also tells whether one is NA.
  range <- if (is.integer(values)) whole_range(values)
  if ((is.null(range) && first_na(values) > 0) || isTRUE(is.na(range[1]))) {
    argument_error(column_name(column, "site", name), " is NA in row ", first_na(values),
                   ": every row needs its site.")
  }
  list(values = values, range = range)
}

column_name <- function(column, role, name) {
  paste0("Column `", column, "` of ", name, if (column != role) paste0(" (the ", role, ")"))
}

describe_column <- function(values) {
  kind <- if (is.object(values)) class(values)[1] else paste(typeof(values), "vector")
  paste(if (grepl("^[aeiou]", kind)) "an" else "a", kind)
}

# Every data frame of a list as an input of the batch, checked before any runs.
table_inputs <- function(data, columns, label, arg = "data") {
  columns <- resolved_columns(columns)
  labels <- if (is.null(label)) default_labels(data) else label
  if (!is.character(labels) || length(labels) != length(data) || anyNA(labels)) {
    argument_error("`label` must give one string per data frame (", length(data), "), not ",
                   describe(labels), ".")
  }
  lapply(seq_along(data), function(i) {
    table_input(data[[i]], columns, labels[i], sprintf("`%s[[%d]]`", arg, i))
  })
}

default_labels <- function(data) {
  given <- names(data)
  if (!is.null(given) && !anyNA(given) && all(given != "") && !anyDuplicated(given)) {
    return(given)
  }
  paste("data", seq_along(data))
}

# What the glue reads: the table's columns as they are, the sites as codes into names.
frame_source <- function(input, frame) {
  sites <- if (is.null(input$site)) {
    sites_by_place(input$x, input$y, frame$y_grows)
  } else {
    site_codes(input$site, input$site_range)
  }
  list(
    name = sites$name, code = sites$code, first_code = sites$first_code,
    x = input$x, y = input$y, year = input$year, population = input$abundance,
    resolution = frame$resolution, y_grows = frame$load
  )
}

# Codes count from `first_code`: R's own codes (a factor's, match()'s) from 1, which the
# glue takes without a shifted copy. `range` is that of whole-number ids, from site_column().
site_codes <- function(site, range) {
  if (is.factor(site)) {
    return(list(name = enc2utf8(levels(site)), code = site, first_code = 1L))
  }
  if (is.character(site)) {
    name <- unique(site)
    return(list(name = enc2utf8(name), code = match(site, name), first_code = 1L))
  }
  # Whole numbers that reach no further than a sixteenth of the rows (or 1024) are their
  # own codes, with a name for every number from 0 up: no hashing and no copy. Others
  # would need too many unused names.
  width <- max(nchar(range))
  if (range[1] >= 0 && range[2] <= max(1024, length(site) %/% 16)) {
    return(list(name = sprintf("%0*d", width, 0:range[2]), code = site, first_code = 0L))
  }
  ids <- unique(site)
  list(name = sprintf("%0*d", width, ids), code = match(site, ids), first_code = 1L)
}

# Sites of a table without ids: every distinct place, named by its rank from the north down
# and from the west (the smallest x) eastward, a north-up raster's cell order, so that
# results do not depend on the order of the rows.
sites_by_place <- function(x, y, y_grows) {
  places <- from_library(site_pairs(x, y))
  first <- places$first
  rank <- integer(length(first))
  rank[order(if (y_grows == "north") -y[first] else y[first], x[first])] <- seq_along(first)
  name <- sprintf("%0*d (%s, %s)", nchar(length(first)), rank, as.character(x[first]),
                  as.character(y[first]))
  list(name = name, code = places$code, first_code = 0L)
}

# The inputs of centroids() and mcp_areas() for a data frame or a list of them. Neither a
# centroid nor an area depends on which way y grows: places are named as in a table whose y
# grows north, the default, and the library takes y as it is.
toolkit_table_sources <- function(x, columns, label, resolution) {
  frame <- table_settings(if (is.null(resolution)) 1 else resolution, "north", load = "south")
  inputs <- if (is.data.frame(x)) {
    list(table_input(x, resolved_columns(columns), check_label(if (is.null(label)) "data" else label),
                     "`x`"))
  } else {
    table_inputs(x, columns, label, "x")
  }
  lapply(inputs, function(input) c(input, list(frame = frame)))
}

# A source as the glue reads it; table inputs are coded only now, on the batch's worker.
ready_source <- function(source) {
  if (is.null(source$frame)) source else frame_source(source, source$frame)
}
