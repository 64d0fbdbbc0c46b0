# A raster's edges read one layer at a time, twice: a first pass finds the cells that ever
# hold a value and which pass cleaning, a second gathers the edges of each layer. Memory
# stays near that of one layer, so a stack on disk larger than memory stays on disk. The
# rows are bit for bit those of the same values as a table without site ids (every cell
# with a value a site at its centre).

# `steps`: one time step per layer (whole numbers, distinct); the layers go in their order.
# `settings`: what edge_settings() returns. `row_weights`: NULL or one number per row of
# the raster that multiplies its values (a density times the cell's area). The result is
# what from_library() gives for the table path.
raster_edge_rows <- function(raster, steps, settings, resolution, y_grows, row_weights = NULL) {
  # Centres as xyFromCell() gives them, one row and one column only.
  column_x <- terra::xFromCol(raster, seq_len(terra::ncol(raster)))
  row_y <- terra::yFromRow(raster, seq_len(terra::nrow(raster)))
  run <- grid_run_new(
    settings$axis, settings$threshold, settings$burn_in, settings$min_occupied_years,
    settings$smoothing, settings$window, column_x, row_y, y_grows == "north",
    if (!is.null(row_weights)) as.double(row_weights)
  )
  if (is.list(run)) {
    from_library(run) # the run's pointer, or list(error = ...)
  }
  layers <- order(steps)
  # Each layer is handed over as a temporary, so that the collector can take it before the
  # next one is read. A layer of a raster in memory is first copied by terra outside R's
  # heap, where R's collector does not see it grow: without a collection of the young
  # objects after each layer, these copies pile up to many layers.
  collect <- any(terra::inMemory(raster))
  for (layer in layers) {
    from_library(grid_scan(run, layer_values(raster, layer), layer))
    if (collect) gc(full = FALSE)
  }
  from_library(grid_choose(run, length(layers)))
  for (layer in layers) {
    from_library(grid_add(run, steps[[layer]], layer_values(raster, layer), layer))
    if (collect) gc(full = FALSE)
  }
  from_library(grid_finish(run, resolution))
}

# One layer's values row by row, NA where it has none; terra reads only that layer's band
# of a file.
layer_values <- function(raster, layer) {
  as.double(terra::values(raster[[layer]], mat = FALSE))
}
