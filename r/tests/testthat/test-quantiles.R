# Edge positions at quantiles: hand-worked tables, then the kinds of input against each other.

# Year 2000: 1, 3 and 4 at y = 0, 10 and 20 (x = 5, 1, 3); year 2001: the same moved 5 north.
moving_counts <- data.frame(
  x = c(5, 1, 3, 5, 1, 3),
  y = c(0, 10, 20, 5, 15, 25),
  year = rep(2000:2001, each = 3),
  abundance = c(1, 3, 4, 1, 3, 4)
)

test_that("positions are interpolated between sites from the chosen end", {
  # From the south (y grows north) the shares reached are 1/8, 4/8, 8/8: p = 0.25 lies at
  # 0 + (0.25 - 0.125) / 0.375 * 10 = 10/3, p = 0.5 at 10, p = 0.75 at 10 + 0.25 / 0.5 * 10.
  q <- edge_quantiles(moving_counts, p = c(0, 0.25, 0.5, 0.75, 1), resolution = 2)
  expect_s3_class(q, "tundrel_quantiles")
  expect_named(q, c("run", "file", "time", "year", "p", "position", "shift", "shift_km"))
  expect_equal(q$year, rep(2000:2001, each = 5))
  expect_equal(q$p, rep(c(0, 0.25, 0.5, 0.75, 1), 2))
  expect_equal(q$position, c(0, 10 / 3, 10, 15, 20, 5, 5 + 10 / 3, 15, 20, 25))
  # Everything moved 5 north: 5 units of 2 km.
  expect_equal(q$shift, rep(c(0, 5), each = 5))
  expect_equal(q$shift_km, rep(c(0, 10), each = 5))

  # With y growing south the southern end is the largest y: 20, 10, 0 with shares 4/8,
  # 7/8, 8/8, so p = 0.75 gives 20 + 0.25 / 0.375 * (10 - 20) = 40/3; the move to larger
  # y is a move south.
  south <- edge_quantiles(moving_counts, p = c(0.5, 0.75), resolution = 2, y_grows = "south")
  expect_equal(south$position, c(20, 40 / 3, 25, 40 / 3 + 5))
  expect_equal(south$shift, c(0, 0, -5, -5))

  # On X from the west: 1 (3), 3 (4), 5 (1), shares 3/8, 7/8, 1: p = 0.5 at 1 + 0.125 / 0.5 * 2.
  west <- edge_quantiles(moving_counts, p = 0.5, axis = "X", resolution = 2)
  expect_equal(west$position, c(1.5, 1.5))
  expect_equal(west$shift_km, c(0, 0))
})

test_that("tied sites count as one position, and steps without a positive total are NaN", {
  counts <- data.frame(
    x = c(0, 1, 0, 0, 1, 0, 1),
    y = c(0, 0, 10, 0, 10, 0, 10),
    year = c(1, 1, 1, 2, 2, 3, 3),
    abundance = c(4, -2, 2, 0, 0, 5, -5)
  )
  q <- planar(edge_quantiles(counts, p = c(0, 0.75, 1)))
  # Year 1: +4 and -2 tie at y = 0, one position of 2 (share 1/2), then 2 at y = 10:
  # p = 0.75 lies halfway, at 5. Taken one by one the +4 alone would reach 0.75 at y = 0.
  expect_equal(q$position[q$year == 1], c(0, 5, 10))
  # Year 2 holds only zeros, year 3 values that cancel: no position, no shift.
  expect_true(all(is.nan(q$position[q$year != 1])))
  expect_true(all(is.nan(q$shift[q$year != 1])))
  # A reference step without population leaves every shift NaN.
  expect_true(all(is.nan(planar(edge_quantiles(counts, burn_in = 1))$shift)))
})

test_that("burn_in drops the leading steps and sets the reference", {
  q <- edge_quantiles(moving_counts, p = 0.5, burn_in = 1, resolution = 1)
  expect_equal(q$year, 2001L)
  expect_equal(q$shift, 0)
  expect_error(edge_quantiles(moving_counts, burn_in = 2, resolution = 1),
               "No years to report: burn-in 2 is not below the 2 years", class = "tundrel_error")
})

test_that("shifts in longitude and latitude are lengths on the ellipsoid", {
  # One site a year, a degree further north: every p is that site.
  north <- data.frame(x = 10, y = c(-0.5, 0.5), year = 1:2, abundance = 1)
  q <- edge_quantiles(north, p = c(0.1, 0.9), crs = "EPSG:4326")
  # A degree of latitude centred on the equator is 110.574 km.
  expect_equal(q$shift_km[q$year == 2], rep(110.574, 2), tolerance = 0.002 / 110.574)
  # Along the parallel at 60 degrees (the population's latitude in the reference step), a
  # degree of longitude is 55.80 km.
  east <- data.frame(x = c(10, 11), y = 60, year = 1:2, abundance = 1)
  q <- edge_quantiles(east, p = 0.5, axis = "X", crs = "EPSG:4326")
  expect_equal(q$shift, c(0, 1))
  expect_equal(q$shift_km[2], 55.80, tolerance = 0.01 / 55.80)
})

test_that("an MP file gives what its table gives, northward shifts positive", {
  path <- example_file()
  from_file <- edge_quantiles(path, p = c(0.025, 0.5, 0.975), start_year = 1990)
  table <- file_table(path, 1990)
  from_table <- edge_quantiles(table, p = c(0.025, 0.5, 0.975), y_grows = "south",
                               resolution = read_mp(path, 1990)$resolution)
  columns <- c("year", "p", "position", "shift", "shift_km")
  expect_equal(as.list(from_file[columns]), as.list(from_table[columns]))
  # The y of an MP file grows south: a smaller y than in the reference year is a move north.
  moved <- from_file$year > 1990
  reference <- rep(from_file$position[!moved], length.out = sum(moved))
  expect_equal(from_file$shift[moved], reference - from_file$position[moved])
})

test_that("a raster gives what the table of its cells gives", {
  skip_if_not_installed("terra")
  raster <- terra::rast(nrows = 4, ncols = 3, nlyrs = 2, xmin = 0, xmax = 3000, ymin = 0,
                        ymax = 4000, crs = "EPSG:32633")
  set.seed(25)
  terra::values(raster) <- round(runif(24, 0, 10)) * (runif(24) > 0.3)
  terra::time(raster, tstep = "years") <- c(2010, 2020)
  cells <- terra::as.data.frame(raster, xy = TRUE)
  table <- data.frame(
    x = rep(cells$x, 2), y = rep(cells$y, 2), year = rep(c(2010, 2020), each = nrow(cells)),
    abundance = c(cells[[3]], cells[[4]])
  )
  columns <- c("year", "p", "position", "shift", "shift_km")
  for (axis in c("X", "Y")) {
    expect_equal(as.list(edge_quantiles(raster, p = c(0.1, 0.5, 0.9), axis = axis)[columns]),
                 as.list(edge_quantiles(table, p = c(0.1, 0.5, 0.9), axis = axis,
                                        crs = "EPSG:32633")[columns]))
  }
})

test_that("arguments are checked", {
  # The start year comes second, as in every analysis.
  expect_identical(edge_quantiles(example_file(), 1990),
                   edge_quantiles(example_file(), start_year = 1990))
  expect_error(edge_quantiles(moving_counts, p = c(0.5, NA)), "`p` must be shares",
               class = "tundrel_argument_error")
  expect_error(edge_quantiles(moving_counts, p = c(0.5, 0.5)), "gives 0.5 twice",
               class = "tundrel_argument_error")
  expect_error(edge_quantiles(moving_counts, axis = "Z"), "`axis` names the column `Z`",
               class = "tundrel_argument_error")
  expect_error(edge_quantiles(moving_counts, axis = NA), "`axis` must be",
               class = "tundrel_argument_error")
  expect_error(edge_quantiles(moving_counts, start_year = 1990), "takes no `start_year`",
               class = "tundrel_argument_error")
})

test_that("the result prints with its header and plots", {
  q <- edge_quantiles(c(example_file(), example_file()), start_year = 1990)
  expect_output(print(q), "# Edge positions at quantiles of 2 runs, 1990 to 2019")
  pdf(NULL)
  on.exit(dev.off())
  expect_identical(plot(q), q)
  expect_identical(plot(q, value = "shift_km", legend = NULL), q)
  expect_error(plot(q, value = "x"), "`value` must be", class = "tundrel_argument_error")
})

test_that("quantiles take any axis: a column in its units, a bearing along it", {
  # Elevations 100, 200 and 300 with 1, 3 and 4: from the lowest, the shares are 1/8, 4/8
  # and 8/8, so the median is at 200 and the share 0.75 halfway from 200 to 300.
  slope <- data.frame(x = c(0, 5, 9), y = 0, elevation = c(100, 200, 300), year = 2000,
                      abundance = c(1, 3, 4))
  q <- edge_quantiles(slope, p = c(0.5, 0.75), axis = "elevation", resolution = 1)
  expect_identical(q$position, c(200, 250))
  expect_true(all(is.na(q$shift_km)))
  # Bearing 0 counts from the south, as the Y axis does; its positions are distances from
  # the reference centroid, so their shifts are the Y axis's.
  along_y <- edge_quantiles(moving_counts, p = c(0.1, 0.9), resolution = 2)
  north <- edge_quantiles(moving_counts, p = c(0.1, 0.9), axis = 0, resolution = 2)
  expect_equal(north$shift_km, along_y$shift_km, tolerance = 1e-12)
})

test_that("quantiles summarise by time step and p, with the share of runs that moved north", {
  # Sites at y 0 and 10, 1 each in the first year: the share reaches 1/2 at the first
  # site, so the median is at y 0. Second year, three runs: (1, 3) puts the median at
  # 0 + (0.5 - 0.25) / (1 - 0.25) * 10 = 10/3, north; (1, 1) keeps it at 0; (3, 1) at 0
  # too (3/4 is reached at y 0). One run of three moved north; the median run did not.
  second <- list(c(1, 3), c(1, 1), c(3, 1))
  runs <- lapply(second, function(pair) {
    data.frame(x = 0, y = c(0, 10, 0, 10), year = rep(1:2, each = 2), abundance = c(1, 1, pair))
  })
  summary <- summarise_edges(edge_quantiles(runs, p = 0.5, resolution = 1))
  expect_identical(summary$p_shift, c(0, 1 / 3))
  expect_identical(summary$est, c(0, 0))
  expect_identical(summary$upr[2] > 3, TRUE)
  three <- summarise_edges(edge_quantiles(runs, p = c(0.1, 0.5, 0.9), resolution = 1))
  medians <- Filter(function(line) line$lwd == 3, drawn_lines(plot(three)))
  expect_length(unique(vapply(medians, `[[`, "", "col")), 3)
})
