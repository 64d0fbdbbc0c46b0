# Settings of range_edges() that together reach every rule of the analysis: burn-in, each
# smoothing type, cleaning, the X axis, a threshold of 1.
settings_cases <- list(
  plain = list(),
  burn_in = list(burn_in = 3),
  sma = list(smoothing = "sma", window = 4),
  exp = list(burn_in = 2, smoothing = "exp", window = 3),
  smm = list(smoothing = "smm", window = 3),
  cleaning = list(min_occupied_years = 5, burn_in = 1, smoothing = "smm", window = 5),
  x_axis = list(axis = "X", threshold = 0.25, burn_in = 4, smoothing = "sma", window = 1),
  whole_population = list(threshold = 1, min_occupied_years = 2)
)
