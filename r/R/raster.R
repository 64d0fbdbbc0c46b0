# Rasters with one layer per time step: every cell with a value is a site at its centre.
# range_edges() streams the layers through the library a layer at a time; the other
# analyses take the raster as that table without site ids. terra is only suggested:
# nobody holds a SpatRaster without it.

# The raster's non-NA values in long form, layer after layer as terra holds them: a table
# by time step, which the loader gathers by site. Every layer is a time step of the
# table, an empty one included. Densities are weighted by their row's cell area.
raster_table <- function(raster, steps, label, row_weights = NULL) {
  values <- terra::values(raster, mat = TRUE)
  present <- which(!is.na(values))
  cells <- terra::ncell(raster)
  cell <- (present - 1) %% cells + 1
  centres <- terra::xyFromCell(raster, seq_len(cells))
  abundance <- as.double(values[present])
  if (!is.null(row_weights)) {
    abundance <- abundance * row_weights[(cell - 1) %/% terra::ncol(raster) + 1]
  }
  list(
    label = label,
    x = centres[cell, 1],
    y = centres[cell, 2],
    year = steps[(present - 1) %/% cells + 1],
    abundance = abundance,
    steps = steps
  )
}

