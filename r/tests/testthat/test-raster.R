# Rasters with one layer per year: the edges of the table of their values, years from the
# layers' times, the resolution from the coordinate reference system, and every error.
skip_if_not_installed("terra")

# A grid of 6 x 5 cells of 100 m, in a projected system in metres, over 8 years, with
# counts that drift north and many ties; some cells are NA in one year, some in all.
grid_values <- function(seed) {
  set.seed(seed)
  centres <- expand.grid(x = seq(50, 450, 100), y = seq(550, 50, -100)) # the cells' order
  years <- 2001:2008
  optimum <- outer(centres$y, years, function(y, year) abs(y - 100 - 50 * (year - 2001)))
  counts <- matrix(round(runif(length(optimum), 0, 3) * pmax(0, 300 - optimum) / 50),
                   nrow = nrow(centres))
  counts[sample(length(counts), 12)] <- NA
  counts[c(7, 18), ] <- NA
  list(centres = centres, years = years, counts = counts)
}

grid_raster <- function(values, crs = "EPSG:32633") {
  raster <- terra::rast(nrows = 6, ncols = 5, nlyrs = length(values$years), xmin = 0, xmax = 500,
                        ymin = 0, ymax = 600, crs = crs)
  terra::values(raster) <- values$counts
  raster
}

# The table of the same values: every cell and year with a count.
grid_table <- function(values) {
  layers <- length(values$years)
  table <- data.frame(
    x = rep(values$centres$x, layers),
    y = rep(values$centres$y, layers),
    year = rep(values$years, each = nrow(values$centres)),
    abundance = as.vector(values$counts)
  )
  table[!is.na(table$abundance), ]
}

test_that("a raster gives the edges of its table, in either orientation", {
  values <- grid_values(1)
  raster <- grid_raster(values)
  terra::time(raster, tstep = "years") <- values$years
  table <- grid_table(values)
  for (case in list(list(), list(burn_in = 2, smoothing = "smm", window = 3),
                    list(axis = "X", threshold = 0.3, min_occupied_years = 2))) {
    for (y_grows in c("north", "south")) {
      expect_same_rows(
        do.call(range_edges, c(list(raster, y_grows = y_grows), case)),
        do.call(range_edges, c(list(table, resolution = 0.001, y_grows = y_grows), case))
      )
    }
  }
  # The counts drift north, toward the largest y: the northern edge's shift is positive.
  edges <- range_edges(raster)
  north <- edges[edges$edge == "north", ]
  expect_gt(north$shift_y[8], 0)
  expect_same_rows(north$shift_y_km, north$shift_y * 0.001)
})

test_that("times come from the layers' times of any kind, or from `times`", {
  values <- grid_values(2)
  raster <- grid_raster(values)
  expected <- range_edges(grid_table(values), resolution = 0.001, label = "grid")
  without_time <- function(edges) edges[!names(edges) %in% c("time", "year")]
  dates <- as.Date(sprintf("%d-07-01", values$years))
  terra::time(raster) <- dates
  by_date <- range_edges(raster, label = "grid")
  expect_same_rows(without_time(by_date), without_time(expected))
  expect_identical(unique(by_date$time), dates)
  terra::time(raster) <- values$years - 2000 # plain numbers: steps of their own
  expect_same_rows(without_time(range_edges(raster, label = "grid")), without_time(expected))
  expect_same_rows(range_edges(raster, times = values$years, label = "grid"), expected)
})

test_that("the resolution comes from the coordinate reference system's unit", {
  values <- grid_values(3)
  years <- values$years
  table <- grid_table(values)
  feet <- grid_raster(values, crs = "+proj=utm +zone=33 +datum=WGS84 +units=ft")
  expect_same_rows(range_edges(feet, times = years), range_edges(table, resolution = 0.3048 / 1000))
  local <- grid_raster(values, crs = "")
  expect_same_rows(range_edges(local, times = years, resolution = 2),
                   range_edges(table, resolution = 2))
})

test_that("bad rasters and times are refused in R", {
  values <- grid_values(4)
  raster <- grid_raster(values)
  years <- values$years
  cases <- list(
    list(quote(range_edges(raster)), "`times` is required: the raster's layers have no time."),
    list(quote(range_edges(raster, times = years[-1])), "`times` must give one time per layer of the raster (8), not an integer vector of length 7."),
    list(quote(range_edges(raster, times = as.character(years))), "`times` must be numbers (years), dates or date-times, one per layer"),
    list(quote(range_edges(raster, times = rep(2001:2004, 2))), "The raster's layers must each be one time step, but layers 1 and 5 are both at 2001 (`times`)."),
    list(quote(range_edges(raster, times = years, resolution = 1)), "`resolution` comes from the raster's coordinate reference system"),
    list(quote(range_edges(raster, times = years, y_grows = "south", crs = "EPSG:4326")), "With a raster, range_edges() takes no `crs`"),
    list(quote(range_edges(raster, times = years, columns = c(x = "x"))), "With a raster, range_edges() takes no `columns`")
  )
  for (case in cases) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, class = "tundrel_argument_error")
  }
})
