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
  expect_identical(error_of(centroids(missing_file, 1990), "tundrel_error"),
                   paste("Cannot open file:", missing_file))
  expect_identical(error_of(mcp_areas(missing_file, 1990), "tundrel_error"),
                   paste("Cannot open file:", missing_file))
  # After all of them the session goes on as before.
  expect_identical(nrow(range_edges(example_file(), 1990)), 60L)
})

test_that("years beyond the analysis' limit are refused, not computed", {
  expect_match(error_of(centroids(example_file(), -30000000), "tundrel_error"),
               "^Too many years to report")
  expect_match(error_of(range_edges(example_file(), -30000000), "tundrel_error"),
               "^Too many years to report")
})

test_that("bad arguments are refused in R with a message naming them", {
  # A file that does not exist: had the C++ run, it would say so instead.
  nowhere <- file.path(tempdir(), "never read.mp")
  edge_cases <- list(
    list(list(data = 42), "`data` must be paths of MP files, a data frame, a list of data frames or a terra SpatRaster, not 42."),
    list(list(data = c("a.mp", NA)), "`data` must be paths of MP files (a character vector without NA), not a character vector of length 2."),
    list(list(on_error = "ignore"), "`on_error` must be \"stop\" or \"warn\", not \"ignore\"."),
    list(list(chunk_size = 0), "`chunk_size` must be a whole number of at least 1, not 0."),
    list(list(start_year = 1990.5), "`start_year` must be a whole number from -2147483647 to 2147483647, not 1990.5."),
    list(list(start_year = "1990"), "`start_year` must be a whole number"),
    list(list(start_year = 3e9), "`start_year` must be a whole number"),
    list(list(axis = "x"), "`axis` must be \"X\" or \"Y\", not \"x\"."),
    list(list(axis = NA), "`axis` must be \"X\" or \"Y\", not NA."),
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
  mp <- read_mp(example_file(), 1990)
  other_cases <- list(
    list(quote(read_mp(nowhere)), "argument \"start_year\" is missing"),
    list(quote(centroids(42)), "`x` must be what read_mp() returns, paths of MP files, a data frame or a list of data frames, not 42."),
    list(quote(centroids(nowhere)), "`start_year` is required with a file"),
    list(quote(centroids(mp, 1990)), "`start_year` is used only with a file"),
    list(quote(centroids(mp, weighted = NA)), "`weighted` must be TRUE or FALSE, not NA."),
    list(quote(mcp_areas(structure(list(), class = "tundrel_mp"))), "`x` lacks parts of an MP collection"),
    list(quote(tundrel_run(c("a", NA))), "`args` must be a character vector without NA")
  )
  for (case in other_cases) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE)
  }
})
