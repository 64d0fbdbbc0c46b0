# Data as users hold it: longitude and latitude, irregular and odd time steps, densities,
# and the errors that keep such data from passing silently.

# A survey in longitude and latitude whose positions change every year: every 0.02
# degrees of latitude, at a longitude that moves from year to year, with a catch that
# peaks at `centre + drift * (year - first)`. The lattice is wide enough that the profile
# moves as a whole, so each edge moves exactly `drift` degrees a year.
lonlat_survey <- function(years, centre, drift, longitude = -65) {
  lat <- seq(centre - 8, centre + 8 + drift * diff(range(years)), by = 0.02)
  do.call(rbind, lapply(years, function(year) {
    middle <- centre + drift * (year - years[1])
    long <- longitude + 0.4 * sin(seq_along(lat) + year)
    data.frame(long = long, lat = lat, year = year,
               catch = 100 * exp(-((lat - middle) / 1.2)^2))
  }))
}

test_that("a lon/lat survey moving north gives its rate in km, in both hemispheres", {
  # One degree of latitude is 111.132 km at 45 degrees and 111.0 to 111.3 km within
  # the edges' band: 0.1 degree a year is 11.113 km a year, give or take 0.2 %.
  for (centre in c(45, -45)) {
    survey <- lonlat_survey(2000:2019, centre, 0.1)
    edges <- range_edges(survey, columns = c(x = "long", y = "lat", abundance = "catch"),
                         crs = "EPSG:4326")
    rates <- edge_shift_rate(edges)
    expect_equal(rates$rate, c(11.1132, 11.1132), tolerance = 0.005)
    # The northern edge is the one at the larger latitude, in either hemisphere.
    north <- edges[edges$edge == "north", ]
    south <- edges[edges$edge == "south", ]
    expect_true(all(north$y > south$y))
  }
})

test_that("lon/lat gives the kilometres of the same data projected", {
  skip_if_not_installed("terra")
  # Near the central meridian of their UTM zone (63 W), where UTM's northings run along
  # the meridians and scale lengths by 0.9996 to 1.0001: within 0.5 %.
  for (case in list(list(centre = 50, utm = "EPSG:32620"), list(centre = -40, utm = "EPSG:32720"))) {
    survey <- lonlat_survey(c(2001, 2003, 2004, 2008), case$centre, 0.25, longitude = -63)
    projected <- terra::project(terra::vect(survey, geom = c("long", "lat"), crs = "EPSG:4326"),
                                case$utm)
    planar <- data.frame(terra::crds(projected), year = survey$year, catch = survey$catch)
    degrees <- range_edges(survey, columns = c(x = "long", y = "lat", abundance = "catch"),
                           crs = "lonlat")
    metres <- range_edges(planar, columns = c(abundance = "catch"), crs = case$utm)
    later <- degrees$year > 2001
    expect_equal(degrees$shift_north_km[later], metres$shift_north_km[later], tolerance = 0.005)
  }
})

test_that("time steps are the ones the data holds, of any kind, in time order", {
  counts <- data.frame(x = rep(c(0, 10), 4), y = rep(c(0, 10), 4),
                       year = rep(c(2003, 2005, 2010, 2017), each = 2),
                       abundance = c(1, 1, 2, 1, 1, 3, 1, 4))
  edges <- range_edges(counts, threshold = 1, resolution = 1)
  expect_identical(unique(edges$year), c(2003L, 2005L, 2010L, 2017L))
  expect_identical(edges$time, edges$year)
  # Years before 0 and beyond 99,999,999, and a span of a hundred thousand years.
  for (years in list(c(-10, -9), c(-21000, -20000), c(-120000, 2000), c(150000000, 150000001))) {
    paleo <- transform(counts[1:4, ], year = rep(years, each = 2))
    expect_identical(unique(range_edges(paleo, resolution = 1)$year), as.integer(years))
  }
  # Decimal years, and the same steps given backwards: years before present as years.
  decimal <- transform(counts, year = year + 0.5)
  expect_identical(unique(range_edges(decimal, resolution = 1)$time), c(2003.5, 2005.5, 2010.5,
                                                                      2017.5))
  # Dates, and date-times: a `time` of their class, and no `year`.
  weekly <- transform(counts, year = NULL, time = as.Date("2021-01-04") + 7 * rep(0:3, each = 2))
  edges <- range_edges(weekly[sample(nrow(weekly)), ], resolution = 1)
  expect_s3_class(edges$time, "Date")
  expect_identical(unique(edges$time), as.Date("2021-01-04") + 7 * 0:3)
  expect_false("year" %in% names(edges))
  hourly <- transform(weekly, time = as.POSIXct("2021-06-01 06:00", tz = "UTC") + 3600 * 0:7)
  expect_s3_class(range_edges(hourly, resolution = 1)$time, "POSIXct")
  # Labels with the times the user gives; their order is the times'.
  periods <- transform(counts, year = NULL,
                       period = rep(c("present", "LGM", "2070", "mid-Holocene"), each = 2))
  edges <- range_edges(periods, columns = c(time = "period"), resolution = 1,
                       times = c(LGM = -21000, "mid-Holocene" = -6000, present = 0, "2070" = 2070))
  expect_identical(levels(edges$time), c("LGM", "mid-Holocene", "present", "2070"))
  expect_identical(unique(as.character(edges$time)), c("LGM", "mid-Holocene", "present", "2070"))
  expect_identical(unique(edges$year), c(-21000, -6000, 0, 2070))
})

test_that("irregular years give one row per year present and a rate from the real gaps", {
  # Two sites per year, 1 km apart in y, the pair 2 km further north each year: with
  # threshold 1 both edges are the pair's centre, at 2 (year - 2003) + 0.5 km.
  years <- c(2003, 2005, 2007, 2010, 2016)
  survey <- data.frame(x = 0, y = rep(2 * (years - 2003), each = 2) + c(0, 1),
                       year = rep(years, each = 2), abundance = 1)
  edges <- range_edges(survey, threshold = 1, resolution = 1)
  expect_identical(unique(edges$year), as.integer(years))
  expect_equal(edges$shift_north_km[edges$edge == "north"], 2 * (years - 2003))
  expect_equal(edge_shift_rate(edges)$rate, c(2, 2))
})

test_that("a time step whose rows are all NA is a step without population", {
  counts <- data.frame(x = c(0, 10, 0, 10, 0, 10), y = 0, year = rep(2001:2003, each = 2),
                       abundance = c(1, 3, NA, NA, 2, 2))
  edges <- range_edges(counts, axis = "X", threshold = 1, resolution = 1)
  expect_identical(unique(edges$year), 2001:2003)
  expect_true(all(is.nan(edges$x[edges$year == 2002])))
})

test_that("a raster's times may be dates, and an all-NA layer is a time step", {
  skip_if_not_installed("terra")
  grid <- terra::rast(nrows = 4, ncols = 3, nlyrs = 52, xmin = 0, xmax = 3000, ymin = 0,
                      ymax = 4000, crs = "EPSG:32633")
  set.seed(9)
  counts <- matrix(rpois(12 * 52, 20), 12)
  counts[, 30] <- NA
  terra::values(grid) <- counts
  weeks <- as.Date("2022-01-03") + 7 * (0:51)
  terra::time(grid) <- weeks
  edges <- range_edges(grid)
  expect_identical(unique(edges$time), weeks)
  expect_true(all(is.nan(edges$y[edges$time == weeks[30]])))
  # Given out of order by `times`, the steps still run in time order.
  shuffled <- sample(52)
  edges <- range_edges(grid[[shuffled]], times = weeks[shuffled])
  expect_identical(unique(edges$time), weeks)
})

test_that("densities are weighted by cell area in lon/lat, counts are not", {
  skip_if_not_installed("terra")
  # Three cells of one degree in a column, from 60 to 63 degrees north, each with
  # density 1. On the ellipsoid a cell's area is proportional to the difference of
  # q(phi) = sin(phi) / (1 - e2 sin^2 phi) + atanh(e sin phi) / e between its
  # parallels (the authalic latitude's function): the cells shrink northward.
  grid <- terra::rast(nrows = 3, ncols = 1, xmin = 10, xmax = 11, ymin = 60, ymax = 63,
                      crs = "EPSG:4326", nlyrs = 2)
  terra::values(grid) <- 1
  terra::time(grid, tstep = "years") <- 2000:2001
  f <- 1 / 298.257223563
  e2 <- f * (2 - f)
  q <- function(degrees) {
    s <- sin(degrees * pi / 180)
    s / (1 - e2 * s^2) + atanh(sqrt(e2) * s) / sqrt(e2)
  }
  area <- q(c(63, 62, 61)) - q(c(62, 61, 60))
  centres <- c(62.5, 61.5, 60.5)
  counted <- range_edges(grid, threshold = 1)
  weighted <- range_edges(grid, threshold = 1, values = "density")
  expect_equal(counted$y[1], mean(centres))
  expect_equal(weighted$y[1], sum(centres * area) / sum(area), tolerance = 1e-7)
  expect_lt(weighted$y[1], counted$y[1])
  # A table of densities in lon/lat needs each site's area.
  table <- data.frame(x = 10.5, y = centres, year = 2000, abundance = 1)
  expect_error(range_edges(table, crs = "EPSG:4326", values = "density"),
               class = "tundrel_argument_error", regexp = "`area` column")
  table$area <- area
  expect_equal(range_edges(table, crs = "EPSG:4326", values = "density", threshold = 1,
                           burn_in = 0)$y[1], weighted$y[1])
})

test_that("undeclared coordinates that could be degrees warn, and declaring them silences it", {
  survey <- lonlat_survey(2000:2002, 45, 0.1)
  columns <- c(x = "long", y = "lat", abundance = "catch")
  expect_warning(range_edges(survey, columns = columns), class = "tundrel_coordinates_warning",
                 regexp = "crs = \"EPSG:4326\"")
  expect_no_warning(range_edges(survey, columns = columns, crs = "EPSG:4326"))
  expect_no_warning(range_edges(survey, columns = columns, resolution = 1))
  skip_if_not_installed("terra")
  grid <- terra::rast(nrows = 2, ncols = 2, nlyrs = 2, vals = 1:8)
  terra::crs(grid) <- ""
  terra::time(grid, tstep = "years") <- 1:2
  expect_warning(range_edges(grid), class = "tundrel_coordinates_warning",
                 regexp = "no coordinate reference system")
  expect_no_warning(range_edges(grid, resolution = 0.5))
})

test_that("bad times, coordinates and values are refused, naming what and where", {
  counts <- data.frame(x = c(0, 10), y = 0, year = c(2001, 2002), abundance = c(1, 2))
  refused <- list(
    list(transform(counts, year = c(2001, NA)), list(), "NA in row 2"),
    list(transform(counts, year = c("LGM", "present")), list(),
         "holds labels \\(\"LGM\", \"present\"\\): give the time of each with `times`"),
    list(transform(counts, year = c("LGM", "present")), list(times = c(LGM = -21000)),
         "no time for the label \"present\""),
    list(transform(counts, year = c("LGM", "present")), list(times = c(LGM = 0, present = 0)),
         "two labels the same time, 0"),
    list(counts, list(crs = "EPSG:nonsense"), "`crs` \"EPSG:nonsense\" cannot be read"),
    list(counts, list(crs = 4326), "`crs` must be a coordinate reference system"),
    list(counts, list(crs = "EPSG:4326", resolution = 1), "Give `crs` or `resolution`"),
    list(counts, list(crs = "EPSG:4326", y_grows = "south"), "latitude, which grows north"),
    list(counts, list(values = "biomass"), "`values` must be \"count\" or \"density\""),
    list(transform(counts, area = c(1, 0)), list(values = "density", resolution = 1),
         "area of row 2 of `data` is 0")
  )
  for (case in refused) {
    expect_error(do.call(range_edges, c(list(case[[1]]), case[[2]])),
                 class = "tundrel_argument_error", regexp = case[[3]])
  }
  # An infinite abundance is refused by the library, naming the row.
  expect_error(range_edges(transform(counts, abundance = c(1, Inf)), resolution = 1),
               class = "tundrel_error", regexp = "Table row 2: abundance is inf")
  skip_if_not_installed("terra")
  grid <- terra::rast(nrows = 2, ncols = 2, nlyrs = 3, vals = 1:12, crs = "EPSG:32633")
  expect_error(range_edges(grid, times = 1:2), class = "tundrel_argument_error",
               regexp = "one time per layer of the raster \\(3\\)")
  expect_error(range_edges(grid, times = c(2000, 2001, 2000)), class = "tundrel_argument_error",
               regexp = "layers 1 and 3 are both at 2000")
  expect_error(range_edges(grid), class = "tundrel_argument_error", regexp = "no time")
  grid[[2]][3] <- Inf
  expect_error(range_edges(grid, times = 1:3), class = "tundrel_error", regexp = "inf")
})
