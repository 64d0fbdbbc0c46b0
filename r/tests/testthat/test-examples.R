test_that("the edges of the northward study move north at its habitat's 4 km a year", {
  # The whole suitability profile moves 4 km north a year, so each edge does too; only the
  # Poisson counts and the patches' places keep the fitted rates from 4 exactly.
  study <- system.file("extdata", "northward.mp", package = "tundrel")
  edges <- range_edges(study, start_year = 1991)
  expect_identical(range(edges$year), c(1991L, 2020L))
  rates <- edge_shift_rate(edges)
  expect_identical(as.character(rates$edge), c("north", "south"))
  expect_true(all(abs(rates$rate - 4) < 0.25))
})
