# The whole range step by step, on a table worked by hand: A (0, 0), B (10, 0), C (0, 10);
# 2000: A 2, B 2; 2002: A 0, B 3, C 1; 2005: A 4, C 4 (B has no row, C none in 2000).
three_sites <- function() {
  data.frame(site = c("A", "B", "A", "B", "C", "A", "C"),
             x = c(0, 10, 0, 10, 0, 0, 0), y = c(0, 0, 0, 0, 10, 0, 10),
             year = c(2000, 2000, 2002, 2002, 2002, 2005, 2005),
             abundance = c(2, 2, 0, 3, 1, 4, 4))
}

test_that("a hand-worked table: centroids, their moves and the areas", {
  change <- range_change(three_sites(), resolution = 2)
  expect_s3_class(change, "tundrel_range")
  expect_identical(change$year, c(2000L, 2002L, 2005L))
  # Centroids: (2*0 + 2*10) / 4 = 5; (30 / 4, 10 / 4); (0, 40 / 8).
  expect_equal(change$x, c(5, 7.5, 0))
  expect_equal(change$y, c(0, 2.5, 5))
  # From (5, 0), 2 km a unit, y north: 2.5 units east and north, 5 * sqrt(2) km at 45
  # degrees; then 5 units west and north, 10 * sqrt(2) km at 315.
  expect_equal(change$distance_km, c(0, 5 * sqrt(2), 10 * sqrt(2)))
  expect_equal(change$bearing, c(NA, 45, 315))
  # Each site a cell 2 km wide, 4 km2. 2002: B and C occupied, C gained, A lost; 2005: A and
  # C occupied, C gained, B (without a row) lost.
  expect_identical(change$occupied_sites, c(2L, 2L, 2L))
  expect_equal(change$occupied_km2, c(8, 8, 8))
  expect_equal(change$gained_km2, c(0, 4, 4))
  expect_equal(change$lost_km2, c(0, 4, 4))
  expect_equal(change$ref_x, c(5, 5, 5))

  # Areas from a column, y growing south, the second step as reference, a threshold.
  areas <- three_sites()
  areas$area <- c(A = 1, B = 2, C = 4)[areas$site]
  later <- range_change(areas, resolution = 1, y_grows = "south", burn_in = 1,
                        occupied_above = 1)
  # Reference 2002: only B is above 1. 2000: A and B occupied, A gained. 2005: A and C.
  expect_equal(later$occupied_km2, c(3, 2, 5))
  expect_equal(later$gained_km2, c(1, 0, 5))
  expect_equal(later$lost_km2, c(0, 0, 2))
  # (5, 0) from (7.5, 2.5) with y growing south: 2.5 units west and 2.5 north.
  expect_equal(later$bearing[1], 315)
  expect_equal(later$distance_km[2], 0)
})

test_that("both_times counts only the sites with a value in the step and the reference step", {
  change <- range_change(three_sites(), resolution = 2, both_times = TRUE)
  # Reference 2000 holds A and B; C never counts. 2002: A 0, B 3: (10, 0) against (5, 0),
  # 10 km east. 2005: A alone, against A alone: no move.
  expect_equal(change$x, c(5, 10, 0))
  expect_equal(change$ref_x, c(5, 5, 0))
  expect_equal(change$distance_km, c(0, 10, 0))
  expect_equal(change$bearing, c(NA, 90, NA))
  expect_equal(change$occupied_km2, c(8, 4, 4))
  expect_equal(change$gained_km2, c(0, 0, 0))
  expect_equal(change$lost_km2, c(0, 4, 0))
})

test_that("MP files and collections: the centroids of population_centroids(), cells of the resolution", {
  valley <- system.file("extdata", "valley.mp", package = "tundrel")
  change <- range_change(c(valley, valley), 1990, burn_in = 2)
  centroids <- population_centroids(c(valley, valley), 1990)
  expect_identical(change$run, centroids$run)
  expect_identical(change$x, centroids$x)
  expect_identical(change$y, centroids$y)
  expect_identical(change$occupied_km2, change$occupied_sites * 2.5^2)
  expect_identical(is.na(change$bearing), change$distance_km == 0)
  collection <- range_change(read_mp(valley, 1990), burn_in = 2)
  expect_equal(collection$distance_km, change$distance_km[change$run == 1])
})

test_that("in longitude and latitude, distances are geodesic", {
  # A degree of latitude at the equator is 110.574 km; a degree of longitude along the
  # equator is 2 pi 6378.137 / 360 = 111.3195 km.
  moves <- data.frame(site = c("a", "b", "c", "d"), x = c(30, 30, 30, 31), y = c(0, 1, 0, 0),
                      year = c(1, 2, 3, 4), abundance = 1, area = 10)
  change <- range_change(moves, crs = "EPSG:4326")
  expect_equal(change$distance_km, c(0, 110.574, 0, 111.3195), tolerance = 1e-5)
  expect_equal(change$bearing, c(NA, 0, NA, 90), tolerance = 1e-9)
  # Each step's one site is occupied; the reference step's (a) is lost after it, and c at
  # its place is another site.
  expect_equal(change$lost_km2, c(0, 10, 10, 10))
  expect_equal(change$gained_km2, c(0, 10, 10, 10))
  moves$area <- NULL
  expect_error(range_change(moves, crs = "EPSG:4326"), "`area` column",
               class = "tundrel_argument_error")
})

test_that("a raster gives what its table gives, each cell its area", {
  skip_if_not_installed("terra")
  raster <- terra::rast(nrows = 3, ncols = 4, nlyrs = 3, xmin = 10, xmax = 14, ymin = 50,
                        ymax = 53, crs = "EPSG:4326")
  terra::values(raster) <- c(0, 1, 2, 3, NA, 5, 0, 1, 2, 0, 4, 1,
                             1, 0, 0, 3, 2, NA, 1, 1, 0, 0, 6, 2,
                             0, 0, 1, 1, 1, 2, 3, 0, 0, 1, 0, 5)
  terra::time(raster, tstep = "years") <- c(2001, 2002, 2004)
  change <- range_change(raster, both_times = TRUE)
  cells <- terra::as.data.frame(c(terra::cellSize(raster[[1]], mask = FALSE, unit = "km"), raster),
                                xy = TRUE, na.rm = FALSE)
  table <- do.call(rbind, lapply(1:3, function(layer) {
    data.frame(x = cells$x, y = cells$y, year = c(2001, 2002, 2004)[layer],
               abundance = cells[[3 + layer]], area = cells$area)
  }))
  expected <- range_change(table, crs = "EPSG:4326", both_times = TRUE)
  columns <- c("year", "x", "y", "distance_km", "bearing", "occupied_km2", "gained_km2",
               "lost_km2", "occupied_sites")
  expect_equal(as.list(change[columns]), as.list(expected[columns]))
  expect_true(all(change$occupied_km2 > 0))
})

test_that("bad arguments and areas are refused with a message that says what to change", {
  table <- three_sites()
  expect_error(range_change(table, burn_in = -1), "`burn_in`", class = "tundrel_argument_error")
  expect_error(range_change(table, occupied_above = NA), "`occupied_above`",
               class = "tundrel_argument_error")
  expect_error(range_change(table, both_times = "yes"), "`both_times`",
               class = "tundrel_argument_error")
  expect_error(range_change(table, resolution = 1, burn_in = 3), "Start position 3 is outside the 3 years",
               class = "tundrel_error")
  table$area <- c(1, 1, 1, 1, 1, 0, 1)
  expect_error(range_change(table, resolution = 1), "area of row 6 of `data` is 0",
               class = "tundrel_argument_error")
  table$area <- c(1, 1, 2, 1, 1, 1, 1)
  expect_error(range_change(table, resolution = 1), "Site \"A\" has one area in year 2000 and another in year 2002",
               class = "tundrel_error")
  change <- range_change(three_sites(), resolution = 1)
  expect_error(plot(change, which = "map"), "`which`", class = "tundrel_argument_error")
})

test_that("prints its settings, and plots the track or the areas", {
  change <- range_change(three_sites(), resolution = 1, occupied_above = 1)
  expect_output(print(change), "Range change of 1 run, 2000 to 2005, 3 time steps: 3 rows")
  expect_output(print(change), "occupied_above 1")
  track <- drawn_lines(plot(change))
  expect_length(track, 1)
  expect_identical(track[[1]]$points, 3L)
  # Occupied, gained and lost of each run.
  areas <- drawn_lines(plot(range_change(list(three_sites(), three_sites()), resolution = 1),
                              which = "area"))
  expect_length(areas, 6)
})
