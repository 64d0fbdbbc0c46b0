# The axis along which edges are taken. The library orders sites along its X or Y; any
# other axis is a change of coordinates before the library sees them:
# * a numeric column of a table (depth, elevation, distance along a coast) takes the
#   place of y, growing "north": the edges are `upper` (larger values) and `lower`;
# * a bearing in degrees clockwise from north turns the plane about the range's centroid
#   in the reference step, so that y runs along the bearing: the edges are `ahead` and
#   `behind`, and the centres come back in the input's own coordinates.

read_axis <- function(axis) {
  if (is.character(axis) && length(axis) == 1 && axis %in% c("X", "Y")) {
    return(list(axis = axis, kind = "xy"))
  }
  if (is_single_number(axis)) {
    return(list(axis = "Y", kind = "bearing", bearing = as.double(axis) %% 360))
  }
  if (identical(axis, "x") || identical(axis, "y")) {
    argument_error("`axis` must be \"X\" or \"Y\" for the coordinates (capital letters), not ",
                   describe(axis), ".")
  }
  if (is.character(axis) && length(axis) == 1 && !is.na(axis) && nzchar(axis)) {
    return(list(axis = "Y", kind = "column", column = axis))
  }
  argument_error("`axis` must be \"X\", \"Y\", the name of a numeric column of a table, or a ",
                 "bearing in degrees from north (a number), not ", describe(axis), ".")
}

# The names of the library's first and second edge along the axis.
axis_edge_names <- function(settings) {
  switch(settings$axis_kind,
    column = c("upper", "lower"),
    bearing = c("ahead", "behind"),
    edge_names(settings$axis)
  )
}

# What a kind of input allows: columns exist only in tables, and a bearing needs a plane.
check_axis_input <- function(settings, kind) {
  if (settings$axis_kind == "column" && !kind %in% c("table", "tables")) {
    argument_error("`axis` names a column (\"", settings$axis_column, "\"), but only a data ",
                   "frame has columns: give \"X\", \"Y\" or a bearing.")
  }
  if (settings$axis_kind == "bearing" && kind %in% c("files", "mp")) {
    argument_error("A bearing as `axis` needs a table or a raster; an MP file's edges run ",
                   "along \"X\" or \"Y\" (its populations as a table: merge() the parts of ",
                   "read_mp()).")
  }
}

# The source with its coordinates along the axis: the column in place of y, or the plane
# turned for a bearing (with what edge_table() needs to turn the centres back).
axis_source <- function(source, settings) {
  if (settings$axis_kind == "column") {
    source$x_km <- source$resolution
    source$y <- source$axis_values
    source$y_grows <- "north"
    source$lonlat <- FALSE
    source$axis_units <- TRUE
    return(source)
  }
  if (settings$axis_kind != "bearing") {
    return(source)
  }
  if (isTRUE(source$lonlat)) {
    argument_error("A bearing as `axis` needs planar coordinates, but ", source$label, " is ",
                   "in longitude and latitude: project it first (terra::project(), ",
                   "sf::st_transform()), or take the edges along \"X\" or \"Y\".")
  }
  if (!is.null(source$raster)) {
    source <- c(raster_table(source$raster, source$steps, source$label, source$row_weights),
                source[c("time", "resolution", "lonlat", "y_grows")])
  }
  north <- if (identical(source$y_grows, "north")) 1 else -1
  centre <- reference_centroid(source, settings$burn_in)
  angle <- settings$bearing * pi / 180
  east <- source$x - centre[1]
  up <- north * (source$y - centre[2])
  source$x <- east * cos(angle) - up * sin(angle)
  source$y <- east * sin(angle) + up * cos(angle)
  source$y_grows <- "north"
  source$turn <- list(centre = centre, angle = angle, north = north)
  source
}

# The population-weighted centroid of the reference step (the step at position burn_in).
reference_centroid <- function(source, burn_in) {
  steps <- sort(unique(source$year))
  if (burn_in >= length(steps)) {
    return(c(0, 0)) # the library says that there is nothing to report
  }
  step_centroid(source, steps[burn_in + 1])
}

# The population-weighted centroid of one time step of a table, over every site with a
# value in it.
step_centroid <- function(source, step) {
  rows <- source$year == step & !is.na(source$abundance)
  weight <- source$abundance[rows]
  c(sum(source$x[rows] * weight) / sum(weight), sum(source$y[rows] * weight) / sum(weight))
}

# Centres turned back into the input's coordinates, and shifts along and across the
# bearing as north and east.
turn_back <- function(rows, turn) {
  across <- rows$x
  along <- rows$y
  rows$x <- turn$centre[1] + across * cos(turn$angle) + along * sin(turn$angle)
  rows$y <- turn$centre[2] + turn$north * (-across * sin(turn$angle) + along * cos(turn$angle))
  rows
}

# Shifts with the sign of their name, from shifts along and across the axis: for a
# bearing, the shift ahead and the shift to the right turned back to east and north; for
# a column, no geographic direction.
geographic_shifts <- function(edges, settings) {
  if (settings$axis_kind == "bearing") {
    ahead <- edges$shift_y_km
    right <- -edges$shift_x_km
    edges$shift_east_km <- right * cos(settings$bearing * pi / 180) +
      ahead * sin(settings$bearing * pi / 180)
    edges$shift_north_km <- -right * sin(settings$bearing * pi / 180) +
      ahead * cos(settings$bearing * pi / 180)
  } else {
    edges$shift_east_km <- -edges$shift_x_km
    edges$shift_north_km <- if (settings$axis_kind == "column") NA_real_ else edges$shift_y_km
  }
  edges
}
