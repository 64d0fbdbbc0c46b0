# What a plot drew, from the device's display list.
display_list <- function(draw) {
  path <- tempfile(fileext = ".png")
  grDevices::png(path)
  on.exit(unlink(path))
  grDevices::dev.control("enable")
  draw
  recorded <- grDevices::recordPlot()
  grDevices::dev.off()
  recorded[[1]]
}

# The lines a plot drew (or, with type = "p", the points).
drawn_lines <- function(draw, type = "l") {
  calls <- Filter(function(entry) {
    identical(entry[[2]][[1]]$name, "C_plotXY") && identical(entry[[2]][[3]], type)
  }, display_list(draw))
  # C_plotXY's arguments: the points, type, pch, lty, col, bg, cex, lwd.
  lapply(calls, function(entry) {
    # The colour without its transparency, as #RRGGBB.
    colour <- grDevices::rgb(t(grDevices::col2rgb(entry[[2]][[6]])), maxColorValue = 255)
    list(points = length(entry[[2]][[2]]$x), x = entry[[2]][[2]]$x, y = entry[[2]][[2]]$y,
         col = colour, lwd = entry[[2]][[9]])
  })
}

# The text a plot wrote into its frame.
drawn_text <- function(draw) {
  calls <- Filter(function(entry) identical(entry[[2]][[1]]$name, "C_text"), display_list(draw))
  unlist(lapply(calls, function(entry) entry[[2]][[3]]))
}
