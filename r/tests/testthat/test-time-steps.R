# Results over time steps of every kind, built by hand as range_edges(),
# population_centroids() and mcp_areas() return them: `time` of the input's kind, then
# `year` where the steps are years. The northern edge moves as given; the southern one
# stays put (shift 0).

edge_run <- function(run, time, north, year = NULL) {
  step <- rep(seq_along(time), each = 2)
  shift <- as.vector(rbind(north, 0))
  columns <- list(run = run, file = paste0("run", run, ".mp"), time = time[step])
  if (!is.null(year)) {
    columns$year <- year[step]
  }
  data.frame(c(columns, list(
    edge = factor(rep(c("north", "south"), length(time)), levels = c("north", "south")),
    x = 0, y = 100 + shift, shift_x = 0, shift_y = shift, shift_x_km = 0, shift_y_km = shift,
    shift_east_km = 0, shift_north_km = shift
  )))
}

edge_result <- function(runs, kind) {
  new_result(do.call(rbind, runs), "tundrel_edges", list(
    y_grows = "north", axis = "Y", threshold = 0.1, burn_in = 0L, min_occupied_years = 0L,
    smoothing = "none", window = 0L, time_kind = kind
  ))
}

# Run 1 moves exactly 2 km a year over irregular years; run 2 lacks 2017.
irregular <- function() {
  years <- c(2003L, 2005L, 2010L, 2017L)
  edge_result(list(
    edge_run(1L, years, 2 * (years - 2003), years),
    edge_run(2L, years[1:3], c(0, 1, 9), years[1:3])
  ), "years")
}

# 52 weekly dates; the edge moves 0.1 km a day.
weekly <- function() {
  dates <- as.Date("2020-01-06") + 7 * (0:51)
  edge_result(list(edge_run(1L, dates, 0.1 * as.numeric(dates - dates[1]))), "Date")
}

# Every 12 hours; the edge moves 1 km a day.
half_daily <- function() {
  moments <- as.POSIXct("2021-06-01 00:00:00", tz = "UTC") + 12 * 3600 * (0:9)
  edge_result(list(edge_run(1L, moments, 0.5 * (0:9))), "POSIXct")
}

# Labelled periods at the times the user gave; the edge moves 2 km every 1000 years.
periods <- function() {
  labels <- factor(c("LGM", "mid-Holocene", "present", "2070"),
                   levels = c("LGM", "mid-Holocene", "present", "2070"))
  years <- c(-21000, -6000, 2000, 2070)
  edge_result(list(edge_run(1L, labels, 0.002 * (years + 21000), years)), "labels")
}

# A CSV read back: what write.csv() and read.csv() leave of a table.
round_trip <- function(table) {
  path <- tempfile(fileext = ".csv")
  on.exit(unlink(path))
  utils::write.csv(as.data.frame(table), path, row.names = FALSE)
  utils::read.csv(path)
}

north_of <- function(table) table[table$edge == "north", ]

test_that("irregular years: a summary row per year present, rates against the real years", {
  edges <- irregular()
  summary <- summarise_edges(edges)
  expect_identical(summary$time, rep(c(2003L, 2005L, 2010L, 2017L), each = 2))
  expect_identical(summary$year, summary$time)
  expect_identical(names(summary)[1:3], c("time", "year", "edge"))
  north <- north_of(summary)
  # 2017 is run 1's alone.
  expect_equal(north$est, c(0, 2.5, 11.5, 28))
  expect_identical(north$n, c(2L, 2L, 2L, 1L))

  rates <- north_of(edge_shift_rate(edges))
  # Run 2: years centred on 2006 are -3, -1, 4 (sum of squares 26), the shifts 0, 1, 9:
  # slope (-3 * 0 - 1 * 1 + 4 * 9) / 26.
  expect_equal(rates$rate, c(2, 35 / 26))
  expect_identical(rates$n_years, c(4L, 3L))
  expect_equal(rates$se[1], 0)
})

test_that("dates and date-times give rates per year from their real time differences", {
  rates <- north_of(edge_shift_rate(weekly()))
  # 0.1 km a day over mean Gregorian years of 365.2425 days.
  expect_equal(rates$rate, 0.1 * 365.2425)
  expect_identical(rates$n_years, 52L)
  expect_equal(north_of(edge_shift_rate(half_daily()))$rate, 365.2425)

  summary <- summarise_edges(weekly())
  expect_identical(summary$time, rep(weekly()$time[c(TRUE, FALSE)], each = 2))
  expect_false("year" %in% names(summary))
  expect_s3_class(summarise_edges(half_daily())$time, "POSIXct")
})

test_that("labelled periods: summaries keep the labels in time order, rates use their times", {
  edges <- periods()
  shuffled <- edges[c(7, 8, 1, 2, 5, 6, 3, 4), ]
  summary <- summarise_edges(shuffled)
  expect_identical(summary$time, edges$time)
  expect_identical(summary$year, edges$year)
  expect_equal(north_of(edge_shift_rate(shuffled))$rate, 0.002)

  unlabelled <- edges[names(edges) != "year"]
  expect_error(edge_shift_rate(unlabelled), "labelled time steps without their times",
               class = "tundrel_argument_error")
})

test_that("print gives the time steps in the input's terms", {
  headers <- list(
    "# Range edges of 2 runs, 2003 to 2017, 4 time steps: 14 rows" = irregular(),
    "# Range edges of 1 run, 2020-01-06 to 2020-12-28, 52 time steps: 104 rows" = weekly(),
    "# Range edges of 1 run, LGM to 2070, 4 time steps: 8 rows" = periods()
  )
  for (header in names(headers)) {
    expect_identical(capture.output(print(headers[[header]]))[1], header)
  }
})

test_that("tables read back from a CSV: old ones by year, text read back into time", {
  # A table from before `time`, without run numbers: each file is a run.
  old <- round_trip(irregular())
  old <- old[!names(old) %in% c("time", "run")]
  summary <- summarise_edges(old)
  expect_identical(summary$time, summary$year)
  expect_equal(summary$est, summarise_edges(irregular())$est)
  expect_equal(edge_shift_rate(old)$rate, edge_shift_rate(irregular())$rate)

  for (edges in list(weekly(), half_daily(), periods())) {
    read_back <- round_trip(edges)
    expect_type(read_back$time, "character")
    expect_equal(summarise_edges(read_back)$time, summarise_edges(edges)$time)
    expect_equal(edge_shift_rate(read_back)$rate, edge_shift_rate(edges)$rate)
  }

  unreadable <- read_back[names(read_back) != "year"]
  expect_error(summarise_edges(unreadable),
               "Column `time` of `data` holds text that cannot be read as time (\"LGM\" in row 1)",
               fixed = TRUE, class = "tundrel_argument_error")
  missing <- irregular()
  missing$time[3] <- NA
  expect_error(edge_shift_rate(missing), "Column `time` of `data` is NA in row 3",
               class = "tundrel_argument_error")
  listed <- irregular()
  listed$time <- as.list(listed$time)
  expect_error(summarise_edges(listed), "must hold time steps", class = "tundrel_argument_error")
})

test_that("every result of every kind of time step plots", {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  for (edges in list(irregular(), weekly(), half_daily(), periods(), round_trip(weekly()))) {
    steps <- edges[edges$edge == "north", c("run", "file", "time", intersect("year", names(edges)))]
    centroids <- new_result(cbind(steps, x = 0, y = steps$run * seq_len(nrow(steps))),
                            "tundrel_centroids", list(y_grows = "north"))
    areas <- new_result(cbind(steps, area = 1, area_km2 = seq_len(nrow(steps))),
                        "tundrel_areas", list())
    if (!inherits(edges, "tundrel_edges")) {
      edges <- new_result(edges, "tundrel_edges", list())
    }
    rates <- edge_shift_rate(edges)
    expect_silent({
      plot(edges)
      plot(summarise_edges(edges))
      plot(rates)
      plot(summarise_edges(rates))
      plot(centroids)
      plot(areas)
    })
  }
})

test_that("plots put each step at its real time, labels evenly; NaN breaks the line", {
  north <- function(edges) drawn_lines(plot(edges))[[1]]
  expect_identical(north(irregular()[1:8, ])$x, c(2003, 2005, 2010, 2017))
  expect_identical(north(weekly())$x, as.numeric(weekly()$time[c(TRUE, FALSE)]))
  expect_identical(north(periods())$x, c(1, 2, 3, 4))

  # 2005 alone between two steps without population: no line reaches it, so it is a point.
  years <- c(2003L, 2004L, 2005L, 2006L, 2008L, 2009L)
  gaps <- edge_result(list(edge_run(1L, years, c(NaN, NaN, 5, NaN, 7, 8), years)), "years")
  points <- drawn_lines(plot(gaps), type = "p")
  expect_length(points, 1)
  expect_identical(c(points[[1]]$x, points[[1]]$y), c(2005, 5))

  # A track writes its first and last steps in the input's terms.
  dates <- weekly()$time[c(TRUE, FALSE)]
  track <- new_result(data.frame(run = 1L, file = "a", time = dates, x = 0, y = seq_along(dates)),
                      "tundrel_centroids", list(y_grows = "north"))
  expect_true(all(c("2020-01-06", "2020-12-28") %in% drawn_text(plot(track))))
})

test_that("a plot with nothing to draw says why", {
  edges <- irregular()
  edges$shift_north_km <- NaN
  one_step <- edge_result(list(edge_run(1L, 2003L, 0, 2003L)), "years")
  steps <- north_of(irregular())[c("run", "file", "time", "year")]
  cases <- list(
    list(edges, "every value of `shift_north_km` is NaN: no edge holds a population in its run's reference time step"),
    list(summarise_edges(edges), "every `est` is NA: no run has a value in any time step"),
    list(edge_shift_rate(one_step), "every rate is NA: no run and edge has a value in two time steps or more"),
    list(new_result(cbind(steps, x = NaN, y = NaN), "tundrel_centroids", list()),
         "every centroid is NaN: no time step holds a population"),
    list(new_result(cbind(steps, area = NaN, area_km2 = NaN), "tundrel_areas", list()),
         "every area is NaN")
  )
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  for (case in cases) {
    expect_warning(plot(case[[1]]), paste("Nothing to draw:", case[[2]]), fixed = TRUE,
                   class = "tundrel_warning")
  }
})

test_that("the labels of summaries and rates keep the unit of their edges", {
  in_units <- irregular()
  in_km <- irregular()
  in_km[c("shift_y_km", "shift_north_km")] <- 2 * in_km$shift_y
  for (case in list(list(in_units, "coordinate units"), list(in_km, "km"))) {
    expect_identical(value_label(summarise_edges(case[[1]]), "shift_north_km"),
                     paste0("Shift north (", case[[2]], ", northward > 0)"))
    expect_identical(value_label(edge_shift_rate(case[[1]]), "shift_north_km", per_year = TRUE),
                     paste0("Shift north (", case[[2]], " per year, northward > 0)"))
  }
})
