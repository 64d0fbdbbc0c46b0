# Tables in long form for the tests.

# A file's collection as a table: one row per patch and year, the patch names as sites.
file_table <- function(path, start_year) {
  mp <- read_mp(path, start_year)
  rows <- match(mp$populations$patch, mp$patches$patch)
  data.frame(
    site = mp$patches$name[rows],
    x = mp$patches$x[rows],
    y = mp$patches$y[rows],
    year = mp$populations$year,
    abundance = mp$populations$population
  )
}

# A tie at an edge's boundary: sites at (0, 2), (9, 2) and (0, 1), 10 each, in one year.
# With y growing south and a threshold of 0.5, the northern edge takes (0, 1) whole and cuts
# whichever of the other two the sort of their y leaves first. That sort starts from the
# order of the names and is not stable: names that sort as (0, 2), (9, 2), (0, 1) or as
# (0, 1), (9, 2), (0, 2) leave (9, 2) first, and the edge's centre is (3, 4/3); names that
# sort as (0, 1), (0, 2), (9, 2) leave (0, 2) first, and the centre is (0, 4/3).
tied_sites <- data.frame(x = c(0, 9, 0), y = c(2, 2, 1), year = 2000L, abundance = 10)

northern_x <- function(table, y_grows = "south") {
  edges <- range_edges(table, threshold = 0.5, y_grows = y_grows)
  edges$x[edges$edge == "north"]
}

# Hand-worked tables have small planar coordinates, which could be degrees: the warning
# that says so is not what these tests look at.
planar <- function(code) {
  withCallingHandlers(code, tundrel_coordinates_warning = function(w) invokeRestart("muffleWarning"))
}
