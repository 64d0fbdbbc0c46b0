# Errors of the library are R errors of class tundrel_error with the program's message;
# bad arguments are refused in R before any C++ runs.

test_that("library errors carry the program's message and leave R running", {
  missing_file <- file.path(tempdir(), "no such file.mp")
  truncated <- tempfile(fileext = ".mp")
  writeLines(readLines(example_file())[1:200], truncated)
  cases <- list(
    missing_file = list(file = missing_file),
    truncated = list(file = truncated),
    burn_in_too_long = list(file = example_file(), burn_in = 30),
    window_too_long = list(file = example_file(), burn_in = 10, smoothing = "sma", window = 21),
    cleaning_removes_all = list(file = example_file(), min_occupied_years = 31)
  )
  for (name in names(cases)) {
    case <- cases[[name]]
    message <- error_of(do.call(range_edges, c(unname(case["file"]), 1990, case[-1])),
                        "tundrel_error")
    expect_identical(message, program_message(do.call(program_args, c(case["file"], 1990, case[-1]))),
                     label = name)
  }
  expect_identical(error_of(read_mp(truncated, 1990), "tundrel_error"),
                   program_message(c(truncated, "1990", "Y", "0.1", ",")))
  expect_identical(error_of(population_centroids(missing_file, 1990), "tundrel_error"),
                   paste("Cannot open file:", missing_file))
  expect_identical(error_of(mcp_areas(missing_file, 1990), "tundrel_error"),
                   paste("Cannot open file:", missing_file))
  # After all of them the session goes on as before.
  expect_identical(nrow(range_edges(example_file(), 1990)), 60L)
})

test_that("the program's report keeps its year bounds; other analyses take the years held", {
  expect_match(error_of(range_edges(example_file(), -30000000), "tundrel_error"),
               "^Too many years to report")
  track <- population_centroids(example_file(), -30000000)
  expect_identical(range(track$year), c(-30000000L, -29999971L))
})

test_that("bad arguments are refused in R with a message naming them", {
  # A file that does not exist: had the C++ run, it would say so instead.
  nowhere <- file.path(tempdir(), "never read.mp")
  edge_cases <- list(
    list(list(data = 42), "`data` must be paths of MP files, what read_mp() returns, a data frame, a list of data frames or a terra SpatRaster, not 42."),
    list(list(data = c("a.mp", NA)), "`data` must be paths of MP files (a character vector without NA), not a character vector of length 2."),
    list(list(on_error = "ignore"), "`on_error` must be \"stop\" or \"warn\", not \"ignore\"."),
    list(list(chunk_size = 0), "`chunk_size` must be a whole number of at least 1, not 0."),
    list(list(start_year = 1990.5), "`start_year` must be a whole number from -2147483647 to 2147483647, not 1990.5."),
    list(list(start_year = "1990"), "`start_year` must be a whole number"),
    list(list(start_year = 3e9), "`start_year` must be a whole number"),
    list(list(axis = "x"), "`axis` must be \"X\" or \"Y\" for the coordinates (capital letters), not \"x\"."),
    list(list(axis = NA), "`axis` must be \"X\", \"Y\", the name of a numeric column of a table, or a bearing in degrees from north (a number), not NA."),
    list(list(threshold = 0), "`threshold` must be a number above 0 and at most 1"),
    list(list(threshold = 1.5), "not 1.5."),
    list(list(threshold = NaN), "`threshold` must be"),
    list(list(burn_in = -1), "`burn_in` must be a whole number of at least 0, not -1."),
    list(list(burn_in = 2.5), "`burn_in` must be a whole number"),
    list(list(min_occupied_years = -3), "`min_occupied_years` must be a whole number of at least 0"),
    list(list(smoothing = "median"), "`smoothing` must be one of \"none\", \"sma\", \"exp\" or \"smm\", not \"median\"."),
    list(list(smoothing = "SMA", window = 3), "not \"SMA\"."),
    list(list(smoothing = "sma"), "`window` is required with smoothing = \"sma\""),
    list(list(smoothing = "exp", window = 0), "`window` must be a whole number of at least 1, not 0."),
    list(list(smoothing = "smm", window = 2.5), "`window` must be a whole number of at least 1, not 2.5."),
    list(list(window = 3), "`window` is used only for smoothing")
  )
  for (case in edge_cases) {
    args <- modifyList(list(data = nowhere, start_year = 1990), case[[1]])
    expect_error(do.call(range_edges, args), case[[2]], fixed = TRUE,
                 class = "tundrel_argument_error")
  }
})

test_that("every error names what to change, and is of class tundrel_error", {
  nowhere <- file.path(tempdir(), "never read.mp")
  mp <- read_mp(example_file(), 1990)
  table <- data.frame(x = 1, y = 2, year = 2000L, abundance = 3)
  edges <- range_edges(example_file(), 1990)
  as_text <- edges
  as_text$x <- as.character(as_text$x)
  csv <- tempfile(fileext = ".csv")
  write.csv(table, csv, row.names = FALSE)
  empty <- tempfile(fileext = ".mp")
  file.create(empty)
  not_mp <- function(path) paste(path, "does not look like an MP file: it has no patch lines")
  cases <- list(
    # What is required, missing.
    list(quote(range_edges()), "tundrel_argument_error", "`data` is required: MP file paths"),
    list(quote(mcp_areas()), "tundrel_argument_error", "as in mcp_areas(file, start_year = 1990)."),
    list(quote(summarise_edges()), "tundrel_argument_error", "`data` is required"),
    list(quote(range_edges(nowhere)), "tundrel_argument_error", "`start_year` is required with MP files: the year of the first population value of every patch, as in range_edges(file, start_year = 1990)."),
    list(quote(read_mp(nowhere)), "tundrel_argument_error", "`start_year` is required with MP files"),
    list(quote(read_mp()), "tundrel_argument_error", "`file` is required"),
    list(quote(population_centroids(nowhere)), "tundrel_argument_error", "as in population_centroids(file, start_year = 1990)."),
    list(quote(tundrel_run()), "tundrel_argument_error", "`args` is required"),
    # Arguments that do not apply, or that nothing takes.
    list(quote(population_centroids(42)), "tundrel_argument_error", "`data` must be paths of MP files, what read_mp() returns, a data frame, a list of data frames or a terra SpatRaster, not 42."),
    list(quote(population_centroids(mp, 1990)), "tundrel_argument_error", "With what read_mp() returns, population_centroids() takes no `start_year`: the years come with the data"),
    list(quote(range_edges(table, start_year = 1990)), "tundrel_argument_error", "With a data frame, range_edges() takes no `start_year`"),
    list(quote(mcp_areas(nowhere, 1990, resolution = 2)), "tundrel_argument_error", "With MP files, mcp_areas() takes no `resolution`: an MP file gives its own"),
    list(quote(range_edges(mp, y_grows = "north")), "tundrel_argument_error", "takes no `y_grows`: the y of an MP file grows southward."),
    list(quote(range_edges(table, treshold = 0.2)), "tundrel_argument_error", "range_edges() takes no `treshold`: see ?range_edges for its arguments."),
    list(quote(mcp_areas(table, y_grows = "south")), "tundrel_argument_error", "mcp_areas() takes no `y_grows`"),
    list(quote(read_mp(nowhere, 1990, 5)), "tundrel_argument_error", "read_mp() takes no an unnamed argument"),
    list(quote(population_centroids(mp, weighted = NA)), "tundrel_argument_error", "`weighted` must be TRUE or FALSE, not NA."),
    list(quote(range_edges(list())), "tundrel_argument_error", "`data` is an empty list: give at least one data frame."),
    list(quote(range_edges(nowhere, 1990, label = c("a", "b"))), "tundrel_argument_error", "`label` must give one string per file (1)"),
    list(quote(mcp_areas(structure(list(), class = "tundrel_mp"))), "tundrel_argument_error", "`data` lacks parts of an MP collection"),
    list(quote(tundrel_run(c("a", NA))), "tundrel_argument_error", "`args` must be a character vector without NA"),
    list(quote(range_edges(data.frame(x = I("1"), y = 1, year = 1, abundance = 1))), "tundrel_argument_error", "Column `x` of `data` must be numeric, not an AsIs."),
    # Inputs that are not what they should be.
    list(quote(read_mp(csv, 1990)), "tundrel_not_mp_error", not_mp(csv)),
    list(quote(read_mp(empty, 1990)), "tundrel_not_mp_error", not_mp(empty)),
    list(quote(range_edges(csv, 1990)), "tundrel_not_mp_error", not_mp(csv)),
    list(quote(population_centroids(empty, 1990)), "tundrel_not_mp_error", not_mp(empty)),
    list(quote(mcp_areas(csv, 1990)), "tundrel_not_mp_error", not_mp(csv)),
    list(quote(range_edges(table[0, ])), "tundrel_error", "The table has no rows: it needs one row per site and year"),
    # Summaries and plots.
    list(quote(summarise_edges(transform(edges, y = "a"), "y")), "tundrel_argument_error", "Column `y` of `data` must be numeric, not a character vector."),
    list(quote(plot(as_text, "x")), "tundrel_argument_error", "Column `x` of `x` must be numeric"),
    list(quote(plot(edges, col = c("red", "nocolour"))), "tundrel_argument_error", "`col` must be 2 colours"),
    list(quote(plot(edges, col = "red")), "tundrel_argument_error", "`col` must be 2 colours"),
    list(quote(plot(edges, legend = "middle")), "tundrel_argument_error", "`legend` must be NULL (no legend) or one of \"auto\""),
    list(quote(plot(population_centroids(nowhere, 1990, on_error = "warn"))), "tundrel_argument_error", "`x` must be a result of population_centroids() with rows"),
    list(quote(summarise_edges(edge_shift_rate(edges), value = "x")), "tundrel_argument_error", "`value` is used only with edges"),
    list(quote(print(edges, n = -1)), "tundrel_argument_error", "`n` must be a number of rows"),
    list(quote(edge_shift_rate(rbind(edges, edges))), "tundrel_argument_error", "has the time step 1990 of the north edge twice in run 1 (row 61): each run must have one row per time step and edge.")
  )
  for (case in cases) {
    condition <- suppressWarnings(tryCatch({
      eval(case[[1]])
      simpleCondition("no error")
    }, error = function(e) e))
    what <- deparse(case[[1]])[1]
    expect_s3_class(condition, c(case[[2]], "tundrel_error"))
    expect_true(grepl(case[[3]], conditionMessage(condition), fixed = TRUE),
                label = paste(what, "says", encodeString(conditionMessage(condition))))
  }
})
