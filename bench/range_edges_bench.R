# Times range_edges() in one R session; run by bench/run_r.sh, which installs the
# package and generates the files. Arguments: the W2 file, the number of runs, the
# program, the list of 1,000 small files and the list of 8 medium files. The program and
# range_edges() take turns, so that both see the same load on a busy machine. Prints
# medians of the runs, in seconds, but for the example:
#   "w2 PROGRAM R": the program and range_edges() on W2;
#   "example MILLISECONDS": mean per call on the shipped example;
#   "small R PROGRAM": range_edges() on all small files, sequential; the program on each
#     of them in turn from one shell loop;
#   "medium SEQUENTIAL MULTISESSION ONE TWO FIRST": the medium files, sequential and on 2
#     multisession workers (warmed up), then the program on them one at a time and two at
#     a time (what the machine gives a second process at the time of the benchmark), and
#     the first batch on new workers;
#   "w2_twice R PROGRAM": range_edges() on W2 twice in one call, per file, and the
#     program once on W2.
args <- commandArgs(trailingOnly = TRUE)
w2 <- args[1]
runs <- as.integer(args[2])
program <- args[3]
small_list <- args[4]
medium_list <- args[5]
library(tundrel)

elapsed <- function(expr) {
  start <- proc.time()[["elapsed"]]
  force(expr)
  proc.time()[["elapsed"]] - start
}

turns <- vapply(seq_len(runs), function(run) {
  c(
    program = elapsed(system2(program, c(shQuote(w2), "2000 Y 0.1 , 10 0 sma 5"), stdout = FALSE)),
    r = elapsed(range_edges(w2, 2000, burn_in = 10, smoothing = "sma", window = 5))
  )
}, numeric(2))

example <- system.file("extdata", "valley.mp", package = "tundrel")
calls <- 2000
invisible(range_edges(example, 1990))
example_seconds <- elapsed(for (call in seq_len(calls)) range_edges(example, 1990))

cat("w2", median(turns["program", ]), median(turns["r", ]), "\n")
cat("example", 1000 * example_seconds / calls, "\n")

# The medians of RUNS turns of the calls given, one after the other in each turn.
medians <- function(...) {
  calls <- list(...)
  turns <- vapply(seq_len(runs), function(run) {
    vapply(calls, function(call) elapsed(call()), numeric(1))
  }, numeric(length(calls)))
  apply(matrix(turns, nrow = length(calls)), 1, median)
}
shell <- function(command) system2("sh", c("-c", shQuote(command)))

small <- readLines(small_list)
invisible(range_edges(small[1:10], 2000))
cat("small", medians(
  function() range_edges(small, 2000),
  function() {
    shell(sprintf('while IFS= read -r f; do "%s" "$f" 2000 Y 0.1 , >/dev/null; done <"%s"',
                  program, small_list))
  }
), "\n")

medium <- readLines(medium_list)
# The two plans take turns, each turn on new workers. A new worker's first files cost more
# (the package loads, its memory settles), so the first batch on them is timed apart and
# the turn's time is the median of three batches after two more to warm up; the session's
# own runs are warmed the same way.
batches <- function(count) {
  vapply(seq_len(count), function(batch) elapsed(range_edges(medium, 2000)), numeric(1))
}
plans <- vapply(seq_len(runs), function(run) {
  future::plan(future::sequential)
  batches(1)
  sequential <- median(batches(3))
  # The session's ends of the workers' sockets send at once only if the option is set
  # when plan() opens them, as the package's documentation advises.
  old_options <- options(socketOptions = "no-delay")
  future::plan(future::multisession, workers = 2)
  options(old_options)
  first <- batches(1)
  batches(2)
  c(sequential, median(batches(3)), first)
}, numeric(3))
future::plan(future::sequential)
sequential <- median(plans[1, ])
multisession <- median(plans[2, ])
first_batch <- median(plans[3, ])
at_once <- function(processes) {
  shell(sprintf('xargs -P %d -I{} "%s" {} 2000 Y 0.1 , <"%s" >/dev/null', processes, program,
                medium_list))
}
cat("medium", sequential, multisession, medians(function() at_once(1), function() at_once(2)),
    first_batch, "\n")

twice <- medians(
  function() range_edges(c(w2, w2), 2000, burn_in = 10, smoothing = "sma", window = 5),
  function() system2(program, c(shQuote(w2), "2000 Y 0.1 , 10 0 sma 5"), stdout = FALSE)
)
cat("w2_twice", twice[1] / 2, twice[2], "\n")
