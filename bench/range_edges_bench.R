# Times range_edges() in one R session; run by bench/run_r.sh, which installs the
# package. Prints "w2 SECONDS" (median of RUNS calls on the W2 file) and "example
# MILLISECONDS" (mean per call on the shipped example).
args <- commandArgs(trailingOnly = TRUE)
w2 <- args[1]
runs <- as.integer(args[2])
library(tundrel)

elapsed <- function(expr) {
  start <- proc.time()[["elapsed"]]
  force(expr)
  proc.time()[["elapsed"]] - start
}

w2_seconds <- vapply(seq_len(runs), function(run) {
  elapsed(range_edges(w2, 2000, burn_in = 10, smoothing = "sma", window = 5))
}, numeric(1))

example <- system.file("extdata", "valley.mp", package = "tundrel")
calls <- 2000
invisible(range_edges(example, 1990))
example_seconds <- elapsed(for (call in seq_len(calls)) range_edges(example, 1990))

cat("w2", median(w2_seconds), "\n")
cat("example", 1000 * example_seconds / calls, "\n")
