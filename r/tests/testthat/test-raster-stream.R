# A raster read layer by layer gives, bit for bit, the rows of the same values as a table
# without site ids: in memory and from files, with NA cells, a layer without values, row
# weights and layers in any time order.
skip_if_not_installed("terra")

# 6 x 5 cells of 100 m over 8 layers: counts drifting north with many ties and zeros, 12
# values NA, cells 7 and 18 NA in every layer, layer 5 NA throughout.
stream_raster <- function(seed, layers = 8) {
  set.seed(seed)
  raster <- terra::rast(nrows = 6, ncols = 5, nlyrs = layers, xmin = 0, xmax = 500, ymin = 0,
                        ymax = 600, crs = "EPSG:32633")
  y <- terra::yFromCell(raster, seq_len(terra::ncell(raster)))
  optimum <- outer(y, seq_len(layers), function(y, layer) abs(y - 50 * layer))
  counts <- matrix(round(runif(length(optimum), 0, 3) * pmax(0, 300 - optimum) / 50),
                   nrow = length(y))
  counts[sample(length(counts), 12)] <- NA
  counts[c(7, 18), ] <- NA
  counts[, min(5, layers)] <- NA
  terra::values(raster) <- counts
  raster
}

# The long table of the raster's values: one row per cell and layer with a value, and one
# NA row for a layer without any, which keeps its step as the table's own.
stream_table <- function(raster, steps, row_weights = NULL) {
  values <- terra::values(raster, mat = TRUE)
  centres <- terra::xyFromCell(raster, seq_len(terra::ncell(raster)))
  weight <- if (is.null(row_weights)) 1 else row_weights[terra::rowFromCell(raster, seq_len(nrow(values)))]
  keep <- !is.na(values)
  keep[which(rowSums(keep) > 0)[1], colSums(keep) == 0] <- TRUE
  present <- which(keep)
  cell <- (present - 1) %% nrow(values) + 1
  list(x = centres[cell, 1], y = centres[cell, 2], year = steps[(present - 1) %/% nrow(values) + 1],
       abundance = (values * weight)[present])
}

stream_settings <- list(
  plain = list("Y", 0.1, 0L, 0L, "none", NULL),
  cleaning = list("Y", 0.25, 1L, 2L, "smm", 3L),
  x_axis = list("X", 0.5, 2L, 0L, "sma", 2L),
  whole = list("Y", 1, 0L, 1L, "exp", 2L)
)

expect_rows_of_table <- function(raster, steps, row_weights = NULL) {
  table <- stream_table(raster, steps, row_weights)
  for (name in names(stream_settings)) {
    settings <- do.call(tundrel:::edge_settings, stream_settings[[name]])
    streamed <- tundrel:::raster_edge_rows(raster, steps, settings, 1, "north", row_weights)
    tabled <- tundrel:::table_edges(
      NULL, NULL, table$x, table$y, table$year, table$abundance, 1, TRUE, settings$axis,
      settings$threshold, settings$burn_in, settings$min_occupied_years, settings$smoothing,
      settings$window, steps, FALSE
    )
    expect_identical(streamed, tabled, label = name)
  }
}

test_that("centres by row and column are those of every cell", {
  raster <- terra::rast(nrows = 7, ncols = 9, xmin = -1.3, xmax = 10.1, ymin = 3.7, ymax = 55.1)
  centres <- terra::xyFromCell(raster, seq_len(terra::ncell(raster)))
  expect_identical(rep(terra::xFromCol(raster, 1:9), 7), centres[, 1])
  expect_identical(rep(terra::yFromRow(raster, 1:7), each = 9), centres[, 2])
})

test_that("a raster in memory gives the rows of its table, weighted or not", {
  raster <- stream_raster(1)
  steps <- c(2001L, 2002L, 2004L, 2005L, 2010L, 2011L, 2012L, 2020L)
  expect_rows_of_table(raster, steps)
  expect_rows_of_table(raster, steps, row_weights = c(0.5, 1, 1.5, 2, 2.5, 3) / 7)
})

test_that("a raster on disk gives the rows of the same raster in memory", {
  raster <- stream_raster(2)
  steps <- 1:8
  settings <- do.call(tundrel:::edge_settings, stream_settings$cleaning)
  in_memory <- tundrel:::raster_edge_rows(raster, steps, settings, 1, "north")
  tiff <- tempfile(fileext = ".tif")
  on.exit(unlink(tiff))
  terra::writeRaster(raster, tiff, datatype = "FLT8S")
  on_disk <- terra::rast(tiff)
  expect_false(terra::inMemory(on_disk))
  expect_identical(tundrel:::raster_edge_rows(on_disk, steps, settings, 1, "north"), in_memory)
  expect_false(terra::inMemory(on_disk))

  netcdf <- tempfile(fileext = ".nc")
  on.exit(unlink(netcdf), add = TRUE)
  written <- tryCatch({
    suppressWarnings(terra::writeRaster(raster, netcdf, filetype = "netCDF", datatype = "FLT8S"))
    TRUE
  }, error = function(e) FALSE)
  skip_if_not(written, "terra's GDAL writes no NetCDF here")
  expect_identical(tundrel:::raster_edge_rows(terra::rast(netcdf), steps, settings, 1, "north"),
                   in_memory)
})

test_that("52 layers given in a shuffled time order go in time order", {
  raster <- stream_raster(3, layers = 52)
  set.seed(4)
  steps <- sample(seq(7L, by = 7L, length.out = 52))
  expect_rows_of_table(raster, steps)
})

test_that("an infinite value is refused with its cell and layer", {
  raster <- stream_raster(5)
  raster[[3]][4] <- Inf
  settings <- do.call(tundrel:::edge_settings, stream_settings$plain)
  expect_error(tundrel:::raster_edge_rows(raster, 1:8, settings, 1, "north"),
               "^Raster cell 4 of layer 3: the value is inf, not a finite number$",
               class = "tundrel_error")
})
