# One task of range_edges_array.sh: its chunk of the file list through range_edges(), one
# CSV out. Arguments: LIST OUTDIR START_YEAR [NAME=VALUE ...]; the task's place comes from
# SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT. Numbers are written with 17 significant
# digits, so the collated table equals the one of a single range_edges() call exactly.
args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 3) {
  stop("arguments: LIST OUTDIR START_YEAR [NAME=VALUE ...]")
}
task <- as.integer(Sys.getenv("SLURM_ARRAY_TASK_ID"))
tasks <- as.integer(Sys.getenv("SLURM_ARRAY_TASK_COUNT"))
if (is.na(task) || is.na(tasks)) {
  stop("run this as a task of a Slurm array job (sbatch --array=1-K)")
}
files <- readLines(args[1])
out <- args[2]
dir.create(out, showWarnings = FALSE, recursive = TRUE)

# Contiguous chunks, sizes differing by at most one; task ids start at 1.
bounds <- floor(seq(0, length(files), length.out = tasks + 1))
chunk <- files[seq_len(bounds[task + 1] - bounds[task]) + bounds[task]]

# This process is one of the package's batch workers: let it keep each file's memory for
# the next, as the batch runner does in the workers of a future plan.
tundrel:::settle_worker()

settings <- list()
for (pair in args[-(1:3)]) {
  name <- sub("=.*", "", pair)
  text <- sub("^[^=]*=", "", pair)
  number <- suppressWarnings(as.numeric(text))
  settings[[name]] <- if (is.na(number)) text else number
}
edges <- do.call(tundrel::range_edges, c(list(chunk, start_year = as.integer(args[3])), settings))
# Runs are numbered in the whole list, as one range_edges() call on it numbers them.
edges$run <- edges$run + as.integer(bounds[task])
saveRDS(attr(edges, "settings"), file.path(out, sprintf("settings-%d.rds", task)))

numbers <- vapply(edges, is.double, logical(1))
edges[numbers] <- lapply(edges[numbers], sprintf, fmt = "%.17g")
utils::write.csv(edges, file.path(out, sprintf("edges-%d.csv", task)),
  quote = which(!numbers), row.names = FALSE
)
failed <- attr(edges, "failed")
if (!is.null(failed)) {
  failed$run <- failed$run + as.integer(bounds[task])
  utils::write.csv(failed, file.path(out, sprintf("failed-%d.csv", task)), row.names = FALSE)
}
