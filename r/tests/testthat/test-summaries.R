# Summaries across replicate runs and shift rates, on three files whose edges were placed
# by hand. Every year a population of 100 sits in one patch at y = 20 (the southern edge)
# and another at y = north[year] (the northern edge), both at x = 0; NA is a year without
# any population. Resolution 2 km. The northern shifts in km, 2000 to 2002:
#   one: y 10, 8, 6   -> 0, 4, 8
#   two: y 10, 9, 4   -> 0, 2, 12
#   three: y 10, -, 1 -> 0, NaN, 18
# The southern edge never moves: 0 in every year with a population.
write_pulses <- function(north) {
  ys <- c(1:10, 20)
  population <- matrix(0, nrow = length(ys), ncol = length(north))
  for (year in seq_along(north)) {
    if (!is.na(north[year])) {
      population[ys == north[year], year] <- 100
      population[ys == 20, year] <- 100
    }
  }
  path <- tempfile(fileext = ".mp")
  writeLines(c(
    "Hand-placed edges", "cell length 2 km",
    sprintf("Pop %d,0,%d", seq_along(ys), ys), "Migration",
    "Pop. ALL", sprintf("%g 0", colSums(population)),
    unlist(lapply(seq_along(ys), function(i) c(sprintf("Pop. %d", i), sprintf("%g 0", population[i, ]))))
  ), path)
  path
}

hand_placed <- function() {
  files <- c(write_pulses(c(10, 8, 6)), write_pulses(c(10, 9, 4)), write_pulses(c(10, NA, 1)))
  range_edges(files, 2000)
}

test_that("the edges of the hand-placed files are as placed", {
  edges <- hand_placed()
  north <- edges[edges$edge == "north", ]
  expect_identical(north$shift_y_km, c(0, 4, 8, 0, 2, 12, 0, NaN, 18))
  expect_identical(edges$shift_y_km[edges$edge == "south"], c(0, 0, 0, 0, 0, 0, 0, NaN, 0))
})

test_that("summaries per year and edge: median, quantiles, standard deviation, count", {
  edges <- hand_placed()
  summary <- summarise_edges(edges)
  expect_identical(summary$year, rep(2000:2002, each = 2))
  expect_identical(as.character(summary$edge), rep(c("north", "south"), 3))
  north <- summary[summary$edge == "north", ]
  # 2001: 4 and 2 (the third file has no value); 2002: 8, 12 and 18. Quantiles of type 7:
  # x[1] + h (x[2] - x[1]) with h = (n - 1) p.
  expect_equal(north$est, c(0, 3, 12))
  expect_equal(north$lwr, c(0, 2 + 0.025 * 2, 8 + 0.05 * 4))
  expect_equal(north$upr, c(0, 2 + 0.975 * 2, 12 + 0.95 * 6))
  expect_equal(north$sd, c(0, sqrt(2), sqrt(228) / 3))
  expect_identical(north$n, c(3L, 2L, 3L))
  south <- summary[summary$edge == "south", ]
  expect_equal(c(south$est, south$lwr, south$upr, south$sd), rep(0, 12))
  expect_identical(south$n, c(3L, 2L, 3L))

  in_units <- summarise_edges(edges, value = "shift_y", level = 0.5)
  expect_equal(in_units$est[in_units$edge == "north"], c(0, 1.5, 6))
  expect_equal(in_units$upr[in_units$year == 2002 & in_units$edge == "north"], 6 + 0.5 * 3)
})

test_that("shift rates: least-squares slope per run and edge, its error and interval", {
  edges <- hand_placed()
  rates <- edge_shift_rate(edges)
  expect_s3_class(rates, "tundrel_rates")
  expect_identical(rates$run, rep(1:3, each = 2))
  expect_identical(rates$file, rep(unique(edges$file), each = 2))
  north <- rates[rates$edge == "north", ]
  # two: years centred -1, 0, 1 and km 0, 2, 12: slope 12 / 2 = 6; residuals 4/3, -8/3,
  # 4/3 give 32/3 on 1 degree of freedom, se = sqrt(32/3 / 2); t with 1 df is Cauchy.
  expect_equal(north$rate, c(4, 6, 9))
  expect_equal(north$se, c(0, 4 / sqrt(3), NA))
  t_1 <- tan(pi * (0.975 - 0.5))
  expect_equal(north$lwr, c(4, 6 - t_1 * 4 / sqrt(3), NA))
  expect_equal(north$upr, c(4, 6 + t_1 * 4 / sqrt(3), NA))
  expect_identical(north$n_years, c(3L, 3L, 2L))
  expect_equal(rates$rate[rates$edge == "south"], c(0, 0, 0))

  # Rows in any order give the same rates: the years are those of each row.
  expect_identical(edge_shift_rate(edges[rev(seq_len(nrow(edges))), ]), rates,
                   ignore_attr = "row.names")
  # From the files themselves, in one call.
  expect_identical(edge_shift_rate(unique(edges$file), start_year = 2000), rates)

  summary <- summarise_edges(rates)
  expect_s3_class(summary, "tundrel_summary")
  # North's rates 4, 6, 9.
  expect_equal(unlist(summary[1, c("est", "lwr", "upr", "sd")]),
               c(est = 6, lwr = 4 + 0.05 * 2, upr = 6 + 0.95 * 3, sd = sqrt(19 / 3)))
  expect_identical(summary$n, c(3L, 3L))
})

test_that("the same file three times is three runs, for summaries, rates and the plot", {
  valley <- example_file()
  edges <- range_edges(c(valley, valley, valley), start_year = 1990)
  expect_identical(unique(edges$run), 1:3)
  summary <- summarise_edges(edges)
  expect_identical(summary$n, rep(3L, 60))
  expect_identical(summary$sd, rep(0, 60))
  expect_identical(summary$est, edges$shift_north_km[edges$run == 1])
  rates <- edge_shift_rate(edges)
  expect_identical(rates$run, rep(1:3, each = 2))
  expect_identical(summarise_edges(rates)$n, c(3L, 3L))
  # A thin line per run and edge, each over the 30 years, and a bold median per edge.
  lines <- drawn_lines(plot(edges))
  bold <- vapply(lines, `[[`, 0, "lwd") == 3
  expect_identical(sum(!bold), 6L)
  expect_identical(sum(bold), 2L)
  expect_true(all(vapply(lines, `[[`, 0L, "points") == 30L))
})

test_that("a table without a run column counts each file once, or says what to add", {
  edges <- hand_placed()
  plain <- as.data.frame(edges)[names(edges) != "run"]
  expect_identical(summarise_edges(plain)$est, summarise_edges(edges)$est)
  twice <- rbind(plain, plain)
  expect_error(summarise_edges(twice), "add a `run` column that numbers the runs",
               class = "tundrel_argument_error")
})

test_that("summaries refuse what they cannot summarise", {
  edges <- hand_placed()
  expect_error(summarise_edges(edges, "area"), "`value` must name a column of `data`",
               class = "tundrel_argument_error")
  expect_error(summarise_edges(edges, level = 1), "`level` must be a number between 0 and 1, not 1.",
               class = "tundrel_argument_error")
  expect_error(edge_shift_rate(mtcars), "`data` lacks the columns `x`, `y`, `year`, `abundance`",
               class = "tundrel_argument_error")
  expect_error(edge_shift_rate(edges[0, ]), "`data` has no rows", class = "tundrel_argument_error")
})
