# range_edges() against the program's own report on the same file and settings: every
# year row, formatted as the report formats numbers, must give the report's fields.

expect_report_parity <- function(file, start_year, settings, resolution, what) {
  edges <- do.call(range_edges, c(list(file, start_year), settings))
  run <- tundrel_run(do.call(program_args, c(list(file, start_year), settings)))
  expect_identical(run$status, 0L, label = what)
  expect_identical(edge_fields(edges, resolution), report_rows(run), label = what)
  # The edge centres of the first reported year are the report's "Initial Coords".
  first <- edges[edges$year == edges$year[1], ]
  initial <- paste(c("Initial Coords", report_number(c(first$x[1], first$y[1])), "",
                     report_number(c(first$x[2], first$y[2]))), collapse = ",")
  expect_true(initial %in% report_lines(run), label = what)
  expect_identical(unique(edges$file), file, label = what)
}

test_that("range_edges gives the program's report on the example", {
  for (name in names(settings_cases)) {
    expect_report_parity(example_file(), 1990, settings_cases[[name]], 2.5, name)
  }
})

test_that("range_edges gives the program's report on generated files", {
  files <- list(
    km = write_mp(patches = 40, years = 25, seed = 1),
    no_km_line = write_mp(patches = 60, years = 30, seed = 2, resolution = 0),
    empty_year = write_mp(patches = 30, years = 20, seed = 3, resolution = 0.5, empty_year = 9)
  )
  resolutions <- c(km = 2.5, no_km_line = 1, empty_year = 0.5)
  for (file in names(files)) {
    for (name in names(settings_cases)) {
      expect_report_parity(files[[file]]$path, 2000, settings_cases[[name]], resolutions[[file]],
                           paste(file, name))
    }
  }
  # The year without population leaves both edges empty.
  edges <- range_edges(files$empty_year$path, 2000)
  expect_true(all(is.nan(edges$x[edges$year == 2008])))
})

test_that("range_edges gives one row per reported year and edge, north first", {
  edges <- range_edges(example_file(), 1990, burn_in = 5, smoothing = "smm", window = 3)
  expect_named(edges, c("run", "file", "time", "year", "edge", "x", "y", "shift_x", "shift_y",
                        "shift_x_km", "shift_y_km", "shift_east_km", "shift_north_km"))
  expect_identical(edges$time, edges$year)
  # Shifts from 1995; the median of three has no row for the first and last of them.
  expect_identical(edges$year, rep(1996:2018, each = 2))
  expect_identical(levels(edges$edge), c("north", "south"))
  expect_identical(as.character(edges$edge), rep(c("north", "south"), 23))
  expect_identical(edges$shift_y_km, edges$shift_y * 2.5)
  # The columns named for a direction have its sign: x grows eastward, and a positive
  # shift_x is a move toward smaller x.
  expect_identical(edges$shift_north_km, edges$shift_y_km)
  expect_identical(edges$shift_east_km, -edges$shift_x_km)
  # Unsmoothed, the reference year's shifts are all 0.
  plain <- range_edges(example_file(), 1990, burn_in = 5)
  expect_identical(plain$year[1:2], c(1995L, 1995L))
  expect_identical(c(plain$shift_x[1:2], plain$shift_y[1:2]), rep(0, 4))
  # The centres of the other years are those the report's shifts were taken from.
  for (edge in c("north", "south")) {
    rows <- plain[plain$edge == edge, ]
    expect_identical(rows$x[1] - rows$x, rows$shift_x)
    expect_identical(rows$y[1] - rows$y, rows$shift_y)
  }
})

test_that("on the X axis the edges are the west and the east, and eastward is positive", {
  # Three sites on a line; the population moves one site east between the years. With a
  # threshold of a half, each edge is one site: the west at x = 0, then 10; the east at
  # x = 10, then 20. Both move 10 units east, which the report writes as shift_x = -10.
  moving <- data.frame(x = c(0, 10, 10, 20), y = 0, year = c(2000, 2000, 2001, 2001),
                       abundance = 10)
  edges <- range_edges(moving, axis = "X", threshold = 0.5, resolution = 2)
  expect_identical(levels(edges$edge), c("west", "east"))
  expect_identical(as.character(edges$edge), c("west", "east", "west", "east"))
  expect_identical(edges$x, c(0, 10, 10, 20))
  expect_identical(edges$shift_x[3:4], c(-10, -10))
  expect_identical(edges$shift_east_km[3:4], c(20, 20))
  expect_identical(edge_shift_rate(edges)$rate, c(20, 20))
  expect_match(value_label(edges, "shift_east_km"), "eastward > 0", fixed = TRUE)
})
