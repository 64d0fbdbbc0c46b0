# Times range_edges() over batches of files in one R session; run by bench/run_r.sh,
# which installs the package and generates the files. Arguments: the list of 1,000 small
# files, the list of 8 medium files, the W2 file, the number of runs and the program.
# Prints medians of RUNS, in seconds:
#   "small R PROGRAM": range_edges() on all small files, sequential; the program on each
#     of them in turn from one shell loop;
#   "medium SEQUENTIAL MULTISESSION ONE TWO": the medium files, sequential and on 2
#     multisession workers (started, and the package loaded on them, before the timing),
#     then the program on them one at a time and two at a time: what the machine gives
#     a second process at the time of the benchmark;
#   "w2 R PROGRAM": range_edges() on W2 twice in one call, per file, and the program once
#     on W2 (the settings of range_edges_bench.R), taking turns.
args <- commandArgs(trailingOnly = TRUE)
small_list <- args[1]
small <- readLines(small_list)
medium <- readLines(args[2])
w2 <- args[3]
runs <- as.integer(args[4])
program <- args[5]
library(tundrel)

elapsed <- function(expr) {
  start <- proc.time()[["elapsed"]]
  force(expr)
  proc.time()[["elapsed"]] - start
}
medians <- function(...) {
  calls <- list(...)
  turns <- vapply(seq_len(runs), function(run) {
    vapply(calls, function(call) elapsed(call()), numeric(1))
  }, numeric(length(calls)))
  apply(matrix(turns, nrow = length(calls)), 1, median)
}

invisible(range_edges(small[1:10], 2000))
loop <- sprintf('while IFS= read -r f; do "%s" "$f" 2000 Y 0.1 , >/dev/null; done <"%s"', program, small_list)
cat("small", medians(
  function() range_edges(small, 2000),
  function() system2("sh", c("-c", shQuote(loop)))
), "\n")

sequential <- medians(function() range_edges(medium, 2000))
old_plan <- future::plan(future::multisession, workers = 2)
invisible(range_edges(medium[1:2], 2000))
multisession <- medians(function() range_edges(medium, 2000))
future::plan(old_plan)
runs_of_program <- function(at_once) {
  sprintf('xargs -P %d -I{} "%s" {} 2000 Y 0.1 , <"%s" >/dev/null', at_once, program, args[2])
}
program_turns <- medians(
  function() system2("sh", c("-c", shQuote(runs_of_program(1)))),
  function() system2("sh", c("-c", shQuote(runs_of_program(2))))
)
cat("medium", sequential, multisession, program_turns, "\n")

w2_settings <- "2000 Y 0.1 , 10 0 sma 5"
w2_turns <- medians(
  function() range_edges(c(w2, w2), 2000, burn_in = 10, smoothing = "sma", window = 5),
  function() system2(program, c(shQuote(w2), w2_settings), stdout = FALSE)
)
cat("w2", w2_turns[1] / 2, w2_turns[2], "\n")
