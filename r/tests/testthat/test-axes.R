# Edges along any axis, and the probability of a shift across runs.

drifting_counts <- function() {
  set.seed(1)
  counts <- expand.grid(x = seq(500, 9500, 1000), y = seq(500, 19500, 1000), year = 2001:2006)
  optimum_y <- 6000 + 300 * (counts$year - 2001)
  optimum_x <- 3000 + 400 * (counts$year - 2001)
  counts$abundance <- rpois(nrow(counts), 60 * exp(-((counts$y - optimum_y) / 2500)^2 -
                                                   ((counts$x - optimum_x) / 3000)^2))
  counts
}

test_that("a bearing turns the plane: 0 is Y, 90 is X, and shifts come back as north and east", {
  counts <- drifting_counts()
  along_y <- range_edges(counts, resolution = 0.001)
  north <- range_edges(counts, resolution = 0.001, axis = 0)
  expect_identical(levels(north$edge), c("ahead", "behind"))
  for (column in c("x", "y", "shift_north_km", "shift_east_km")) {
    expect_equal(north[[column]], along_y[[column]], tolerance = 1e-12, label = column)
  }
  along_x <- range_edges(counts, resolution = 0.001, axis = "X")
  east <- range_edges(counts, resolution = 0.001, axis = 90)
  ahead <- east$edge == "ahead"
  expect_equal(east$shift_east_km[ahead], along_x$shift_east_km[along_x$edge == "east"],
               tolerance = 1e-12)
  expect_equal(east$shift_y_km[ahead], along_x$shift_east_km[along_x$edge == "east"],
               tolerance = 1e-12)
  # North-east: the shift ahead is the north and east shifts' projection on the bearing.
  diagonal <- range_edges(counts, resolution = 0.001, axis = 45)
  expect_equal(diagonal$shift_y_km,
               (diagonal$shift_north_km + diagonal$shift_east_km) / sqrt(2), tolerance = 1e-12)
  # The same table with y growing south: the same bearing, the same shifts.
  south_up <- range_edges(transform(counts, y = -y), resolution = 0.001, axis = 45,
                          y_grows = "south")
  expect_equal(south_up$shift_y_km, diagonal$shift_y_km, tolerance = 1e-9)
})

test_that("a column is an axis: the edges are upper and lower, in the column's units", {
  # Elevations 100, 200, 300 with 2, 2, 4 and then 1, 2, 5: half of 8 is 4. Upper: the site
  # at 300 alone both years (4 of its 4, then 4 of its 5). Lower: 100 and 200 (2 + 2, at
  # 150); then 100 (1), 200 (2) and 1 of 300's 5, at (100 + 400 + 300) / 4 = 200.
  slope <- data.frame(x = c(0, 5, 9), y = c(0, 0, 0), elevation = c(100, 200, 300),
                      year = rep(2001:2002, each = 3), abundance = c(2, 2, 4, 1, 2, 5))
  edges <- range_edges(slope, axis = "elevation", threshold = 0.5, resolution = 1)
  expect_identical(as.character(edges$edge), c("upper", "lower", "upper", "lower"))
  expect_identical(edges$y, c(300, 150, 300, 200))
  expect_identical(edges$shift_y, c(0, 0, 0, 50))
  expect_true(all(is.na(edges$shift_y_km)) && all(is.na(edges$shift_north_km)))
  expect_identical(summarise_edges(edges)$est[4], 50)
  expect_error(range_edges(slope, axis = "depth", resolution = 1),
               "`axis` names the column `depth`, which `data` lacks.",
               fixed = TRUE, class = "tundrel_argument_error")
  expect_error(range_edges(example_file(), 1990, axis = "elevation"),
               "`axis` names a column", class = "tundrel_argument_error")
  expect_error(range_edges(example_file(), 1990, axis = 30), "A bearing as `axis` needs a table",
               class = "tundrel_argument_error")
  expect_error(range_edges(slope, axis = TRUE), "`axis` must be \"X\", \"Y\", the name",
               class = "tundrel_argument_error")
  lonlat <- data.frame(x = c(10, 11), y = c(50, 51), year = 2001, abundance = 1)
  expect_error(range_edges(lonlat, axis = 30, crs = "EPSG:4326"),
               "needs planar coordinates", class = "tundrel_argument_error")
})

test_that("summaries give the share of runs whose edge moved its named way", {
  # Two sites at y 0 and 10; with threshold 1 both edges are the whole population's
  # centroid, at 5 in the first year. Second year, four runs: (1, 3) at 7.5 and (1, 2) at
  # 6.67 moved north; (3, 1) at 2.5 moved south; (1, 1) stayed at 5. North: 2 of 4 runs;
  # south: 1 of 4.
  second <- list(c(1, 3), c(1, 2), c(3, 1), c(1, 1))
  runs <- lapply(second, function(pair) {
    data.frame(x = 0, y = c(0, 10, 0, 10), year = rep(1:2, each = 2),
               abundance = c(1, 1, pair))
  })
  summary <- summarise_edges(range_edges(runs, threshold = 1, resolution = 1))
  last <- summary[summary$time == 2, ]
  expect_identical(as.character(last$edge), c("north", "south"))
  expect_identical(last$p_shift, c(0.5, 0.25))
  expect_identical(last$n, c(4L, 4L))
})
