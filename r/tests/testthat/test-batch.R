# Many files in one call: the rows in the order of the files, files that fail under both
# on_error modes, the same rows under a multisession plan, one progress step per file.

test_that("rows come file by file in the order given, each as the file alone gives them", {
  a <- write_mp(patches = 20, years = 6, seed = 11)$path
  b <- write_mp(patches = 25, years = 4, seed = 12, resolution = 0)$path
  files <- c(b, example_file(), a, b)
  edges <- range_edges(files, 1990, burn_in = 1, chunk_size = 3)
  expect_s3_class(edges, "tundrel_edges")
  alone <- lapply(files, range_edges, start_year = 1990, burn_in = 1)
  expect_identical(rows_of(edges), do.call(rbind, lapply(alone, rows_of)))
  expect_identical(rle(edges$file)$values, files)
  # The same file twice is two runs.
  expect_identical(edges$run, rep(seq_along(files), vapply(alone, nrow, 0L)))

  for (toolkit in list(population_centroids, mcp_areas)) {
    rows <- toolkit(files, 1990)
    alone <- lapply(files, function(file) rows_of(toolkit(read_mp(file, 1990))))
    expect_identical(rows_of(rows), do.call(rbind, alone))
    expect_identical(unique(rows$run), seq_along(files))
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
  expect_identical(failed, data.frame(run = c(2L, 4L, 5L), file = c(truncated, missing, short),
                                      message = messages))
  expect_identical(warnings, paste0("left out ", failed$file, ": ", failed$message))
  expect_identical(rows_of(edges), rows_of(range_edges(c(good, good), 1990, burn_in = 5)))
  expect_identical(unique(edges$run), c(1L, 3L))

  # Nothing left: a table without rows, with every column and the failures.
  none <- suppressWarnings(range_edges(c(missing, truncated), 1990, on_error = "warn"))
  expect_identical(names(none), names(edges))
  expect_identical(nrow(none), 0L)
  expect_identical(attr(none, "failed")$file, c(missing, truncated))

  expect_no_warning(valid <- range_edges(c(good, good), 1990, on_error = "warn"))
  expect_null(attr(valid, "failed"))
  expect_identical(attr(suppressWarnings(population_centroids(files, 1990, on_error = "warn")), "failed")$file,
                   c(truncated, missing))
})

test_that("a multisession plan gives exactly what the sequential one gives", {
  files <- vapply(1:5, function(seed) write_mp(patches = 30, years = 12, seed = seed)$path, "")
  files <- c(files, file.path(tempdir(), "absent.mp"))
  sequential <- suppressWarnings(list(
    range_edges(files, 2000, smoothing = "exp", window = 3, on_error = "warn"),
    population_centroids(files, 2000, on_error = "warn"),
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
      population_centroids(files, 2000, on_error = "warn", chunk_size = 1),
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
  # Two inputs, one for each worker: a single input runs in the session.
  measured <- run_batch(list(path, path), c(path, path), faults_of_second_file, empty = NULL,
                        on_error = "stop", chunk_size = NULL)
  expect_false(any(measured$worker == Sys.getpid()))
  expect_lt(max(measured$faults), 300)
})

# A worker for run_batch() that turns a word into a row. It kills its own process on
# "die", as a worker killed from outside or out of memory would end; on a path, it sleeps
# half a minute and then writes that file.
word_worker <- function(word) {
  if (word == "die") tools::pskill(Sys.getpid())
  if (grepl("/", word, fixed = TRUE)) {
    Sys.sleep(30)
    file.create(word)
  }
  data.frame(file = word, year = 1L)
}

test_that("a worker that dies fails only its chunk, and the next call needs no new plan", {
  old_plan <- future::plan(future::multisession, workers = 2)
  on.exit(future::plan(old_plan), add = TRUE)
  words <- c("a", "die", "b", "c")
  warnings <- character()
  rows <- withCallingHandlers(
    run_batch(as.list(words), words, word_worker, empty = NULL, on_error = "warn",
              chunk_size = 2),
    warning = function(w) {
      warnings <<- c(warnings, conditionMessage(w))
      invokeRestart("muffleWarning")
    }
  )
  expect_length(warnings, 2)
  expect_match(warnings, "^left out (a|die): the worker running this input's chunk failed before it returned",
               all = TRUE)
  expect_identical(rows$file, c("b", "c"))
  expect_identical(rows$run, 3:4)
  expect_identical(attr(rows, "failed")$file, c("a", "die"))
  stopped <- tryCatch(run_batch(as.list(words), words, word_worker, NULL, "stop", 2),
                      error = function(e) e)
  expect_s3_class(stopped, c("tundrel_worker_error", "tundrel_error"))
  expect_match(conditionMessage(stopped), "^a: the worker running this input's chunk failed")
  valley <- example_file()
  expect_identical(rows_of(range_edges(c(valley, valley), 1990)),
                   rows_of(range_edges(c(valley, valley), 1990, chunk_size = 1)))
})

test_that("after an interrupted batch, the next call does not wait for its chunks", {
  old_plan <- future::plan(future::multisession, workers = 2)
  on.exit(future::plan(old_plan), add = TRUE)
  old_options <- options(progressr.enable = TRUE)
  on.exit(options(old_options), add = TRUE)
  # The first progress step interrupts the session while the "slow" chunk runs, as
  # Ctrl-C would.
  interrupt <- structure(class = c("interrupt", "condition"), list(message = "", call = NULL))
  slow <- tempfile()
  tryCatch(
    withCallingHandlers(
      run_batch(list("a", slow), c("a", "slow"), word_worker, NULL, "stop", 1),
      progression = function(p) if (identical(p$type, "update")) signalCondition(interrupt)
    ),
    interrupt = function(i) NULL
  )
  abandoned <- Filter(Negate(is.null), batch_state$futures)
  expect_length(abandoned, 2)
  valley <- example_file()
  edges <- range_edges(c(valley, valley), 1990)
  expect_identical(unique(edges$run), 1:2)
  # The call came back before the slow chunk was done: it did not wait for it.
  expect_false(file.exists(slow))
})
