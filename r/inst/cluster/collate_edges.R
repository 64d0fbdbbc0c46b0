# Binds the CSVs of range_edges_array.sh's tasks, in task order, into the table that one
# range_edges(files) call returns, and saves it with saveRDS():
#
#   Rscript collate_edges.R OUTDIR edges.rds
#
# Files left out by on_error=warn are listed in the table's attribute "failed", as
# range_edges() lists them.
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 2) {
  stop("arguments: OUTDIR RESULT.rds")
}
in_task_order <- function(pattern) {
  paths <- list.files(args[1], pattern = pattern, full.names = TRUE)
  paths[order(as.integer(gsub("\\D", "", basename(paths))))]
}
read_parts <- function(paths, columns) {
  parts <- lapply(paths, utils::read.csv, colClasses = columns)
  do.call(rbind, parts)
}
chunks <- in_task_order("^edges-[0-9]+\\.csv$")
if (length(chunks) == 0) {
  stop("no edges-K.csv in ", args[1])
}
edges <- read_parts(chunks, c(
  run = "integer", file = "character", year = "integer", edge = "character", x = "numeric",
  y = "numeric", shift_x = "numeric", shift_y = "numeric", shift_x_km = "numeric",
  shift_y_km = "numeric", shift_east_km = "numeric", shift_north_km = "numeric"
))
# Every task saved the settings of its call, the same for all.
settings <- readRDS(in_task_order("^settings-[0-9]+\\.rds$")[1])
edges$edge <- factor(edges$edge,
                     levels = if (identical(settings$axis, "X")) c("west", "east") else c("north", "south"))
class(edges) <- c("tundrel_edges", "data.frame")
attr(edges, "settings") <- settings
failures <- in_task_order("^failed-[0-9]+\\.csv$")
if (length(failures) > 0) {
  attr(edges, "failed") <- read_parts(failures, c(run = "integer", file = "character",
                                                  message = "character"))
}
saveRDS(edges, args[2])
