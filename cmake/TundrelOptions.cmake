# The one warning set of every target of the project, the fuzz project included, and the
# floating-point rule: reports must be bit-for-bit the same on every machine, so no
# contraction into FMA, no fast-math, no tuning for the build host.
add_library(tundrel_options INTERFACE)
target_compile_options(tundrel_options INTERFACE -Wall -Wextra -Wpedantic -ffp-contract=off)
