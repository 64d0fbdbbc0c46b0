# Writes inst/extdata/northward.mp, the package's example of a study with a known answer:
# a made-up species whose habitat moves north by 4 km a year from 1991 to 2020.
# Run from the package folder: Rscript data-raw/northward.R
#
# 200 habitat patches lie over a landscape 150 km wide and 400 km from south to north, five
# in every band of 10 km from south to north, at random within it, on a map of 0.5 km
# cells (y counts cells from the top of the map down, as in any MP file). Patches spread
# evenly from south to north keep the edges from jumping where patches happen to cluster. A patch's expected population is its carrying capacity times a Gaussian
# suitability of its distance north, whose optimum is 130 km north in 1991 and 4 km further
# north each year, with a spread (sd) of 50 km; the file holds Poisson draws around it.
# Every part of the profile moves north at 4 km a year, so both range edges do too, up to
# the noise of the draws and of where the patches happen to lie.
set.seed(4)
bands <- seq(5, 395, by = 10)
patches <- 5 * length(bands)
years <- 1991:2020
cell_km <- 0.5
north_km <- sample(rep(bands, each = 5) + runif(patches, -2, 2))
east_km <- runif(patches, 0, 150)
capacity <- round(runif(patches, 200, 800))
optimum_km <- 130 + 4 * (years - years[1])
expected <- capacity * exp(-outer(north_km, optimum_km, `-`)^2 / (2 * 50^2))
population <- matrix(rpois(length(expected), expected), nrow = patches)

x <- round(east_km / cell_km)
y <- round((400 - north_km) / cell_km)
value_lines <- function(values) sprintf("%d 0 0 0 0", values)
text <- c(
  "Made-up species whose habitat moves north, 1991 to 2020",
  "Optimum 130 north in 1991, moving 4 a year; Poisson counts",
  sprintf("cell length %s km", cell_km),
  "Populations",
  sprintf("Pop %d,%d,%d,%d,1,0.5,2,EX,0,1,TRUE", seq_len(patches), x, y, capacity),
  "Migration",
  "TRUE",
  "Pop. ALL",
  value_lines(colSums(population)),
  unlist(lapply(seq_len(patches), function(i) {
    c(sprintf("Pop. %d", i), value_lines(population[i, ]))
  }))
)
writeLines(text, file.path("inst", "extdata", "northward.mp"))
