# The measures beside the edges, on one table of 10,000 sites x 1,000 years (10 million
# rows): range_edges(), edge_quantiles() at 5 values of p, and range_change() (centroid,
# distance and bearing, occupied, gained and lost area), taking turns, medians of RUNS
# (default 5) wall times of the call, the table already in memory.
#
#   Rscript bench/measures_bench.R        (the package installed)
library(tundrel)
runs <- as.integer(Sys.getenv("RUNS", "5"))
set.seed(1)
sites <- 10000
years <- 1000
x <- runif(sites, 0, 1000)
y <- runif(sites, 0, 1000)
table <- data.frame(site = rep(seq_len(sites), years), x = rep(x, years), y = rep(y, years),
                    year = rep(seq_len(years), each = sites))
optimum <- 200 + 0.6 * table$year
table$abundance <- round(100 * exp(-((table$y - optimum) / 150)^2) * runif(nrow(table)), 2)
calls <- list(
  range_edges = function() range_edges(table, resolution = 1),
  edge_quantiles = function() {
    edge_quantiles(table, p = c(0.025, 0.25, 0.5, 0.75, 0.975), resolution = 1)
  },
  range_change = function() range_change(table, resolution = 1)
)
times <- lapply(calls, function(call) numeric(0))
for (i in seq_len(runs)) {
  for (name in if (i %% 2 == 1) names(calls) else rev(names(calls))) {
    gc()
    times[[name]] <- c(times[[name]], system.time(calls[[name]]())[["elapsed"]])
  }
}
edges <- median(times$range_edges)
cat("| call | median (s) | against range_edges() |\n|---|---|---|\n")
for (name in names(calls)) {
  cat(sprintf("| %s | %.3f | %.2f |\n", name, median(times[[name]]), median(times[[name]]) / edges))
}
