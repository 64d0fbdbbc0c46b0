# Socket connections made from now on send at once instead of waiting for the peer's
# acknowledgement (TCP_NODELAY). A future's request to a multisession or cluster worker
# is written in several pieces, and without this each round trip waited about 40 ms for
# a delayed acknowledgement: a sixth of a batch of medium files on two workers. Only an
# option the user has not set is set, and only connections opened afterwards are
# affected, so load the package before calling future::plan().
# It also settles the heap, so that a new process reuses one file's memory for the next
# (see settle_heap() in the glue).
.onLoad <- function(libname, pkgname) {
  if (is.null(getOption("socketOptions"))) {
    options(socketOptions = "no-delay")
  }
  settle_heap()
  invisible()
}
