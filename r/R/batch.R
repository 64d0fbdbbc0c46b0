# The one runner behind every analysis: the inputs go to futures in chunks, under whatever
# plan the user set, each input signals one progress step, and an input that fails either
# stops the batch or is left out and listed. Results come back in the order of the
# inputs, whatever order they finish in, each input's rows numbered as its run.
#
# `worker` turns one input into a data frame; it runs on the futures' workers, so it must
# reach nothing but its argument, its own environment and the package. `labels` name the
# inputs in messages and in the `failed` table; `empty` is the result when none succeeds.
run_batch <- function(inputs, labels, worker, empty, on_error, chunk_size) {
  progress <- progressr::progressor(steps = length(inputs))
  session <- Sys.getpid()
  plan <- future::plan()
  local <- inherits(plan, "sequential") ||
    (length(inputs) == 1 && inherits(plan, c("multisession", "multicore")))
  outcomes <- if (local) {
    # No workers, or one input for workers on this machine: a future would only add its
    # set-up, some milliseconds a call, as long again as the call itself on a small file.
    # Under a plan of remote workers (Slurm jobs, say) one input still goes to them.
    lapply(inputs, run_one, worker = worker, progress = progress, session = session)
  } else {
    run_chunks(inputs, worker, progress, session, chunk_size)
  }
  failed <- which(vapply(outcomes, function(outcome) is.null(outcome$value), logical(1)))
  if (length(failed) > 0 && on_error == "stop") {
    stop(input_error(outcomes[[failed[1]]], labels[failed[1]], several = length(inputs) > 1))
  }
  kept <- setdiff(seq_along(outcomes), failed)
  parts <- lapply(outcomes[kept], `[[`, "value")
  result <- bind_parts(parts)
  if (is.null(result)) {
    result <- empty
  }
  run <- rep(kept, vapply(parts, function(part) length(part[[1]]), integer(1)))
  result <- new_data_frame(c(list(run = as.integer(run)), result))
  if (length(failed) > 0) {
    failures <- new_data_frame(list(
      run = failed,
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

# The chunks are contiguous, of nearly equal size: one per worker, or `chunk_size` inputs
# each on average. The session polls the chunks' futures in turn until each is done, which
# relays every progress step as it happens (progressr's conditions come back with the
# poll); with progress off (progressr's default outside an interactive session) it waits
# on each chunk's result in turn instead, asleep, and costs the workers nothing.
# A chunk whose worker dies fails each of its inputs with a tundrel_worker_error; the
# other chunks' results are kept.
run_chunks <- function(inputs, worker, progress, session, chunk_size) {
  restart_if_interrupted()
  count <- if (is.null(chunk_size)) {
    min(length(inputs), future::nbrOfWorkers())
  } else {
    ceiling(length(inputs) / chunk_size)
  }
  chunks <- split(seq_along(inputs), ceiling(seq_along(inputs) * count / length(inputs)))
  futures <- vector("list", length(chunks))
  # Until every chunk is collected, the next call assumes that this one was interrupted.
  batch_state$futures <- futures
  for (k in seq_along(chunks)) {
    job <- list(run = run_chunk, inputs = inputs[chunks[[k]]], worker = worker,
                progress = progress, session = session)
    launch <- function() {
      future::future(quote(job$run(job)), substitute = FALSE, globals = list(job = job),
                     packages = "tundrel", seed = FALSE, label = paste0("tundrel-", k))
    }
    # A worker that died in an earlier call fails the launch of a future on it.
    futures[[k]] <- tryCatch(launch(), FutureError = function(e) {
      restart_workers()
      tryCatch(launch(), error = launch_error)
    }, error = launch_error)
    batch_state$futures[[k]] <- futures[[k]]
  }
  outcomes <- vector("list", length(inputs))
  pending <- seq_along(chunks)
  died <- FALSE
  polling <- isTRUE(getOption("progressr.enable", interactive()))
  while (length(pending) > 0) {
    done <- if (polling) {
      Filter(function(k) chunk_resolved(futures[[k]]), pending)
    } else {
      pending[1]
    }
    for (k in done) {
      outcomes[chunks[[k]]] <- chunk_value(futures[[k]], length(chunks[[k]]))
      died <- died || !is.null(outcomes[[chunks[[k]][1]]]$died)
    }
    pending <- setdiff(pending, done)
    if (length(pending) > 0 && length(done) == 0) {
      Sys.sleep(0.002)
    }
  }
  batch_state$futures <- NULL
  if (died) {
    # The plan still counts the dead worker: a new one takes its place for the next call.
    restart_workers()
  }
  outcomes
}

launch_error <- function(e) {
  stop(tundrel_condition(paste0(
    "A future for a chunk of inputs could not be started under the plan set with ",
    "future::plan(): ", conditionMessage(e), " Check the plan (or set ",
    "future::plan(future::sequential)) and run the call again."
  ), "tundrel_worker_error"))
}

# A dead worker makes resolved() and value() raise a FutureError: the chunk is done, and
# its value says why it failed.
chunk_resolved <- function(future) {
  tryCatch(future::resolved(future), error = function(e) TRUE)
}

chunk_value <- function(future, size) {
  tryCatch(future::value(future), error = function(e) {
    reason <- paste0(
      "the worker running this input's chunk failed before it returned (a worker process ",
      "killed or out of memory, or one that cannot load tundrel). Run the failed inputs ",
      "again, with more memory or a smaller chunk_size if a worker ran out. The future ",
      "framework said: ", conditionMessage(e)
    )
    rep(list(list(message = reason, died = TRUE,
                  class = c("tundrel_worker_error", "tundrel_error", "error", "condition"))),
        size)
  })
}

# The futures of a batch that has not collected them all: set while one runs, so that an
# interrupted batch leaves them here for the next call to find.
batch_state <- new.env(parent = emptyenv())

# Chunks of an interrupted batch go on running on their workers (a running future cannot
# be stopped), and a new future would wait for its worker to finish them. If any of them
# is still running, the plan's workers are started anew, the same plan, so that this call
# starts at once; the old workers finish their chunk in the background and then exit.
restart_if_interrupted <- function() {
  abandoned <- Filter(Negate(is.null), batch_state$futures)
  batch_state$futures <- NULL
  running <- vapply(abandoned, function(future) !chunk_resolved(future), logical(1))
  if (any(running)) {
    restart_workers()
  }
  invisible()
}

# The same plan again, with new workers: setting a plan shuts down the workers of the one
# before, which leave once they finish what they are computing.
restart_workers <- function() {
  strategy <- future::plan("list")
  future::plan(future::sequential)
  future::plan(strategy)
  invisible()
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

# The error of an input that failed, of its own class (tundrel_error or a subclass for the
# package's errors, which an error of R or of another package raised in a worker joins);
# in a batch of several its message starts with the input's label.
input_error <- function(outcome, label, several) {
  message <- if (several) paste0(label, ": ", outcome$message) else outcome$message
  class <- outcome$class
  if (!"tundrel_error" %in% class) {
    class <- unique(c(setdiff(class, c("error", "condition")), "tundrel_error", "error",
                      "condition"))
  }
  structure(class = class, list(message = message, call = NULL, file = label))
}

# Binds parts with the same columns, in order, far faster than rbind() for a thousand
# small parts; unlist() keeps factors with their levels, and c() keeps the class of times
# (Date, POSIXct) and the levels of every part's labels.
bind_parts <- function(parts) {
  if (length(parts) <= 1) {
    return(if (length(parts) == 1) parts[[1]])
  }
  columns <- names(parts[[1]])
  bound <- lapply(columns, function(column) {
    values <- lapply(parts, .subset2, column)
    if (inherits(values[[1]], c("Date", "POSIXct")) || column == "time") {
      return(do.call(c, unname(values)))
    }
    unlist(values, recursive = FALSE, use.names = FALSE)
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
