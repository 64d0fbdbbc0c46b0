test_that("read_mp gives the file's patches in file order and every value", {
  written <- write_mp(patches = 25, years = 12, seed = 4)
  mp <- read_mp(written$path, 2000)
  expect_s3_class(mp, "tundrel_mp")
  run <- tundrel_run(c(written$path, "2000", "Y", "0.1", ","))
  expect_identical(report_lines(run)[1], paste0("Num patches loaded,", nrow(mp$patches)))
  # File order, not the collection's name order ("Pop 10" before "Pop 2").
  expect_identical(mp$patches$patch, 1:25)
  expect_identical(mp$patches$name, paste("Pop", 1:25))
  expect_identical(mp$patches$x, written$x)
  expect_identical(mp$patches$y, written$y)
  expect_identical(mp$populations$patch, rep(1:25, each = 12))
  expect_identical(mp$populations$year, rep(2000:2011, times = 25))
  expect_identical(mp$populations$population, as.vector(t(written$population)))
  expect_identical(mp$resolution, 2.5)
  expect_identical(mp$n_years, 12)
})

test_that("a name on several patch lines is the patch of its last line", {
  path <- tempfile(fileext = ".mp")
  writeLines(c("Pop B,1,1", "Pop A,2,2", "Pop B,3,3", "Migration", "Pop. ALL", "1", "2",
               "Pop. 2", "20", "21", "Pop. 3", "30", "31"), path)
  mp <- read_mp(path, 1)
  expect_identical(mp$patches$patch, 2:3)
  expect_identical(mp$patches$name, c("Pop A", "Pop B"))
  expect_identical(mp$patches$x, c(2, 3))
  expect_identical(mp$populations$population, c(20, 21, 30, 31))
  expect_identical(mp$resolution, 1)
})

test_that("the summary of a collection is a few lines", {
  mp <- read_mp(example_file(), 1990)
  expect_output(print(mp), "valley.mp: 12 patches, 30 years (1990 to 2019), resolution 2.5 km",
                fixed = TRUE)
  expect_output(print(mp), "Total population: 4827 in 1990, 4695 in 2019", fixed = TRUE)
  expect_length(capture.output(print(mp)), 3)
})
