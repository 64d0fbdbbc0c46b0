# Whole-population centroids and minimum convex polygon areas, on a file worked by hand:
# year 1: A (0, 0) with 1, B (10, 0) with 3, C (10, 10) and D (0, 10) with 0;
# year 2: every corner of the square and E at its centre occupied; year 3: nobody.
hand_worked <- function() {
  path <- tempfile(fileext = ".mp")
  writeLines(c("cell length 2 km", "Pop A,0,0", "Pop B,10,0", "Pop C,10,10", "Pop D,0,10",
               "Pop E,5,5", "Migration", "Pop. ALL", "t1", "t2", "t3",
               "Pop. 1", "1 x", "2 x", "0 x", "Pop. 2", "3 x", "2 x", "0 x",
               "Pop. 3", "0 x", "2 x", "0 x", "Pop. 4", "0 x", "2 x", "0 x",
               "Pop. 5", "-1 x", "8 x", "0 x"), path)
  path
}

test_that("centroids per year, weighted and plain", {
  path <- hand_worked()
  weighted <- population_centroids(path, 1)
  expect_identical(weighted$year, 1:3)
  # Year 1: (0*1 + 10*3 + 5*(-1)) / 3; E's negative population counts with its weight.
  expect_equal(weighted$x[1:2], c(25 / 3, 5))
  expect_equal(weighted$y[1:2], c(-5 / 3, 5))
  expect_true(all(is.nan(c(weighted$x[3], weighted$y[3]))))
  plain <- population_centroids(path, 1, weighted = FALSE)
  expect_equal(plain$x[1:2], c(5, 5))
  expect_equal(plain$y[1:2], c(0, 5))
})

test_that("minimum convex polygon areas per year, in km2 by the resolution", {
  areas <- mcp_areas(hand_worked(), 1)
  expect_identical(areas$year, 1:3)
  expect_equal(areas$area, c(0, 100, 0))
  expect_equal(areas$area_km2, c(0, 400, 0))
})

test_that("a year with an occupied patch at an infinite coordinate has an area of NaN", {
  # A at x = 1e999, read as infinite: occupied in years 1 and 3 (alone in 3), empty in 2,
  # where B, C and D make a right triangle with legs of 10.
  path <- tempfile(fileext = ".mp")
  writeLines(c("Pop A,1e999,0", "Pop B,10,0", "Pop C,10,10", "Pop D,0,10", "Migration",
               "Pop. ALL", "t1", "t2", "t3",
               "Pop. 1", "1 x", "0 x", "4 x", "Pop. 2", "1 x", "1 x", "0 x",
               "Pop. 3", "1 x", "1 x", "0 x", "Pop. 4", "1 x", "1 x", "0 x"), path)
  expect_silent(areas <- mcp_areas(path, 1))
  expect_identical(is.nan(areas$area), c(TRUE, FALSE, TRUE))
  expect_identical(is.nan(areas$area_km2), c(TRUE, FALSE, TRUE))
  expect_equal(areas$area[2], 50)
})

test_that("a collection read already gives what its file gives", {
  written <- write_mp(patches = 30, years = 15, seed = 5)
  mp <- read_mp(written$path, 1900)
  expect_identical(population_centroids(mp), population_centroids(written$path, 1900))
  expect_identical(population_centroids(mp, weighted = FALSE), population_centroids(written$path, 1900, weighted = FALSE))
  expect_identical(mcp_areas(mp), mcp_areas(written$path, 1900))
})

test_that("a collection's values are checked by the table loader, row by row", {
  mp <- read_mp(hand_worked(), 1)
  mp$populations$year[4] <- 2.5
  # The row is the collection's, not one of the library's.
  expect_identical(error_of(population_centroids(mp), "tundrel_error"),
                   "Row 4 of `data$populations`: year 2.5 is not a whole number")
})
