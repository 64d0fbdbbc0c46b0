#!/bin/bash
# range_edges() over many MP files as one Slurm array job, with no long-running R session:
# each task runs one chunk of the file list and writes one CSV; collate_edges.R then
# binds the CSVs into the table that one range_edges(files) call returns.
#
#   sbatch --array=1-K range_edges_array.sh LIST OUTDIR START_YEAR [NAME=VALUE ...]
#   sbatch --dependency=afterok:JOBID --wrap 'Rscript collate_edges.R OUTDIR edges.rds'
#
# LIST holds one MP file per line; task k of K takes the k-th of K nearly equal runs of
# consecutive lines. NAME=VALUE pairs are further arguments of range_edges(), such as
# burn_in=5 smoothing=sma window=3 on_error=warn. R must find tundrel: export R_LIBS or
# R_LIBS_USER before sbatch (the job inherits the environment) or set it below.
#SBATCH --job-name=tundrel-edges
#SBATCH --output=tundrel-edges-%A_%a.log
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --time=01:00:00
#SBATCH --mem=2G
set -euo pipefail
# sbatch runs a copy of this script, so its companion comes from the installed package.
Rscript -e 'source(system.file("cluster", "range_edges_task.R", package = "tundrel"))' "$@"
