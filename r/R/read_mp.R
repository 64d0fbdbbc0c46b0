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
#'   Printing it gives a summary of a few lines. [centroids()] and
#'   [mcp_areas()] take it in place of a file.
#' @seealso [range_edges()] for the edge shifts of a file.
#' @export
#' @examples
#' mp <- read_mp(system.file("extdata", "valley.mp", package = "tundrel"), 1990)
#' mp
#' head(mp$populations)
#' # Total population per year
#' aggregate(population ~ year, data = mp$populations, FUN = sum)
read_mp <- function(file, start_year) {
  file <- check_file(file)
  start_year <- check_start_year(start_year)
  tables <- from_library(mp_tables(path.expand(file), start_year))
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

# The patch source that the glue reads: a collection given as tables, handed to the
# library's table loader as one row per patch and year. The loader refuses bad values
# (a year that is not whole, a coordinate that is not finite) by row; the structure is
# checked here.
table_source <- function(mp) {
  patches <- mp$patches
  populations <- mp$populations
  whole <- is.data.frame(patches) && all(c("patch", "name", "x", "y") %in% names(patches)) &&
    is.data.frame(populations) &&
    all(c("patch", "year", "population") %in% names(populations)) &&
    is_single_number(mp$resolution)
  if (!whole) {
    argument_error("`x` lacks parts of an MP collection: it needs `patches` (patch, name, ",
                   "x, y), `populations` (patch, year, population) and `resolution`, ",
                   "as read_mp() returns them.")
  }
  if (!is.character(patches$name) || anyNA(patches$name) || anyDuplicated(patches$name)) {
    argument_error("`x$patches$name` must be distinct patch names, without NA.")
  }
  columns <- list(patches$x, patches$y, populations$year, populations$population)
  if (!all(vapply(columns, is.numeric, logical(1)))) {
    argument_error("`x$patches$x`, `x$patches$y`, `x$populations$year` and ",
                   "`x$populations$population` must be numeric.")
  }
  if (anyDuplicated(patches$patch)) {
    argument_error("`x$patches$patch` must number each patch once.")
  }
  row <- match(populations$patch, patches$patch)
  if (anyNA(row)) {
    argument_error("`x$populations$patch` holds patch numbers that `x$patches` lacks: ",
                   describe(populations$patch[which(is.na(row))[1]]), ".")
  }
  list(
    site = structure(row, levels = patches$name, class = "factor"),
    x = as.double(patches$x)[row], y = as.double(patches$y)[row],
    year = as.double(populations$year), abundance = as.double(populations$population),
    resolution = as.double(mp$resolution)
  )
}

# The patch sources of a call: a collection read already, each of the files with their
# start year, or each table (see toolkit_table_sources(); `table` holds its arguments,
# NULL where not given). `label` is what the `file` column of the result shows.
patch_sources <- function(x, start_year, table = list()) {
  if (is.data.frame(x) || (is.list(x) && !is.object(x))) {
    if (!missing(start_year)) {
      argument_error("`start_year` is used only with a file: a table gives its years.")
    }
    return(toolkit_table_sources(x, table$columns, table$label, table$resolution))
  }
  given <- names(Filter(Negate(is.null), table))
  if (length(given) > 0) {
    argument_error(paste0("`", given, "`", collapse = " and "), " ",
                   if (length(given) > 1) "are" else "is", " used only with a data frame.")
  }
  if (inherits(x, "tundrel_mp")) {
    if (!missing(start_year)) {
      argument_error("`start_year` is used only with a file: `x` was read already ",
                     "(its start year was ", x$start_year, ").")
    }
    label <- if (is.character(x$file) && length(x$file) == 1) x$file else NA_character_
    return(list(c(table_source(x), label = label)))
  }
  if (!is.character(x)) {
    argument_error("`x` must be what read_mp() returns, paths of MP files, a data frame or a ",
                   "list of data frames, not ", describe(x), ".")
  }
  files <- check_files(x, "x")
  if (missing(start_year)) {
    argument_error("`start_year` is required with a file: the year of its first ",
                   "population values.")
  }
  start_year <- check_start_year(start_year)
  lapply(files, function(file) {
    list(file = path.expand(file), start_year = start_year, label = file)
  })
}
