# Writes man/figures/logo.png, the site's logo: two range edges moving north.
# Run from the package folder: Rscript data-raw/logo.R
png(file.path("man", "figures", "logo.png"), width = 240, height = 240, bg = "transparent")
par(mar = c(0, 0, 0, 0))
plot(NA, xlim = c(0, 1), ylim = c(0, 1), axes = FALSE, xlab = "", ylab = "", asp = 1)
symbols(0.5, 0.5, circles = 0.48, inches = FALSE, add = TRUE, bg = "#f4f1ea", fg = "#44403c",
        lwd = 4)
years <- seq(0.18, 0.82, length.out = 30)
set.seed(7)
north <- 0.50 + 0.35 * (years - 0.18) + cumsum(rnorm(30, 0, 0.006))
south <- 0.24 + 0.33 * (years - 0.18) + cumsum(rnorm(30, 0, 0.006))
lines(years, north, col = "#2166ac", lwd = 9)
lines(years, south, col = "#b2182b", lwd = 9)
text(0.5, 0.2, "tundrel", cex = 2.1, font = 2, col = "#44403c")
invisible(dev.off())

# The site's icon, made here: pkgdown would otherwise have an online service make it.
png(file.path("pkgdown", "favicon", "favicon-32x32.png"), width = 32, height = 32,
    bg = "transparent")
par(mar = c(0, 0, 0, 0))
plot(NA, xlim = c(0, 1), ylim = c(0, 1), axes = FALSE, xlab = "", ylab = "", asp = 1)
lines(c(0.1, 0.9), c(0.55, 0.9), col = "#2166ac", lwd = 4)
lines(c(0.1, 0.9), c(0.1, 0.45), col = "#b2182b", lwd = 4)
invisible(dev.off())
