test_that("citation() gives a year and the version, without a warning", {
  expect_no_warning(entry <- utils::citation("tundrel"))
  text <- format(entry, style = "text")
  expect_false(any(grepl("????", text, fixed = TRUE)))
  expect_match(text, "(2026)", fixed = TRUE)
  expect_match(text, paste("R package version", utils::packageVersion("tundrel")), fixed = TRUE)
})
