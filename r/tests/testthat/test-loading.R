# Loading the package leaves the user's session as it was; the batch workers tune
# themselves.

test_that("library(tundrel) leaves options() as they were, in a fresh R process", {
  script <- tempfile(fileext = ".R")
  writeLines(c(
    ".libPaths(commandArgs(TRUE))",
    "before <- options()",
    "suppressPackageStartupMessages(library(tundrel))",
    "after <- options()",
    "changed <- union(setdiff(names(after), names(before)), setdiff(names(before), names(after)))",
    "common <- intersect(names(before), names(after))",
    "changed <- c(changed, common[!mapply(identical, before[common], after[common])])",
    "cat(if (identical(before, after)) 'unchanged' else paste('changed:', changed), sep = '\\n')"
  ), script)
  rscript <- file.path(R.home("bin"), "Rscript")
  output <- system2(rscript, c("--vanilla", shQuote(script), shQuote(.libPaths())),
                    stdout = TRUE, stderr = TRUE)
  expect_identical(output, "unchanged")
})
