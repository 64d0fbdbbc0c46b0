# Longitude and latitude against planar coordinates: range_edges() on one table of
# 10,000 sites x 300 years (3 million rows), once declared in degrees (crs = "EPSG:4326")
# and once as planar kilometres, taking turns, medians of RUNS (default 7) wall times.
# The edges themselves are the same computation; what degrees add is the check of the
# latitudes and the shifts in km on the ellipsoid.
#
#   Rscript bench/lonlat_tables_bench.R        (the package installed)
library(tundrel)
runs <- as.integer(Sys.getenv("RUNS", "7"))
set.seed(1)
sites <- 10000
years <- 300
lon <- runif(sites, -70, -60)
lat <- runif(sites, 35, 55)
survey <- data.frame(site = rep(seq_len(sites), years), x = rep(lon, years),
                     y = rep(lat, years), year = rep(1701:(1700 + years), each = sites))
survey$abundance <- rpois(nrow(survey),
                          20 * exp(-((survey$y - 45 - 0.01 * (survey$year - 1700)) / 3)^2))
elapsed <- function(f) {
  gc()
  system.time(f())[["elapsed"]]
}
planar <- degrees <- numeric(0)
for (i in seq_len(runs)) {
  calls <- list(
    planar = function() range_edges(survey, resolution = 1),
    degrees = function() range_edges(survey, crs = "EPSG:4326")
  )
  for (kind in if (i %% 2 == 1) names(calls) else rev(names(calls))) {
    time <- elapsed(calls[[kind]])
    if (kind == "planar") planar <- c(planar, time) else degrees <- c(degrees, time)
  }
}
cat(sprintf("| rows | planar (s) | lon/lat (s) | ratio |\n|---|---|---|---|\n| %d | %.3f | %.3f | %.2f |\n",
            nrow(survey), median(planar), median(degrees), median(degrees) / median(planar)))
