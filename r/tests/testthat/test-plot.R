# The plot, drawn to a PNG device; the device's display list tells which lines were drawn.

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
