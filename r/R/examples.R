#' The example files
#'
#' Two MP files ship with the package, in `system.file("extdata", package =
#' "tundrel")`: a small toy for trying the functions, and a made-up study whose
#' answer is known.
#'
#' @section valley.mp:
#' A small made-up model for trying the functions, not a real landscape: 12
#' patches on a 3 x 4 grid, 30 years from 1990 (give `start_year = 1990`). Its
#' map cells are 2.5 km long and its patches stand about 1,000 cells apart, so
#' they are some 2,500 km from each other and the range covers about 27 million
#' km²: its shifts of thousands of kilometres say how the functions work, not
#' how fast a species moves. The populations of the three northern patches die
#' out while those of the southern ones grow, so both edges move south (their
#' `shift_y` is negative) by about 120 km a year.
#'
#' @section northward.mp:
#' A made-up study with a known answer: a species whose habitat moves north by
#' 4 km a year from 1991 to 2020 (give `start_year = 1991`). 200 habitat
#' patches lie over a landscape 150 km wide and 400 km from south to north,
#' five in every band of 10 km from south to north, on a map of 0.5 km cells.
#' A patch's expected population is its carrying capacity (200 to 800) times a
#' Gaussian suitability of its distance north, whose optimum lies 130 km north
#' in 1991 and 4 km further north every year, with a standard deviation of 50
#' km; the file holds Poisson counts around it. Every part of that profile
#' moves north at 4 km a year, so both range edges do too, up to the noise of
#' the counts and of where the patches happen to lie: [edge_shift_rate()] gives
#' 3.9 km a year for each edge. The script that wrote the file is
#' `data-raw/northward.R` in the package's sources.
#'
#' @name tundrel-examples
#' @aliases valley.mp northward.mp
#' @examples
#' valley <- system.file("extdata", "valley.mp", package = "tundrel")
#' read_mp(valley, start_year = 1990)
#'
#' # The habitat moves north by 4 km a year: the edges follow it.
#' study <- system.file("extdata", "northward.mp", package = "tundrel")
#' edges <- range_edges(study, start_year = 1991)
#' edge_shift_rate(edges)
#' plot(edges)
NULL
