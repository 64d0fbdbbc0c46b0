# The layer-by-layer raster run: time and peak memory of raster_edge_rows() on a stack on
# disk larger than a comfortable share of memory, on a raster in memory, and against the same
# values as a table. Not a test: it prints figures. The package must be installed where
# R_LIBS points (bench/run_r.sh does both).
#
#   Rscript raster_stream_bench.R BUILD_DIR [RUNS]
#
# - writes BUILD_DIR/bench-data/stack-5000x4000x50.tif (float32, band interleaved, tiled,
#   uncompressed; about 4 GB) block by block if it is not there, and deletes it at the end
#   unless KEEP_STACK=1;
# - runs raster_edge_rows() on it in a fresh R process: wall time, and the peak resident
#   memory of that process (VmHWM) against its memory before the call;
# - the same analysis on a raster of 1000 x 1000 cells x 50 layers in memory: time per value
#   of both;
# - that raster in memory against its values as a table with integer site ids through the
#   table path, each in a fresh process: medians of RUNS calls, and the peak memory of the
#   first call beyond what the process held before it (the raster, or the table).
#
# Settings: axis Y, threshold 0.1, burn-in 10, sma window 5, no cleaning; y grows north.
#
# A smooth population whose optimum moves north layer by layer, with noise, zeros away from
# the optimum, a lake of NA cells in every layer and 0.5 % of cells NA at random.

args <- commandArgs(trailingOnly = TRUE)

status_mib <- function(field) {
  line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"), value = TRUE)
  as.numeric(gsub("[^0-9]", "", line)) / 1024
}

# Forgets the peak so far, so that VmHWM is the peak from now on.
reset_peak <- function() {
  invisible(gc())
  tryCatch({
    writeLines("5", "/proc/self/clear_refs")
    TRUE
  }, error = function(e) FALSE, warning = function(w) FALSE)
}

elapsed <- function(expr) {
  start <- proc.time()[["elapsed"]]
  force(expr)
  proc.time()[["elapsed"]] - start
}

# Values of rows `from` to `to` of layer `layer`, row by row.
block_values <- function(from, to, columns, rows, layer, layers) {
  row <- rep(from:to, each = columns)
  column <- rep(seq_len(columns), to - from + 1)
  optimum <- rows * (0.85 - 0.5 * (layer - 1) / (layers - 1))
  values <- 100 * exp(-((row - optimum) / (0.12 * rows))^2) * stats::runif(length(row), 0.5, 1.5)
  values[values < 2] <- 0
  lake <- ((row - 0.3 * rows) / (0.08 * rows))^2 + ((column - 0.6 * columns) / (0.1 * columns))^2 < 1
  values[lake | stats::runif(length(row)) < 0.005] <- NA
  values
}

template <- function(rows, columns, layers) {
  # 1 km cells in a projected system in metres.
  terra::rast(nrows = rows, ncols = columns, nlyrs = layers, xmin = 0, xmax = columns * 1000,
              ymin = 0, ymax = rows * 1000, crs = "EPSG:3035")
}

write_stack <- function(file, rows, columns, layers, block_rows = 100) {
  set.seed(1)
  raster <- template(rows, columns, layers)
  terra::writeStart(raster, file, datatype = "FLT4S", overwrite = TRUE,
                    gdal = c("INTERLEAVE=BAND", "TILED=YES", "COMPRESS=NONE"))
  for (from in seq(1, rows, by = block_rows)) {
    to <- min(rows, from + block_rows - 1)
    block <- unlist(lapply(seq_len(layers), function(layer) {
      block_values(from, to, columns, rows, layer, layers)
    }))
    terra::writeValues(raster, block, from, to - from + 1)
  }
  terra::writeStop(raster)
  invisible(file)
}

memory_raster <- function(rows, columns, layers) {
  set.seed(2)
  raster <- template(rows, columns, layers)
  terra::values(raster) <- vapply(seq_len(layers), function(layer) {
    block_values(1, rows, columns, rows, layer, layers)
  }, numeric(rows * columns))
  raster
}

settings <- function() tundrel:::edge_settings("Y", 0.1, 10, 0, "sma", 5)

stream <- function(raster) {
  tundrel:::raster_edge_rows(raster, seq_len(terra::nlyr(raster)), settings(), 1, "north")
}

# The raster's values as a table: integer site ids (the cells), one row per cell and layer
# with a value.
raster_as_table <- function(raster) {
  cells <- terra::ncell(raster)
  values <- terra::values(raster, mat = FALSE)
  present <- which(!is.na(values))
  cell <- as.integer((present - 1) %% cells + 1)
  centres <- terra::xyFromCell(raster, seq_len(cells))
  list(site = cell, x = centres[cell, 1], y = centres[cell, 2],
       year = as.integer((present - 1) %/% cells + 1), abundance = values[present])
}

table_run <- function(table) {
  s <- settings()
  tundrel:::table_edges(table$site, NULL, table$x, table$y, table$year, table$abundance, 1, TRUE,
                        s$axis, s$threshold, s$burn_in, s$min_occupied_years, s$smoothing,
                        s$window, NULL, FALSE)
}

# One kind of run in this process: "time SECONDS PEAK_BEYOND BEFORE PEAK" (MiB), medians of
# `runs` calls, the peak from the first.
measure <- function(run, runs) {
  reset <- reset_peak()
  before <- status_mib("VmRSS")
  times <- elapsed(stopifnot(is.null(tundrel:::from_library(run())$error)))
  peak <- status_mib("VmHWM")
  if (runs > 1) {
    times <- c(times, vapply(seq_len(runs - 1), function(i) elapsed(run()), 1))
  }
  cat("time", stats::median(times), if (reset) peak - before else NA, before, peak, "\n")
}

child <- function(...) {
  output <- system2("Rscript", c(normalizePath(sub("^--file=", "", grep("^--file=",
    commandArgs(), value = TRUE))), ...), stdout = TRUE)
  as.numeric(strsplit(grep("^time", output, value = TRUE), " ")[[1]][2:5])
}

if (length(args) >= 1 && args[1] == "child") {
  suppressPackageStartupMessages(library(tundrel))
  runs <- as.integer(args[3])
  if (args[2] == "stack") {
    raster <- terra::rast(args[4])
    measure(function() stream(raster), runs)
  } else {
    raster <- memory_raster(as.integer(args[4]), as.integer(args[5]), 50)
    if (args[2] == "memory") {
      measure(function() stream(raster), runs)
    } else {
      table <- raster_as_table(raster)
      rm(raster)
      measure(function() table_run(table), runs)
    }
  }
} else {
  build <- args[1]
  runs <- if (length(args) >= 2) as.integer(args[2]) else 3L
  data <- file.path(build, "bench-data")
  dir.create(data, showWarnings = FALSE, recursive = TRUE)
  stack <- file.path(data, "stack-5000x4000x50.tif")
  if (!file.exists(stack)) {
    cat("writing", stack, "\n")
    written <- elapsed(write_stack(paste0(stack, ".part.tif"), 4000, 5000, 50))
    file.rename(paste0(stack, ".part.tif"), stack)
    cat(sprintf("written in %.0f s, %.2f GB\n", written, file.size(stack) / 1e9))
  }
  invisible(readBin(stack, "raw", 0)) # the file in the page cache is the run's usual case
  on_disk <- child("child", "stack", 1, stack)
  in_memory <- child("child", "memory", runs, 1000, 1000)
  as_table <- child("child", "table", runs, 1000, 1000)
  if (Sys.getenv("KEEP_STACK") != "1") {
    unlink(stack)
  }
  values_disk <- 20e6 * 50
  values_memory <- 1e6 * 50
  cat("\n| Run | values | time | ns per value | peak RSS | RSS before | peak beyond before |\n")
  cat("|---|---|---|---|---|---|---|\n")
  row <- function(what, values, figures) {
    cat(sprintf("| %s | %.0e | %.1f s | %.1f | %.0f MiB | %.0f MiB | %.0f MiB |\n", what, values,
                figures[1], figures[1] / values * 1e9, figures[4], figures[3], figures[2]))
  }
  row("GeoTIFF 5000 x 4000 x 50, raster_edge_rows()", values_disk, on_disk)
  row("in memory 1000 x 1000 x 50, raster_edge_rows()", values_memory, in_memory)
  row("the same values as a table with integer ids", values_memory, as_table)
  cat(sprintf("\nDisk time per value / in-memory time per value: %.2f\n",
              (on_disk[1] / values_disk) / (in_memory[1] / values_memory)))
  cat(sprintf("Raster in memory / table time: %.2f; memory beyond the raster: %.0f MiB (a layer of doubles: %.0f MiB)\n",
              in_memory[1] / as_table[1], in_memory[2], 1e6 * 8 / 2^20))
}
