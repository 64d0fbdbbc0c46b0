# Tables in long form, one row per site and year: data frames, lists of them, and what
# rasters become. R checks the columns; the library's table loader names the sites, turns
# the rows into patches, refusing bad rows by number, and from there the analysis is the
# one of MP files.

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
  table <- table_args(input)
  rows <- from_library(table_edges(
    table$site, table$site_names, table$x, table$y, table$year, table$abundance,
    frame$resolution, frame$y_grows == "north", settings$axis, settings$threshold,
    settings$burn_in, settings$min_occupied_years, settings$smoothing, settings$window
  ))
  if (frame$y_grows == "north") {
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

# How a table is read: `y_grows` is the way its y grows, which tells the library where
# north is.
table_settings <- function(resolution, y_grows) {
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
  list(resolution = as.double(resolution), y_grows = y_grows)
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
    input$site <- site_column(data[[columns[["site"]]]], columns[["site"]], name)
  } else if (columns[["site"]] != "site") {
    argument_error(name, " lacks the column `", columns[["site"]], "` that `columns` names ",
                   "for the site.")
  }
  rows <- length(input$x)
  if (!all(lengths(input[-1]) == rows)) {
    argument_error(name, " has columns of different lengths.")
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
  missing <- first_na(values)
  if (missing > 0) {
    argument_error(column_name(column, "site", name), " is NA in row ", missing,
                   ": every row needs its site.")
  }
  values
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

# What the glue reads: the table's columns as they are, and its sites as the library takes
# them: none (every place is a site), whole-number ids, or R's codes (from 1) into names,
# the text of each site as given (a factor's levels, the distinct strings).
table_args <- function(input) {
  site <- input$site
  site_names <- NULL
  if (is.factor(site)) {
    site_names <- enc2utf8(levels(site))
  } else if (is.character(site)) {
    site_names <- unique(site)
    site <- match(site, site_names)
    site_names <- enc2utf8(site_names)
  }
  list(site = site, site_names = site_names, x = input$x, y = input$y, year = input$year,
       abundance = input$abundance)
}

# The inputs of centroids() and mcp_areas() for a data frame or a list of them, each with
# its resolution.
toolkit_table_sources <- function(x, columns, label, resolution) {
  frame <- table_settings(if (is.null(resolution)) 1 else resolution, "north")
  inputs <- if (is.data.frame(x)) {
    list(table_input(x, resolved_columns(columns), check_label(if (is.null(label)) "data" else label),
                     "`x`"))
  } else {
    table_inputs(x, columns, label, "x")
  }
  lapply(inputs, function(input) c(input, list(resolution = frame$resolution)))
}
