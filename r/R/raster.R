# Rasters with one layer per year: every cell with a value is a site at its centre, and the
# raster goes through the table path as that table without site ids. terra is only
# suggested: nobody holds a SpatRaster without it.

# The raster's non-NA values in long form, layer after layer as terra holds them: a table
# by year, which the loader gathers by site.
raster_table <- function(raster, years, label) {
  values <- terra::values(raster, mat = TRUE)
  present <- which(!is.na(values))
  cells <- terra::ncell(raster)
  cell <- (present - 1) %% cells + 1
  centres <- terra::xyFromCell(raster, seq_len(cells))
  list(
    label = label,
    x = centres[cell, 1],
    y = centres[cell, 2],
    year = years[(present - 1) %/% cells + 1],
    abundance = as.double(values[present])
  )
}

# The year of every layer: `years` when given, else the raster's time when it is in years
# or dates. Checked here, since the library would report a repeated year as a repeated
# row of some cell.
layer_years <- function(raster, years) {
  layers <- terra::nlyr(raster)
  if (is.null(years)) {
    years <- time_years(raster)
    if (is.null(years)) {
      info <- terra::timeInfo(raster)
      what <- if (isTRUE(info$time)) {
        paste0("times are not years or dates (their step is \"", info$step, "\")")
      } else {
        "layers have no time"
      }
      argument_error("`years` is required: the raster's ", what, ". Give one year per layer, ",
                     "or set them with terra::time(r, tstep = \"years\") <- ...")
    }
  }
  whole <- is.numeric(years) && !anyNA(years) && all(is.finite(years)) &&
    all(years == trunc(years)) && all(abs(years) <= .Machine$integer.max)
  if (!whole || length(years) != layers) {
    argument_error("`years` must be one whole year per layer of the raster (", layers, "), not ",
                   describe(years), ".")
  }
  if (anyDuplicated(years)) {
    argument_error("The raster's layers must be one per year, but two are in ",
                   years[anyDuplicated(years)], ".")
  }
  as.integer(years)
}

time_years <- function(raster) {
  info <- terra::timeInfo(raster)
  if (!isTRUE(info$time)) {
    return(NULL)
  }
  time <- terra::time(raster)
  switch(info$step,
    years = time,
    yearmonths = floor(time),
    days = ,
    seconds = as.integer(format(time, "%Y")),
    NULL
  )
}

# Kilometres per coordinate unit: from the linear unit of a projected coordinate reference
# system, or `resolution` (default 1) for a raster without one.
raster_resolution <- function(raster, resolution) {
  crs <- terra::crs(raster)
  if (is.na(crs) || crs == "") {
    return(check_resolution(resolution))
  }
  if (isTRUE(terra::is.lonlat(raster))) {
    argument_error("The raster is in longitude and latitude, but edges need planar ",
                   "coordinates: project it first, for example with terra::project(r, ",
                   "\"EPSG:3035\") (any projected coordinate reference system in metres).")
  }
  if (!is.null(resolution)) {
    argument_error("`resolution` comes from the raster's coordinate reference system: leave ",
                   "it NULL (its linear unit gives the kilometres per coordinate unit).")
  }
  metres <- terra::linearUnits(raster)
  if (!is.finite(metres) || metres <= 0) {
    argument_error("The raster's coordinate reference system gives no linear unit: set one ",
                   "with terra::crs(), or remove it and give `resolution`.")
  }
  metres / 1000
}
