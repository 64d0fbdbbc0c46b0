#pragma once

// What the fuzz targets share to turn bytes into numbers: a reader that gives 0 once the
// bytes run out, and numbers drawn so that every kind of double turns up often: small whole
// numbers (many repeats, many points on one line), the same scaled by any power of two (from
// the least subnormal to the largest doubles), raw bit patterns (every NaN payload) and the
// values at the edges of the format.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tundrel::fuzz {

[[noreturn]] inline void Fault(const std::string& what) {
  std::fprintf(stderr, "fault: %s\n", what.c_str());
  std::abort();
}

inline void Require(bool condition, const char* what) {
  if (!condition)
    Fault(what);
}

inline bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class FuzzBytes {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size) : at(data), end(data + size) {}

  bool Empty() const { return at == end; }

  std::uint8_t Byte() { return at == end ? 0 : *at++; }

  // Little-endian, from as many bytes as there are left.
  std::uint64_t Bits(int bytes) {
    std::uint64_t bits = 0;
    for (int i = 0; i < bytes; ++i)
      bits |= static_cast<std::uint64_t>(Byte()) << (8 * i);
    return bits;
  }

  // A whole number from -128 to 127.
  int Small() { return static_cast<std::int8_t>(Byte()); }

  double Number() {
    std::uint8_t kind = Byte();
    switch (kind % 5) {
      case 0:
        return Small();
      case 1: {
        int small = Small();
        // Exponents from -1100 to 1100: beyond both ends of the doubles, which rounds to 0
        // or to infinity.
        int exponent = static_cast<int>(Bits(2) % 2201) - 1100;
        return std::ldexp(small, exponent);
      }
      case 2: {
        std::uint64_t bits = Bits(8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
      }
      case 3:
        return Edge(Byte());
      default:
        // An earlier number again: repeated places and years.
        return drawn.empty() ? 0 : drawn[Byte() % drawn.size()];
    }
  }

  // Number() that the target keeps for repeats.
  double Kept() {
    double value = Number();
    if (drawn.size() < 64)
      drawn.push_back(value);
    return value;
  }

 private:
  static double Edge(std::uint8_t which) {
    using limits = std::numeric_limits<double>;
    const double edges[] = {limits::infinity(),
                            -limits::infinity(),
                            limits::quiet_NaN(),
                            -limits::quiet_NaN(),
                            -0.0,
                            limits::max(),
                            -limits::max(),
                            limits::denorm_min(),
                            -limits::denorm_min(),
                            limits::min(),
                            0x1p480,
                            0x1p-480,
                            0x1.0000000000001p480,
                            0x1.fffffffffffffp-481,
                            2147483647.0,
                            -2147483648.0,
                            2147483648.0,
                            0.5,
                            1 + 0x1p-52,
                            1e300,
                            1e-300};
    return edges[which % (sizeof edges / sizeof edges[0])];
  }

  const std::uint8_t* at;
  const std::uint8_t* end;
  std::vector<double> drawn;
};

}  // namespace tundrel::fuzz
