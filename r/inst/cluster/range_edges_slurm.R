# range_edges() over many MP files, each chunk of files one Slurm job, through
# future.batchtools. Run it from a folder that the cluster's nodes share (the jobs'
# registries go to ./.future), on a machine that can submit jobs:
#
#   Rscript range_edges_slurm.R LIST START_YEAR RESULT.rds [CHUNK_SIZE]
#
# LIST holds one MP file per line. The table is saved to RESULT.rds (readRDS() gives it
# back). Edit the resources (minutes and MB per job) to suit the files.
library(future)
library(tundrel)

args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) %in% 3:4)
files <- readLines(args[1])
chunk_size <- if (length(args) == 4) as.integer(args[4]) else NULL

template <- system.file("cluster", "batchtools.slurm.tmpl", package = "tundrel")
plan(future.batchtools::batchtools_slurm,
  template = template, resources = list(walltime = 30, memory = 2048)
)

edges <- range_edges(files, start_year = as.integer(args[2]), chunk_size = chunk_size)
saveRDS(edges, args[3])
