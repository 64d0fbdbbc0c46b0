# Tables in long form: the same numbers as the file they were made from, sites named as
# documented, rows as the library reads them, lists of tables as batches, and every error.

test_that("a file's table gives the file's edges bit for bit, in either orientation", {
  files <- list(
    list(path = example_file(), start = 1990, resolution = 2.5),
    list(path = write_mp(patches = 40, years = 25, seed = 1)$path, start = 2000, resolution = 2.5),
    list(path = write_mp(patches = 60, years = 30, seed = 2, resolution = 0)$path, start = 2000,
         resolution = 1),
    list(path = write_mp(patches = 30, years = 20, seed = 3, resolution = 0.5, empty_year = 9)$path,
         start = 2000, resolution = 0.5)
  )
  for (file in files) {
    table <- file_table(file$path, file$start)
    mirrored <- transform(table, y = -y)
    for (name in names(settings_cases)) {
      settings <- settings_cases[[name]]
      what <- paste(basename(file$path), name)
      expected <- do.call(range_edges, c(list(file$path, file$start), settings))
      south <- do.call(range_edges, c(list(table, resolution = file$resolution,
                                           y_grows = "south", label = file$path), settings))
      expect_same_rows(south, expected, label = what)
      # The table in map coordinates: the same edges, centres in its own y.
      north <- do.call(range_edges, c(list(mirrored, resolution = file$resolution,
                                           label = file$path), settings))
      expect_same_rows(north$y, -expected$y, label = what)
      expect_same_rows(north[names(north) != "y"], expected[names(expected) != "y"], label = what)
    }
  }
})

test_that("rows in any order and sites of any kind give the same table", {
  table <- file_table(example_file(), 1990)
  expected <- range_edges(table, burn_in = 2, smoothing = "exp", window = 3)
  shuffled <- table[sample(nrow(table)), ]
  expect_same_rows(range_edges(shuffled, burn_in = 2, smoothing = "exp", window = 3), expected)
  by_year <- table[order(table$year), ]
  as_factor <- transform(by_year, site = factor(site))
  expect_same_rows(range_edges(as_factor, burn_in = 2, smoothing = "exp", window = 3), expected)
  # Other names for the columns, and integer columns read as the numbers they hold.
  renamed <- data.frame(patch = table$site, east = table$x, north = table$y,
                        t = table$year, n = as.integer(table$abundance))
  stopifnot(all(renamed$n == table$abundance))
  mapped <- range_edges(renamed, burn_in = 2, smoothing = "exp", window = 3,
                        columns = c(site = "patch", x = "east", y = "north", year = "t",
                                    abundance = "n"))
  expect_same_rows(mapped, expected)
})

test_that("sites are named as documented, which decides ties at an edge's boundary", {
  planar({
  # Each site list in the order of the places (0, 2), (9, 2), (0, 1).
  cases <- list(
    list(site = c("A", "B", "C"), x = 3),
    list(site = c("2", "10", "1"), x = 3),          # text sorts byte by byte
    list(site = factor(c("2", "10", "1")), x = 3),  # a factor is its labels
    list(site = c(2L, 10L, 1L), x = 0),             # whole numbers sort as numbers
    list(site = c(2, 10, 1), x = 0),
    list(site = c(200000L, 1000000L, 100000L), x = 0),
    list(site = NULL, x = 0)                        # places: from the north, smallest y
  )
  for (case in cases) {
    table <- tied_sites
    table$site <- case$site
    expect_same_rows(northern_x(table), case$x, label = deparse(case$site))
  }
  # In map coordinates the north is the largest y: the same places mirrored are named
  # alike, and are the same sites.
  expect_same_rows(northern_x(transform(tied_sites, y = -y), y_grows = "north"), 0)
  })
})

test_that("a row sets a year; NA is a step without a value; no row is no step", {
  planar({
  # Weighted centroids by hand: 2000: (0 * 1 + 10 * 3) / 4; 2001: nothing; 2002: A's 3 and
  # B's negative -1 give (0 * 3 + 10 * -1) / 2.
  table <- data.frame(
    site = c("B", "A", "B", "A", "B"),
    x = c(10, 0, 10, 0, 10), y = c(5, 5, 5, 5, 5),
    year = c(2000L, 2000L, 2001L, 2002L, 2002L),
    abundance = c(3, 1, NA, 3, -1)
  )
  weighted <- population_centroids(table)
  expect_same_rows(weighted$year, 2000:2002)
  expect_same_rows(weighted$x, c(7.5, NaN, -5))
  expect_same_rows(unique(weighted$file), "data")
  # Without the NA row, 2001 is not a time step of the table at all.
  expect_identical(rows_of(population_centroids(table[-3, ], label = "run")),
                   transform(rows_of(weighted), file = "run")[-2, ], ignore_attr = "row.names")
  })
})

test_that("centroids and areas of a file's table are the file's", {
  path <- write_mp(patches = 30, years = 15, seed = 5)$path
  table <- file_table(path, 1900)
  expect_same_rows(population_centroids(table, label = path), population_centroids(path, 1900))
  expect_same_rows(population_centroids(table, weighted = FALSE, label = path),
                   population_centroids(path, 1900, weighted = FALSE))
  expect_same_rows(mcp_areas(table, resolution = 2.5, label = path), mcp_areas(path, 1900))
  both <- mcp_areas(list(a = table, b = table), resolution = 2.5)
  expect_same_rows(both$file, rep(c("a", "b"), each = 15))
})

test_that("a list of tables works as a vector of files", {
  a <- write_mp(patches = 20, years = 6, seed = 11)$path
  b <- write_mp(patches = 25, years = 4, seed = 12)$path
  tables <- list(file_table(b, 2000), file_table(a, 2000), file_table(b, 2000))
  edges <- range_edges(tables, burn_in = 1, y_grows = "south", resolution = 2.5,
                       label = c(b, a, b))
  expect_s3_class(edges, "tundrel_edges")
  expect_same_rows(edges, range_edges(c(b, a, b), 2000, burn_in = 1))
  labels <- range_edges(tables, y_grows = "south")$file
  expect_same_rows(unique(labels), c("data 1", "data 2", "data 3"))
  expect_same_rows(unique(range_edges(setNames(tables, c("x", "y", "z")))$file), c("x", "y", "z"))

  # A table the library refuses: left out with a warning naming it, or the batch stops.
  broken <- tables[[2]]
  broken$year[2] <- broken$year[1]
  batch <- list(first = tables[[1]], broken = broken, last = tables[[3]])
  message <- error_of(range_edges(broken), "tundrel_error")
  expect_same_rows(message, "Table row 2: site \"Pop 1\" has year 2000 already in row 1")
  stopped <- tryCatch(range_edges(batch), error = function(e) e)
  expect_s3_class(stopped, "tundrel_error")
  expect_same_rows(conditionMessage(stopped), paste0("broken: ", message))
  expect_warning(kept <- range_edges(batch, on_error = "warn"), paste0("left out broken: ", message),
                 fixed = TRUE)
  expect_same_rows(attr(kept, "failed"), data.frame(run = 2L, file = "broken", message = message))
  expect_same_rows(unique(kept$file), c("first", "last"))
})

test_that("bad rows give the library's error naming the first of them", {
  planar({
  table <- data.frame(site = c("A", "B", "A", "A"), x = c(1, 2, 1, 1), y = c(3, 4, 3, 3),
                      year = c(2000L, 2000L, 2001L, 2002L), abundance = 1)
  cases <- list(
    list(column = "y", row = 3, value = 3.5,
         message = "Table row 3: site \"A\" is at (1, 3.5), but row 1 put it at (1, 3)"),
    list(column = "year", row = 4, value = 2000,
         message = "Table row 4: site \"A\" has year 2000 already in row 1"),
    list(column = "x", row = 2, value = NA, message = "Table row 2: x is NaN, not a finite number"),
    list(column = "y", row = 2, value = Inf, message = "Table row 2: y is inf, not a finite number"),
    list(column = "abundance", row = 3, value = -Inf,
         message = "Table row 3: abundance is -inf, not a finite number")
  )
  for (case in cases) {
    bad <- table
    bad[[case$column]][case$row] <- case$value
    # The table's own y in the message, although the library holds it negated.
    expect_same_rows(error_of(range_edges(bad), "tundrel_error"), case$message)
  }
  # Without ids, sites are places: a place and year twice.
  places <- data.frame(x = c(5, 5), y = c(1, 1), year = 1999, abundance = c(1, 2))
  expect_same_rows(error_of(range_edges(places), "tundrel_error"),
                   "Table row 2: site \"1 (5, 1)\" has year 1999 already in row 1")
  expect_same_rows(error_of(range_edges(table[0, ]), "tundrel_error"),
                   error_of(range_edges(table[0, -1]), "tundrel_error"))
  })
})

test_that("bad arguments are refused in R before any table is read", {
  planar({
  table <- data.frame(site = "A", x = 1, y = 2, year = 2000L, abundance = 3)
  cases <- list(
    list(quote(range_edges(42)), "`data` must be paths of MP files, what read_mp() returns, a data frame, a list of data frames or a terra SpatRaster, not 42."),
    list(quote(range_edges(NULL)), "not NULL."),
    list(quote(range_edges(table[-4])), "`data` lacks the column `year`: every table needs x, y, a time (`year` or `time`) and abundance"),
    list(quote(range_edges(transform(table, year = NA_integer_))), "Column `year` of `data` is NA in row 1: every row needs its time."),
    list(quote(range_edges(transform(table, year = TRUE))), "Column `year` of `data` must hold years, other numbers, dates (Date), date-times (POSIXct) or labels, not a logical vector."),
    list(quote(range_edges(table, columns = c(time = "year", year = "year"))), "`columns` maps both \"time\" and \"year\""),
    list(quote(range_edges(table[c("x", "site")])), "lacks the columns `y`, `year`, `abundance`"),
    list(quote(range_edges(table, columns = c(year = "time"))), "`data` lacks the column `time`"),
    list(quote(range_edges(table, columns = c(site = "id"))), "`data` lacks the column `id` that `columns` names for the site."),
    list(quote(range_edges(table, columns = c(when = "year"))), "`columns` must map roles to column names"),
    list(quote(range_edges(table, columns = "year")), "`columns` must map roles to column names"),
    list(quote(range_edges(structure(list(x = 1:2, y = 1, year = 1, abundance = 1),
                                     class = "data.frame", row.names = 1:2))),
         "`data` has columns of different lengths."),
    list(quote(range_edges(transform(table, x = "1"))), "Column `x` of `data` must be numeric, not a character vector."),
    list(quote(range_edges(transform(table, abundance = factor(3)))), "Column `abundance` of `data` must be numeric, not a factor."),
    list(quote(range_edges(transform(table, site = TRUE))), "Column `site` of `data` must hold text, a factor or whole numbers, not a logical vector."),
    list(quote(range_edges(transform(table, site = 1.5))), "must hold text, a factor or whole numbers, not a double vector."),
    list(quote(range_edges(transform(table, site = NA_character_))), "Column `site` of `data` is NA in row 1"),
    list(quote(range_edges(transform(table[c(1, 1, 1), ], site = c(7L, NA, 5L)))), "Column `site` of `data` is NA in row 2"),
    list(quote(range_edges(transform(table[c(1, 1, 1), ], site = c(7, 5, NaN)))), "Column `site` of `data` is NA in row 3"),
    list(quote(range_edges(table, start_year = 1990)), "With a data frame, range_edges() takes no `start_year`: the years come with the data"),
    list(quote(range_edges(table, treshold = 0.2)), "range_edges() takes no `treshold`: see ?range_edges"),
    list(quote(range_edges(table, resolution = 0)), "`resolution` must be a number above 0"),
    list(quote(range_edges(table, y_grows = "up")), "`y_grows` must be \"north\" or \"south\", not \"up\"."),
    list(quote(range_edges(table, label = c("a", "b"))), "`label` must give one string per data frame (1)"),
    list(quote(range_edges(table, threshold = 2)), "`threshold` must be a number above 0 and at most 1"),
    list(quote(range_edges(list(table, 42))), "`data[[2]]` must be a data frame, not 42."),
    list(quote(range_edges(list(table, table[-1]), columns = c(site = "id"))), "`data[[1]]` lacks the column `id`"),
    list(quote(range_edges(list(table, table), label = "a")), "`label` must give one string per data frame (2)"),
    list(quote(range_edges(list(table), on_error = "skip")), "`on_error` must be \"stop\" or \"warn\""),
    list(quote(population_centroids(table, 1990)), "With a data frame, population_centroids() takes no `start_year`"),
    list(quote(population_centroids(example_file(), 1990, columns = c(x = "a"))), "With MP files, population_centroids() takes no `columns`"),
    list(quote(mcp_areas(table[-2])), "`data` lacks the column `x`"),
    list(quote(mcp_areas(list(table, 1))), "`data[[2]]` must be a data frame")
  )
  for (case in cases) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, class = "tundrel_argument_error")
  }
  })
})
