#' Read an MP file
#'
#' Reads the patches of an MP file and every patch's population in every year,
#' as the program reads them: the patch lines give the patches and their
#' coordinates, and the population values of each patch are numbered as the
#' years `start_year`, `start_year + 1`, and so on.
#'
#' @param file Path of the MP file.
#' @param start_year The year of the first population value of every patch: a
#'   whole number.
#' @param ... Nothing: an argument here is refused with an error that names it.
#' @return A list of class `tundrel_mp`:
#'   * `file`, `start_year`: as given;
#'   * `patches`: a data frame with one row per patch: `patch`, the number of its
#'     patch line (1 for the first in the file; a name repeated on several lines
#'     is the patch of its last line), `name`, `x`, `y` (coordinates in file
#'     units);
#'   * `populations`: a long data frame with one row per patch and year that has
#'     a value: `patch`, `year`, `population`;
#'   * `resolution`: kilometres per coordinate unit (1 unless the file gives one);
#'   * `n_years`: the number of years from the earliest to the latest year of any
#'     patch, the "Total years" of the program's report.
#'
#'   Printing it gives a summary of a few lines. Every analysis ([range_edges()],
#'   [population_centroids()], [mcp_areas()]) takes it in place of the file,
#'   with the same results.
#' @section Errors:
#' A file that cannot be read gives an error of class `tundrel_error` with the
#' program's message; a file without any patch line (a CSV table, a raster, an
#' empty file) one of class `tundrel_not_mp_error`, which says that it does not
#' look like an MP file.
#' @seealso [range_edges()] for the edge shifts of a file.
#' @export
#' @examples
#' mp <- read_mp(system.file("extdata", "valley.mp", package = "tundrel"), 1990)
#' mp
#' head(mp$populations)
#' # Total population per year
#' aggregate(population ~ year, data = mp$populations, FUN = sum)
read_mp <- function(file, start_year, ...) {
  if (missing(file)) {
    argument_error("`file` is required: the path of an MP file, as in ",
                   "read_mp(file, start_year = 1990).")
  }
  check_no_more(..., fun = "read_mp")
  file <- check_file(file)
  start_year <- check_start_year(if (missing(start_year)) NULL else start_year, "read_mp")
  tables <- from_library(mp_tables(path.expand(file), start_year))
  if (length(tables$patches$patch) == 0) {
    not_mp_error(file)
  }
  structure(
    list(
      file = file,
      start_year = start_year,
      patches = new_data_frame(tables$patches),
      populations = new_data_frame(tables$populations),
      resolution = tables$resolution,
      n_years = tables$years
    ),
    class = "tundrel_mp"
  )
}

#' @export
print.tundrel_mp <- function(x, ...) {
  patches <- x$patches
  populations <- x$populations
  cat("MP file ", basename(x$file), ": ", nrow(patches), " patches, ",
      x$n_years, if (x$n_years == 1) " year" else " years", sep = "")
  if (nrow(populations) > 0) {
    cat(" (", min(populations$year), " to ", max(populations$year), ")", sep = "")
  }
  cat(", resolution ", format(x$resolution), " km per coordinate unit\n", sep = "")
  if (nrow(patches) > 0) {
    cat("Patches: x from ", format(min(patches$x)), " to ", format(max(patches$x)),
        ", y from ", format(min(patches$y)), " to ", format(max(patches$y)), "\n", sep = "")
  }
  if (nrow(populations) > 0) {
    totals <- rowsum(populations$population, populations$year)
    cat("Total population: ", format(totals[1]), " in ", rownames(totals)[1], ", ",
        format(totals[nrow(totals)]), " in ", rownames(totals)[nrow(totals)], "\n", sep = "")
  }
  invisible(x)
}

# The rows that the glue reads from a collection read already: one row per patch and year,
# for the library's table loader, which refuses bad values (a year that is not whole, a
# coordinate that is not finite) by row. The structure is checked here.
collection_rows <- function(mp) {
  patches <- mp$patches
  populations <- mp$populations
  whole <- is.data.frame(patches) && all(c("patch", "name", "x", "y") %in% names(patches)) &&
    is.data.frame(populations) &&
    all(c("patch", "year", "population") %in% names(populations)) &&
    is_single_number(mp$resolution)
  if (!whole) {
    argument_error("`data` lacks parts of an MP collection: it needs `patches` (patch, name, ",
                   "x, y), `populations` (patch, year, population) and `resolution`, ",
                   "as read_mp() returns them.")
  }
  if (!is.character(patches$name) || anyNA(patches$name) || anyDuplicated(patches$name)) {
    argument_error("`data$patches$name` must be distinct patch names, without NA.")
  }
  columns <- list(patches$x, patches$y, populations$year, populations$population)
  if (!all(vapply(columns, is.numeric, logical(1)))) {
    argument_error("`data$patches$x`, `data$patches$y`, `data$populations$year` and ",
                   "`data$populations$population` must be numeric.")
  }
  if (anyDuplicated(patches$patch)) {
    argument_error("`data$patches$patch` must number each patch once.")
  }
  row <- match(populations$patch, patches$patch)
  if (anyNA(row)) {
    argument_error("`data$populations$patch` holds patch numbers that `data$patches` lacks: ",
                   describe(populations$patch[which(is.na(row))[1]]), ".")
  }
  list(
    site = structure(row, levels = patches$name, class = "factor"),
    x = as.double(patches$x)[row], y = as.double(patches$y)[row],
    year = as.double(populations$year), abundance = as.double(populations$population),
    resolution = as.double(mp$resolution)
  )
}
