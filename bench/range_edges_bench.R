# Times range_edges() in one R session; run by bench/run_r.sh, which installs the
# package. Arguments: the W2 file, the number of runs and the program. The program and
# range_edges() take turns on W2, so that both see the same load on a busy machine.
# Prints "w2 PROGRAM_SECONDS R_SECONDS" (medians) and "example MILLISECONDS" (mean per
# call on the shipped example).
args <- commandArgs(trailingOnly = TRUE)
w2 <- args[1]
runs <- as.integer(args[2])
program <- args[3]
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
