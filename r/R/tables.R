# Tables in long form, one row per site and year: data frames, lists of them, and what
# rasters become. R checks the columns; the library's table loader names the sites, turns
# the rows into patches, refusing bad rows by number, and from there the analysis is the
# one of MP files.

table_roles <- c("site", "x", "y", "time", "year", "abundance", "area")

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
    argument_error("`columns` must map roles to column names, as c(time = \"date\"), each ",
                   "role once and only \"site\", \"x\", \"y\", \"time\" (or \"year\"), ",
                   "\"abundance\" and \"area\"; not ", describe(columns), ".")
  }
  if (all(c("time", "year") %in% roles)) {
    argument_error("`columns` maps both \"time\" and \"year\": a table has one time column.")
  }
  names[roles] <- columns
  attr(names, "mapped") <- roles
  names
}

# The column that holds the times: the one `columns` maps to "time" or "year", else
# `year`, else `time` (a table with neither lacks `year`).
time_role <- function(columns, data) {
  mapped <- attr(columns, "mapped")
  if ("time" %in% mapped) {
    return("time")
  }
  if ("year" %in% mapped || !columns[["time"]] %in% names(data)) {
    return("year")
  }
  if (columns[["year"]] %in% names(data)) "year" else "time"
}

# A data frame's columns by role, checked, with its label. Without a site column (unless
# one was mapped) sites are places. Number columns stay as they are, integer or double, so
# that the loader reads them without a copy; an integer column with NA becomes double,
# because the loader would read R's integer NA as a number. The times become the steps
# of the library (see time_column()).
table_input <- function(data, columns, label, name, times = NULL) {
  if (!is.data.frame(data)) {
    argument_error(name, " must be a data frame, not ", describe(data), ".")
  }
  time <- columns[[time_role(columns, data)]]
  lacking <- setdiff(c(columns[c("x", "y")], time, columns[["abundance"]]), names(data))
  if (length(lacking) > 0) {
    argument_error(name, " lacks the column", if (length(lacking) > 1) "s", " ",
                   paste0("`", lacking, "`", collapse = ", "),
                   ": every table needs x, y, a time (`year` or `time`) and abundance ",
                   "(`columns` maps other names).")
  }
  input <- list(label = label)
  for (role in c("x", "y", "abundance")) {
    input[[role]] <- number_column(data[[columns[[role]]]], columns[[role]], role, name)
  }
  steps <- time_column(data[[time]], time, name, times)
  input$year <- steps$steps
  input$time <- steps$time
  if (columns[["area"]] %in% names(data)) {
    input$area <- number_column(data[[columns[["area"]]]], columns[["area"]], "area", name)
  } else if ("area" %in% attr(columns, "mapped")) {
    argument_error(name, " lacks the column `", columns[["area"]], "` that `columns` names ",
                   "for the area.")
  }
  if (columns[["site"]] %in% names(data)) {
    input$site <- site_column(data[[columns[["site"]]]], columns[["site"]], name)
  } else if (columns[["site"]] != "site") {
    argument_error(name, " lacks the column `", columns[["site"]], "` that `columns` names ",
                   "for the site.")
  }
  rows <- length(input$x)
  present <- intersect(c("x", "y", "year", "abundance", "site", "area"), names(input))
  if (!all(lengths(input[present]) == rows)) {
    argument_error(name, " has columns of different lengths.")
  }
  input
}

number_column <- function(values, column, role, name) {
  if (!is.numeric(values) || !typeof(values) %in% c("integer", "double")) {
    argument_error(column_name(column, role, name), " must be numeric, not ",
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
  with_article(kind)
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
       abundance = input$abundance, steps = input$steps)
}
