# Conditions of the package. Errors of the C++ library come back from the glue as
# list(error = message) and are raised here; argument errors are raised before the glue
# is called.

tundrel_condition <- function(message, class) {
  structure(class = c(class, "error", "condition"), list(message = message, call = NULL))
}

from_library <- function(result) {
  if (!is.null(result[["error"]])) {
    stop(tundrel_condition(result[["error"]], "tundrel_error"))
  }
  result
}

argument_error <- function(...) {
  stop(tundrel_condition(paste0(...), "tundrel_argument_error"))
}

# A data frame from equally long columns, without data.frame()'s checks and copies.
new_data_frame <- function(columns) {
  n <- if (length(columns) > 0) length(columns[[1]]) else 0L
  structure(columns, class = "data.frame", row.names = c(NA_integer_, -n))
}
