# No name of the package masks a function of base R, stats, graphics, utils, methods,
# terra or sf, nor is masked by one, whichever is attached first. Attaching packages in
# the test session would change it for the other tests, so a new R process does it.

attach_in_order <- function(packages) {
  script <- tempfile(fileext = ".R")
  writeLines(c(
    "conflicts_of <- function() {",
    "  mine <- ls('package:tundrel')",
    "  others <- setdiff(search()[startsWith(search(), 'package:')], 'package:tundrel')",
    "  hits <- lapply(others, function(p) intersect(mine, ls(p, all.names = TRUE)))",
    "  unlist(Map(function(p, h) if (length(h)) paste0(p, '::', h), others, hits))",
    "}",
    sprintf("for (p in c(%s)) suppressPackageStartupMessages(library(p, character.only = TRUE))",
            paste0("'", packages, "'", collapse = ", ")),
    "found <- conflicts_of()",
    "cat(if (length(found)) found else 'none', sep = '\\n')"
  ), script)
  rscript <- file.path(R.home("bin"), "Rscript")
  output <- system2(rscript, c("--vanilla", shQuote(script)), stdout = TRUE, stderr = TRUE,
                    env = paste0("R_LIBS=", paste(.libPaths(), collapse = .Platform$path.sep)))
  expect_null(attr(output, "status"), label = paste(packages, collapse = ", "))
  output
}

test_that("nothing of tundrel masks or is masked, in either order of attaching", {
  others <- c("stats", "graphics", "utils", "methods",
              if (requireNamespace("terra", quietly = TRUE)) "terra",
              if (requireNamespace("sf", quietly = TRUE)) "sf")
  expect_identical(attach_in_order(c("tundrel", others)), "none")
  expect_identical(attach_in_order(c(others, "tundrel")), "none")
  # base is always attached: its names are checked here too.
  expect_length(intersect(getNamespaceExports("tundrel"), ls(baseenv(), all.names = TRUE)), 0)
})
