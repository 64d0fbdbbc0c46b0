# The plots, drawn to a PNG device; the device's display list tells which lines were drawn.

test_that("one file: a line per edge in its colour, over every year", {
  edges <- range_edges(example_file(), 1990)
  lines <- drawn_lines(plot(edges))
  colours <- vapply(lines, `[[`, "", "col")
  expect_identical(sort(colours), c("#2166AC", "#B2182B"))
  expect_true(all(vapply(lines, `[[`, 0L, "points") == 30L))
})

test_that("several files: a thin line per file and edge, and a bold median per edge", {
  files <- vapply(1:3, function(seed) write_mp(patches = 20, years = 8, seed = seed)$path, "")
  lines <- drawn_lines(plot(range_edges(files, 2000), value = "shift_x", col = c("red", "blue")))
  colour <- vapply(lines, `[[`, "", "col")
  bold <- vapply(lines, `[[`, 0, "lwd") == 3
  expect_identical(sort(colour[!bold]), rep(c("#0000FF", "#FF0000"), each = 3))
  expect_identical(sort(colour[bold]), c("#0000FF", "#FF0000"))
})

test_that("the y label gives the unit: km only when the resolution is not 1", {
  in_km <- range_edges(example_file(), 1990)
  in_units <- range_edges(write_mp(patches = 10, years = 5, seed = 3, resolution = 0)$path, 1990)
  expect_identical(value_label(in_km, "shift_y_km"), "Shift in y (km, northward > 0)")
  expect_identical(value_label(in_units, "shift_y_km"), "Shift in y (coordinate units, northward > 0)")
  expect_identical(value_label(in_km, "shift_north_km"), "Shift north (km, northward > 0)")
  expect_identical(value_label(in_km, "shift_x"), "Shift in x (coordinate units, westward > 0)")
})

test_that("every result plots: centroids as a track with north up, areas, rates", {
  planar({
  valley <- example_file()
  track <- population_centroids(c(valley, valley), 1990)
  path <- tempfile(fileext = ".png")
  grDevices::png(path)
  on.exit(unlink(path))
  plot(track)
  # An MP file's y grows southward: its axis runs downward, so that north is up.
  usr <- graphics::par("usr")
  expect_gt(usr[3], usr[4])
  plot(mcp_areas(c(valley, valley), 1990))
  plot(edge_shift_rate(range_edges(c(valley, valley), 1990)))
  plot(range_edges(valley, 1990, axis = "X"))
  grDevices::dev.off()
  expect_length(drawn_lines(plot(track)), 2)
  # A table whose y grows north keeps its axis upward.
  table <- data.frame(x = c(0, 1), y = c(0, 1), year = c(2000, 2001), abundance = 1)
  grDevices::png(path)
  plot(population_centroids(table))
  usr <- graphics::par("usr")
  grDevices::dev.off()
  expect_lt(usr[3], usr[4])
  })
})

test_that("every result prints a header of its inputs, years and settings, no paths", {
  valley <- example_file()
  edges <- range_edges(c(valley, valley), 1990, burn_in = 5)
  shown <- capture.output(print(edges))
  expect_identical(shown[1], "# Range edges of 2 runs, 1995 to 2019, 25 time steps: 100 rows")
  header <- paste(shown[startsWith(shown, "# ")], collapse = " ")
  expect_match(header, "start_year 1990, axis \"Y\", threshold 0.1, burn_in 5", fixed = TRUE)
  expect_true("# Runs: 1 = valley.mp, 2 = valley.mp" %in% shown)
  expect_false(any(grepl(dirname(valley), shown, fixed = TRUE)))
  expect_match(shown[length(shown)], "# 90 more rows: print(x, n = Inf) shows all", fixed = TRUE)
  titles <- list(
    "# Population centroids of 2 runs, 1990 to 2019, 30 time steps: 60 rows" = population_centroids(c(valley, valley), 1990),
    "# Minimum convex polygon areas of 1 run, 1990 to 2019, 30 time steps: 30 rows" = mcp_areas(valley, 1990),
    "# Edge shift rates of 2 runs: 4 rows" = edge_shift_rate(edges),
    "# Summary across runs of shift_north_km over 2 runs, 1995 to 2019, 25 time steps: 50 rows" = summarise_edges(edges)
  )
  for (title in names(titles)) {
    expect_identical(capture.output(print(titles[[title]]))[1], title)
  }
})
