# The one runner behind every function that takes many inputs: the inputs go to futures
# in chunks, under whatever plan the user set, each input signals one progress step, and
# an input that fails either stops the batch or is left out and listed. Results come back
# in the order of the inputs, whatever order they finish in.
#
# `worker` turns one input into a data frame; it runs on the futures' workers, so it must
# reach nothing but its argument, its own environment and the package. `labels` name the
# inputs in messages and in the `failed` table; `empty` is the result when none succeeds.
run_batch <- function(inputs, labels, worker, empty, on_error, chunk_size) {
  progress <- progressr::progressor(steps = length(inputs))
  session <- Sys.getpid()
  outcomes <- if (inherits(future::plan(), "sequential")) {
    # future.apply would run these in this process too, after some milliseconds of set-up
    # per call: as long again as the call itself on a small file.
    lapply(inputs, run_one, worker = worker, progress = progress, session = session)
  } else if (isTRUE(getOption("progressr.enable", TRUE))) {
    # future.apply gathers the results by polling every worker in turn, which relays each
    # progress step as it happens. run_one() is the package's, and the worker and the
    # progressor travel as arguments, so future.apply need not search them for globals:
    # that search took a third of the futures' set-up.
    future.apply::future_lapply(inputs, run_one, worker = worker, progress = progress,
                                session = session, future.chunk.size = chunk_size, future.globals = list(),
                                future.packages = "tundrel")
  } else {
    run_chunks(inputs, worker, progress, session, chunk_size)
  }
  failed <- which(vapply(outcomes, function(outcome) is.null(outcome$value), logical(1)))
  if (length(failed) > 0 && on_error == "stop") {
    stop(input_error(outcomes[[failed[1]]], labels[failed[1]], several = length(inputs) > 1))
  }
  result <- bind_parts(lapply(outcomes[setdiff(seq_along(outcomes), failed)], `[[`, "value"))
  if (is.null(result)) {
    result <- empty
  }
  if (length(failed) > 0) {
    failures <- new_data_frame(list(
      file = labels[failed],
      message = vapply(outcomes[failed], `[[`, character(1), "message")
    ))
    for (i in seq_along(failed)) {
      warning(warningCondition(
        paste0("left out ", failures$file[i], ": ", failures$message[i]),
        class = "tundrel_warning"
      ))
    }
    attr(result, "failed") <- failures
  }
  result
}

# With progress off there is nothing to relay while the chunks run, so the session waits
# on each chunk's result in turn, asleep. Polling a multisession worker is about 0.7 ms of
# R code, some hundred times a second: where the workers fill the cores, that time is taken
# from them, and 8 files of 2000 x 500 on 2 workers took 12 to 22 ms longer that way.
# The chunks are those future.apply makes: contiguous, of nearly equal size, one per
# worker or `chunk_size` inputs each on average.
run_chunks <- function(inputs, worker, progress, session, chunk_size) {
  count <- if (is.null(chunk_size)) {
    min(length(inputs), future::nbrOfWorkers())
  } else {
    ceiling(length(inputs) / chunk_size)
  }
  chunks <- split(inputs, ceiling(seq_along(inputs) * count / length(inputs)))
  futures <- lapply(seq_along(chunks), function(k) {
    job <- list(run = run_chunk, inputs = chunks[[k]], worker = worker, progress = progress,
                session = session)
    future::future(quote(job$run(job)), substitute = FALSE, globals = list(job = job),
                   packages = "tundrel", seed = FALSE, label = paste0("tundrel-", k))
  })
  unlist(lapply(futures, future::value), recursive = FALSE, use.names = FALSE)
}

# One future's chunk: one global, so the future sends one object to its worker.
run_chunk <- function(job) {
  lapply(job$inputs, run_one, worker = job$worker, progress = job$progress,
         session = job$session)
}

# One input of a batch, on whichever process runs it: the worker's data frame, or the
# error's message and class. Only those travel back: a condition's call can hold the input.
# `session` is the process id of the session that started the batch.
run_one <- function(input, worker, progress, session) {
  if (!identical(Sys.getpid(), session)) {
    settle_worker()
  }
  outcome <- tryCatch(
    list(value = worker(input)),
    error = function(e) list(message = conditionMessage(e), class = class(e))
  )
  progress()
  outcome
}

# A new process hands the memory of each file back to the system and faults it in again
# for the next, where a long-running R session, which has freed large vectors before,
# keeps it. One block of 16 MiB taken and freed brings a worker process to that state
# (see settle_heap() in the glue). Only processes that run the package's batches do this,
# once each: the user's own session is left as it is.
worker_state <- new.env(parent = emptyenv())
worker_state$settled <- FALSE

settle_worker <- function() {
  if (!worker_state$settled) {
    settle_heap()
    worker_state$settled <- TRUE
  }
  invisible()
}

# The error of an input that failed, of its own class (tundrel_error for the library's
# errors); in a batch of several its message starts with the input's label.
input_error <- function(outcome, label, several) {
  message <- if (several) paste0(label, ": ", outcome$message) else outcome$message
  structure(class = outcome$class, list(message = message, call = NULL, file = label))
}

# Binds parts with the same columns, in order, far faster than rbind() for a thousand
# small parts; unlist() keeps factors with their levels.
bind_parts <- function(parts) {
  if (length(parts) == 0) {
    return(NULL)
  }
  columns <- names(parts[[1]])
  bound <- lapply(columns, function(column) {
    unlist(lapply(parts, .subset2, column), recursive = FALSE, use.names = FALSE)
  })
  names(bound) <- columns
  new_data_frame(bound)
}

check_on_error <- function(on_error) {
  if (identical(on_error, c("stop", "warn"))) {
    return("stop")
  }
  if (!is.character(on_error) || length(on_error) != 1 || !on_error %in% c("stop", "warn")) {
    argument_error("`on_error` must be \"stop\" or \"warn\", not ", describe(on_error), ".")
  }
  on_error
}

check_chunk_size <- function(chunk_size) {
  if (is.null(chunk_size)) {
    return(NULL)
  }
  check_whole(chunk_size, "chunk_size", 1)
}
