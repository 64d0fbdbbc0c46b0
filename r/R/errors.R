# Conditions of the package. Every error it raises is of class `tundrel_error`, and of a
# subclass that says what kind of error it is:
# * tundrel_argument_error: an argument refused in R, before any computation;
# * tundrel_not_mp_error: a file with no patch lines, which cannot be an MP file;
# * tundrel_worker_error: a batch's worker process stopped before it returned its chunk;
# * plain tundrel_error: an error of the C++ library, with the program's message.
# Errors of the library come back from the glue as list(error = message) and are raised
# here.

tundrel_condition <- function(message, class = NULL) {
  classes <- unique(c(class, "tundrel_error", "error", "condition"))
  structure(class = classes, list(message = message, call = NULL))
}

from_library <- function(result) {
  if (!is.null(result[["error"]])) {
    stop(tundrel_condition(result[["error"]]))
  }
  result
}

argument_error <- function(...) {
  stop(tundrel_condition(paste0(...), "tundrel_argument_error"))
}

# A file without patch lines: what the library reads from a CSV, a raster or an empty
# file. The library itself only finds that there is nothing to report.
not_mp_error <- function(file) {
  stop(tundrel_condition(paste0(
    file, " does not look like an MP file: it has no patch lines (a line with \"Pop\", ",
    "\".KCH\" or \".DCH\" opens them). Check the path; a table of abundances goes in as a ",
    "data frame (read.csv()), a raster as a terra SpatRaster."
  ), "tundrel_not_mp_error"))
}

# A data frame from equally long columns, without data.frame()'s checks and copies.
new_data_frame <- function(columns) {
  n <- if (length(columns) > 0) length(columns[[1]]) else 0L
  # attr<- rather than structure(), which costs more than the rest for a small file.
  attr(columns, "row.names") <- c(NA_integer_, -n)
  class(columns) <- "data.frame"
  columns
}
