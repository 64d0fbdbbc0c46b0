# What the coordinates of an input are: longitude and latitude in degrees, or planar
# coordinates with a length in kilometres per unit. Tables declare it with `crs` (or only
# `resolution`); rasters carry their own.

lonlat_words <- c("lonlat", "longlat", "lon/lat", "epsg:4326", "ogc:crs84", "wgs84")

# list(lonlat, km): `km` is the kilometres per coordinate unit of planar coordinates,
# NULL when the coordinate reference system gives none.
read_crs <- function(crs) {
  if (inherits(crs, "crs")) {
    # An sf crs object: its WKT says it all.
    crs <- crs$wkt
  } else if (inherits(crs, c("SpatRaster", "SpatVector"))) {
    crs <- terra::crs(crs)
  }
  if (!is.character(crs) || length(crs) != 1 || is.na(crs) || !nzchar(crs)) {
    argument_error("`crs` must be a coordinate reference system as terra and sf take it ",
                   "(\"EPSG:4326\", \"lonlat\", a PROJ or WKT string, an sf crs), not ",
                   describe(crs), ".")
  }
  text <- trimws(crs)
  if (tolower(text) %in% lonlat_words || grepl("^\\+proj=(long|lat)lat", text) ||
        grepl("^(GEOGCRS|GEOGCS|GEODCRS)\\[", text)) {
    return(list(lonlat = TRUE, km = NULL))
  }
  if (!requireNamespace("terra", quietly = TRUE)) {
    argument_error("`crs` ", describe(crs), " is not one that the package reads by itself ",
                   "(\"EPSG:4326\" or \"lonlat\" for degrees): install terra to read it, or ",
                   "give planar coordinates with `resolution` instead.")
  }
  template <- tryCatch(suppressWarnings(terra::rast(crs = text)), error = function(e) NULL)
  if (is.null(template) || terra::crs(template) == "") {
    argument_error("`crs` ", describe(crs), " cannot be read as a coordinate reference ",
                   "system: give an EPSG code (\"EPSG:3035\"), \"lonlat\", or a PROJ or WKT ",
                   "string.")
  }
  if (isTRUE(terra::is.lonlat(template))) {
    return(list(lonlat = TRUE, km = NULL))
  }
  metres <- terra::linearUnits(template)
  if (!is.finite(metres) || metres <= 0) {
    argument_error("`crs` ", describe(crs), " gives no linear unit: give `resolution` ",
                   "(kilometres per coordinate unit) instead.")
  }
  list(lonlat = FALSE, km = metres / 1000)
}

# The coordinates of a table: `crs`, or `resolution` alone (planar), or neither, which is
# taken as planar kilometres, with a warning when the coordinates could be degrees.
table_coordinates <- function(crs, resolution, x, y, name) {
  if (!is.null(crs)) {
    coordinates <- read_crs(crs)
    if (!is.null(resolution)) {
      argument_error("Give `crs` or `resolution`, not both: ",
                     if (coordinates$lonlat) {
                       "distances in longitude and latitude come from the ellipsoid."
                     } else {
                       "the coordinate reference system gives the kilometres per unit."
                     })
    }
    if (!coordinates$lonlat && is.null(coordinates$km)) {
      argument_error("`crs` gives no linear unit: give `resolution` instead.")
    }
    if (coordinates$lonlat) {
      check_degrees(x, y, name)
    }
    return(coordinates)
  }
  if (is.null(resolution) && length(x) > 0 && could_be_degrees(x, y)) {
    coordinates_warning(paste0(
      "The coordinates of ", name, " all lie within longitude -180 to 180 and latitude -90 ",
      "to 90, but no `crs` says what they are, so they are taken as kilometres. If they are ",
      "degrees, give crs = \"EPSG:4326\"; if they are planar, give their `crs` or ",
      "`resolution` (kilometres per unit) to say so."
    ))
  }
  list(lonlat = FALSE, km = check_resolution(resolution))
}

could_be_degrees <- function(x, y) {
  xr <- finite_range(x)
  yr <- finite_range(y)
  all(is.finite(c(xr, yr))) && xr[1] >= -180 && xr[2] <= 180 && yr[1] >= -90 && yr[2] <= 90
}

check_degrees <- function(x, y, name) {
  latitudes <- finite_range(y)
  if (latitudes[1] >= -90 && latitudes[2] <= 90) {
    return()
  }
  bad <- which(!(abs(y) <= 90))[1]
  if (!is.na(bad) && is.finite(y[bad])) {
    argument_error("Row ", bad, " of ", name, " has latitude ", y[bad], ", beyond -90 to 90: ",
                   "in longitude and latitude, y is the latitude.")
  }
}

coordinates_warning <- function(message) {
  warning(structure(
    class = c("tundrel_coordinates_warning", "tundrel_warning", "warning", "condition"),
    list(message = message, call = NULL)
  ))
}

# Kilometres of each shift: planar shifts times the kilometres per unit; in longitude and
# latitude, along the meridian from the edge's latitude in the reference step (its
# centre there) to that latitude plus the shift, and along the parallel of that latitude.
shift_km <- function(rows, lonlat) {
  latitude <- rows$ref_y[rows$edge]
  list(x = axis_km(rows$shift_x, "X", latitude, lonlat, rows$resolution),
       y = axis_km(rows$shift_y, "Y", latitude, lonlat, rows$resolution))
}

# Kilometres of shifts along one axis: planar, times the kilometres per unit; in longitude
# and latitude, along the meridian from `latitude` to `latitude` plus the shift (Y), or
# along the parallel of `latitude` (X).
axis_km <- function(shift, axis, latitude, lonlat, resolution) {
  if (!lonlat) {
    return(shift * resolution)
  }
  latitude <- rep_len(latitude, length(shift))
  if (axis == "Y") {
    meridian_arc_km(latitude, latitude + shift)
  } else {
    shift * parallel_km_per_degree(latitude)
  }
}

# The coordinates of a raster, from its coordinate reference system: longitude and
# latitude, or planar with the kilometres of its linear unit. Without a system they are
# taken as `resolution` kilometres per unit, with a warning unless `resolution` says so.
raster_coordinates <- function(raster, resolution) {
  crs <- terra::crs(raster)
  if (is.na(crs) || crs == "") {
    if (is.null(resolution)) {
      coordinates_warning(paste0(
        "The raster has no coordinate reference system, so its coordinates are taken as ",
        "kilometres. Set its system with terra::crs(r) <- \"EPSG:4326\" (longitude and ",
        "latitude) or the EPSG code of its projection, or give `resolution` (kilometres ",
        "per coordinate unit) to say that they are planar."
      ))
    }
    return(list(lonlat = FALSE, km = check_resolution(resolution)))
  }
  if (!is.null(resolution)) {
    argument_error("`resolution` comes from the raster's coordinate reference system: leave ",
                   "it NULL.")
  }
  if (isTRUE(terra::is.lonlat(raster))) {
    return(list(lonlat = TRUE, km = NULL))
  }
  metres <- terra::linearUnits(raster)
  if (!is.finite(metres) || metres <= 0) {
    argument_error("The raster's coordinate reference system gives no linear unit: set one ",
                   "with terra::crs(), or remove it and give `resolution`.")
  }
  list(lonlat = FALSE, km = metres / 1000)
}

# The area of a cell of each row, in square kilometres, by which densities are weighted:
# on the ellipsoid in longitude and latitude (terra::cellSize(), the same along a row),
# the nominal cell area in planar coordinates.
row_areas <- function(raster, coordinates) {
  rows <- terra::nrow(raster)
  if (!coordinates$lonlat) {
    return(rep(prod(terra::res(raster)) * coordinates$km^2, rows))
  }
  extent <- as.vector(terra::ext(raster))
  column <- terra::rast(nrows = rows, ncols = 1, xmin = extent[["xmin"]],
                        xmax = extent[["xmin"]] + terra::xres(raster), ymin = extent[["ymin"]],
                        ymax = extent[["ymax"]], crs = terra::crs(raster))
  as.vector(terra::values(terra::cellSize(column, unit = "km")))
}
