#' tundrel: range-edge shifts in metapopulation model output
#'
#' Reads MP files (the text output of spatially explicit metapopulation
#' models) and measures how the northern and southern edges of the simulated
#' range move over the years, with the C++ library of the `Tundrel`
#' command-line program.
#'
#' * [read_mp()] reads an MP file into data frames of patches and populations.
#' * [range_edges()] gives the rows of the program's report: the centre of each
#'   range edge and its shift since the reference year, per year; also for any
#'   abundance table in long form and for rasters with one layer per year.
#' * [population_centroids()] and [mcp_areas()] give the whole population's
#'   centre and the area of its minimum convex polygon per year.
#' * [summarise_edges()] and [edge_shift_rate()] summarise edges across
#'   replicate runs.
#' * [tundrel_run()] runs the program itself, in the R session.
#'
#' Every analysis takes the same inputs (MP files, what [read_mp()] returns,
#' data frames, lists of them, rasters) with the same arguments, and returns a
#' data frame with a class of its own that prints with a header and has a
#' `plot()` method.
#'
#' Every error of the package is of class `tundrel_error`. Errors of the
#' library (a file that cannot be read, nothing to report) carry the program's
#' own message; wrong or missing arguments are refused in R, before any C++
#' runs, with errors of class `tundrel_argument_error`; a file without patch
#' lines gives one of class `tundrel_not_mp_error`, and a batch worker that
#' dies one of class `tundrel_worker_error`.
#'
#' @section The same numbers as the program:
#' The package compiles the program's C++ library with R's compiler flags.
#' Where those flags let the compiler fuse a multiplication and an addition
#' into one instruction (some compilers do so by default on arm64 or POWER),
#' results can differ from the program's in the last bits; on x86-64 with R's
#' default flags no such instruction is generated, and the numbers are the
#' program's bit for bit. The program itself is built with contraction turned
#' off everywhere and stays the exact reference: [tundrel_run()] runs its code.
#'
#' @section Loading changes nothing:
#' Loading or attaching the package sets no option and leaves the session's
#' memory as it is. Two tunings of many-file batches stay out of the session:
#' * every worker process of a batch (of a multisession or cluster plan, a
#'   Slurm job) takes and frees one block of 16 MiB before its first file, so
#'   that it keeps one file's memory for the next instead of handing it back;
#' * the session's connections to multisession or cluster workers send each
#'   request at once only if `options(socketOptions = "no-delay")` is set when
#'   `future::plan()` opens them; otherwise each request to a worker waits
#'   about 40 ms for its delayed acknowledgement. Set it yourself, for the
#'   `plan()` call alone if you like:
#'   `old <- options(socketOptions = "no-delay")`, then `future::plan(...)`,
#'   then `options(old)`. The vignette "Many model runs, from a laptop to a
#'   Slurm cluster" says more.
#'
#' @keywords internal
#' @useDynLib tundrel, .registration = TRUE
#' @importFrom Rcpp sourceCpp
"_PACKAGE"
