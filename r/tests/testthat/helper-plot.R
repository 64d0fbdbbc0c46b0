# Which lines a plot drew, from the device's display list.
drawn_lines <- function(draw) {
  path <- tempfile(fileext = ".png")
  grDevices::png(path)
  on.exit(unlink(path))
  grDevices::dev.control("enable")
  draw
  recorded <- grDevices::recordPlot()
  grDevices::dev.off()
  calls <- Filter(function(entry) {
    identical(entry[[2]][[1]]$name, "C_plotXY") && identical(entry[[2]][[3]], "l")
  }, recorded[[1]])
  # C_plotXY's arguments: the points, type, pch, lty, col, bg, cex, lwd.
  lapply(calls, function(entry) {
    # The colour without its transparency, as #RRGGBB.
    colour <- grDevices::rgb(t(grDevices::col2rgb(entry[[2]][[6]])), maxColorValue = 255)
    list(points = length(entry[[2]][[2]]$x), col = colour, lwd = entry[[2]][[9]])
  })
}
