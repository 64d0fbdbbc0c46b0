# Many files in one call: the rows in the order of the files, files that fail under both
# on_error modes, the same rows under a multisession plan, one progress step per file.

test_that("rows come file by file in the order given, each as the file alone gives them", {
  a <- write_mp(patches = 20, years = 6, seed = 11)$path
  b <- write_mp(patches = 25, years = 4, seed = 12, resolution = 0)$path
  files <- c(b, example_file(), a, b)
  edges <- range_edges(files, 1990, burn_in = 1, chunk_size = 3)
  expect_s3_class(edges, "tundrel_edges")
  expect_equal(edges, do.call(rbind, lapply(files, range_edges, start_year = 1990, burn_in = 1)),
               tolerance = 0)
  expect_identical(rle(edges$file)$values, files)

  for (toolkit in list(centroids, mcp_areas)) {
    rows <- toolkit(files, 1990)
    alone <- lapply(files, function(file) as.data.frame(toolkit(read_mp(file, 1990))))
    expect_equal(rows, do.call(rbind, alone), tolerance = 0)
  }
})

test_that("a file that fails stops the batch naming it, or is left out with a warning", {
  good <- example_file()
  truncated <- tempfile(fileext = ".mp")
  writeLines(readLines(good)[1:200], truncated)
  missing <- file.path(tempdir(), "no such run.mp")
  short <- write_mp(patches = 5, years = 3, seed = 2)$path # nothing left after the burn-in
  files <- c(good, truncated, good, missing, short)
  messages <- vapply(c(truncated, missing, short), function(file) {
    program_message(program_args(file, 1990, burn_in = 5))
  }, character(1), USE.NAMES = FALSE)

  stopped <- tryCatch(range_edges(files, 1990, burn_in = 5), error = function(e) e)
  expect_s3_class(stopped, "tundrel_error")
  expect_identical(conditionMessage(stopped), paste0(truncated, ": ", messages[1]))
  expect_identical(stopped$file, truncated)

  warnings <- character()
  edges <- withCallingHandlers(
    range_edges(files, 1990, burn_in = 5, on_error = "warn"),
    warning = function(w) {
      warnings <<- c(warnings, conditionMessage(w))
      invokeRestart("muffleWarning")
    }
  )
  failed <- attr(edges, "failed")
  expect_identical(failed, data.frame(file = c(truncated, missing, short), message = messages))
  expect_identical(warnings, paste0("left out ", failed$file, ": ", failed$message))
  expect_equal(edges, range_edges(c(good, good), 1990, burn_in = 5), ignore_attr = "failed")

  # Nothing left: a table without rows, with every column and the failures.
  none <- suppressWarnings(range_edges(c(missing, truncated), 1990, on_error = "warn"))
  expect_identical(names(none), names(edges))
  expect_identical(nrow(none), 0L)
  expect_identical(attr(none, "failed")$file, c(missing, truncated))

  expect_no_warning(valid <- range_edges(c(good, good), 1990, on_error = "warn"))
  expect_null(attr(valid, "failed"))
  expect_identical(attr(suppressWarnings(centroids(files, 1990, on_error = "warn")), "failed")$file,
                   c(truncated, missing))
})

test_that("a multisession plan gives exactly what the sequential one gives", {
  files <- vapply(1:5, function(seed) write_mp(patches = 30, years = 12, seed = seed)$path, "")
  files <- c(files, file.path(tempdir(), "absent.mp"))
  sequential <- suppressWarnings(list(
    range_edges(files, 2000, smoothing = "exp", window = 3, on_error = "warn"),
    centroids(files, 2000, on_error = "warn"),
    mcp_areas(files, 2000, on_error = "warn")
  ))
  old_plan <- future::plan(future::multisession, workers = 2)
  on.exit(future::plan(old_plan), add = TRUE)
  old_options <- options(progressr.enable = FALSE)
  on.exit(options(old_options), add = TRUE)
  # Progress on and off gather the results in two ways.
  for (progress in c(FALSE, TRUE)) {
    options(progressr.enable = progress)
    parallel <- suppressWarnings(list(
      range_edges(files, 2000, smoothing = "exp", window = 3, on_error = "warn", chunk_size = 2),
      centroids(files, 2000, on_error = "warn", chunk_size = 1),
      mcp_areas(files, 2000, on_error = "warn")
    ))
    expect_identical(parallel, sequential)
    expect_error(range_edges(rev(files), 2000, chunk_size = 4), "absent.mp", class = "tundrel_error")
  }
})

test_that("each file is one progress step, failed or not, under either plan", {
  old <- options(progressr.enable = TRUE)
  on.exit(options(old), add = TRUE)
  steps <- function(expr) {
    counted <- 0
    withCallingHandlers(expr,
      progression = function(p) {
        if (identical(p$type, "update")) counted <<- counted + p$amount
      },
      warning = function(w) invokeRestart("muffleWarning")
    )
    counted
  }
  files <- c(rep(example_file(), 6), file.path(tempdir(), "absent.mp"))
  expect_identical(steps(range_edges(files, 1990, on_error = "warn", chunk_size = 2)), 7)
  expect_identical(steps(mcp_areas(files[1:3], 1990)), 3)
  old_plan <- future::plan(future::multisession, workers = 2)
  on.exit(future::plan(old_plan), add = TRUE)
  expect_identical(steps(range_edges(files, 1990, on_error = "warn", chunk_size = 2)), 7)
})

test_that("a batch worker reuses the memory of one file for the next", {
  # Counted in page faults, not time: without the heap settled, every file of a new worker
  # faults in its patches' pages again (some 1,500 here). The user's session is not
  # settled, so the measure runs inside a batch under multisession.
  skip_if_not(file.exists("/proc/self/stat"))
  path <- write_mp(patches = 1000, years = 400, seed = 3)$path
  faults_of_second_file <- function(path) {
    faults <- function() as.numeric(strsplit(readLines("/proc/self/stat"), " ")[[1]][10])
    invisible(tundrel::range_edges(path, 2000))
    before <- faults()
    invisible(tundrel::range_edges(path, 2000))
    data.frame(faults = faults() - before, worker = Sys.getpid())
  }
  environment(faults_of_second_file) <- globalenv()
  old_plan <- future::plan(future::multisession, workers = 2)
  on.exit(future::plan(old_plan), add = TRUE)
  measured <- run_batch(list(path), path, faults_of_second_file, empty = NULL,
                        on_error = "stop", chunk_size = NULL)
  expect_false(measured$worker == Sys.getpid())
  expect_lt(measured$faults, 300)
})
