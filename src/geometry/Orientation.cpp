#include "geometry/Orientation.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace tundrel {

namespace TPointTools {

namespace {

// sum + error == a + b exactly (round to nearest, no extended precision).
void TwoSum(double a, double b, double& sum, double& error) {
  sum = a + b;
  double bPart = sum - a;
  double aPart = sum - bPart;
  error = (a - aPart) + (b - bPart);
}

// A sum of doubles held exactly as non-overlapping components of increasing magnitude,
// so the largest component carries the sign of the whole sum. Exact as long as every
// product and its rounding error are doubles: no overflow, no underflow.
class DoubleSum {
 public:
  void Add(double term) {
    double carry = term;
    for (std::size_t i = 0; i < count; ++i) {
      double sum;
      TwoSum(carry, components[i], sum, components[i]);
      carry = sum;
    }
    components[count++] = carry;
  }
  // The exact product a * b, as two terms.
  void AddProduct(double a, double b) {
    double product = a * b;
    Add(std::fma(a, b, -product));
    Add(product);
  }
  void SubtractProduct(double a, double b) { AddProduct(-a, b); }
  int Sign() const {
    for (std::size_t i = count; i-- > 0;) {
      if (components[i] > 0)
        return 1;
      if (components[i] < 0)
        return -1;
      if (components[i] != 0)
        return 0;  // NaN: never for the finite coordinates that come here.
    }
    return 0;
  }

 private:
  std::array<double, 12> components{};
  std::size_t count = 0;
};

// A sum of products of doubles held exactly as two big binary integers, the positive and
// the negative terms, in 32-bit limbs from 2^kLowestExponent up: every product of two
// finite doubles fits, whatever their exponents. Slower than DoubleSum; for what it
// cannot hold.
class WideSum {
 public:
  void AddProduct(double a, double b) { Add(a, b, false); }
  void SubtractProduct(double a, double b) { Add(a, b, true); }
  int Sign() {
    Normalize(positive);
    Normalize(negative);
    for (std::size_t i = kLimbs; i-- > 0;) {
      if (positive[i] != negative[i])
        return positive[i] > negative[i] ? 1 : -1;
    }
    return 0;
  }

 private:
  // A finite double is m * 2^e with m an integer below 2^53 and e at least -1073 - 53
  // (frexp's exponent of the least subnormal, less the 53 bits of m); a product of two is
  // below 2^2048, and six of them below 2^2051.
  static constexpr int kLowestExponent = 2 * (-1073 - 53);
  static constexpr std::size_t kLimbs = (2051 - kLowestExponent) / 32 + 2;
  using Limbs = std::array<std::uint64_t, kLimbs>;

  void Add(double a, double b, bool subtract) {
    if (a == 0 || b == 0)
      return;
    Limbs& target = ((a < 0) != (b < 0)) != subtract ? negative : positive;
    int exponentA, exponentB;
    double fractionA = std::frexp(a, &exponentA), fractionB = std::frexp(b, &exponentB);
    auto mantissaA = static_cast<std::uint64_t>(std::ldexp(std::fabs(fractionA), 53));
    auto mantissaB = static_cast<std::uint64_t>(std::ldexp(std::fabs(fractionB), 53));
    int bit = exponentA - 53 + exponentB - 53 - kLowestExponent;
    // The 106-bit product from four 64-bit partial products of the 32-bit halves.
    std::uint64_t lowA = mantissaA & 0xffffffff, highA = mantissaA >> 32;
    std::uint64_t lowB = mantissaB & 0xffffffff, highB = mantissaB >> 32;
    AddShifted(target, lowA * lowB, bit);
    AddShifted(target, lowA * highB, bit + 32);
    AddShifted(target, highA * lowB, bit + 32);
    AddShifted(target, highA * highB, bit + 64);
  }

  // Adds value * 2^bit without carrying: a limb takes at most a few dozen 32-bit parts,
  // far from its 64 bits; Normalize carries once at the end.
  static void AddShifted(Limbs& sum, std::uint64_t value, int bit) {
    std::size_t limb = static_cast<std::size_t>(bit) / 32;
    int shift = bit % 32;
    for (; value != 0; value >>= 32, ++limb) {
      std::uint64_t part = (value & 0xffffffff) << shift;
      sum[limb] += part & 0xffffffff;
      sum[limb + 1] += part >> 32;
    }
  }

  static void Normalize(Limbs& sum) {
    std::uint64_t carry = 0;
    for (std::uint64_t& limb : sum) {
      limb += carry;
      carry = limb >> 32;
      limb &= 0xffffffff;
    }
  }

  Limbs positive{};
  Limbs negative{};
};

// DoubleSum is exact when every coordinate is 0 or between 2^-480 and 2^480 in magnitude:
// products then stay below 2^960 and their rounding errors are multiples of 2^-1064.
bool FitsDoubleSum(double coordinate) {
  double magnitude = std::fabs(coordinate);
  return magnitude == 0 || (magnitude >= 0x1p-480 && magnitude <= 0x1p480);
}

// Without exact arithmetic a non-finite coordinate leaves only the determinant's six
// products in floating point, and every product holding that coordinate is infinite or NaN.
// Their sum depends on its order once finite products overflow, so the turn is read from
// the set of products instead: the sign of the infinite ones when all agree, else 0.
// Swapping two points negates every product, and so the turn.
int NonFiniteTurn(TPoint* a, TPoint* b, TPoint* c) {
  const double products[] = {a->X() * b->Y(),    -(a->Y() * b->X()), b->X() * c->Y(),
                             -(b->Y() * c->X()), c->X() * a->Y(),    -(c->Y() * a->X())};
  bool positive = false, negative = false;
  for (double product : products) {
    if (std::isnan(product))
      return 0;
    positive = positive || product == HUGE_VAL;
    negative = negative || product == -HUGE_VAL;
  }
  return positive == negative ? 0 : positive ? 1 : -1;
}

// The determinant expanded into products of the raw coordinates, so that no difference
// is rounded first.
template <typename Sum>
int DeterminantSign(TPoint* a, TPoint* b, TPoint* c, Sum& det) {
  det.AddProduct(a->X(), b->Y());
  det.SubtractProduct(a->Y(), b->X());
  det.AddProduct(b->X(), c->Y());
  det.SubtractProduct(b->Y(), c->X());
  det.AddProduct(c->X(), a->Y());
  det.SubtractProduct(c->Y(), a->X());
  return det.Sign();
}

}  // namespace

int Orientation(TPoint* a, TPoint* b, TPoint* c) {
  // Most turns are clear from floating point alone; the exact sums settle the rest.
  bool filtered = true;
  for (TPoint* point : {a, b, c})
    filtered = filtered && FitsTurnFilter(point->X()) && FitsTurnFilter(point->Y());
  if (filtered) {
    int sign = FilteredTurn(a, b, c);
    if (sign != kTurnUnsure)
      return sign;
  }
  bool finite = true;
  bool fits = true;
  for (TPoint* point : {a, b, c}) {
    finite = finite && std::isfinite(point->X()) && std::isfinite(point->Y());
    fits = fits && FitsDoubleSum(point->X()) && FitsDoubleSum(point->Y());
  }
  // The exact sums take finite doubles only.
  if (!finite)
    return NonFiniteTurn(a, b, c);
  if (fits) {
    DoubleSum det;
    return DeterminantSign(a, b, c, det);
  }
  WideSum det;
  return DeterminantSign(a, b, c, det);
}

}  // namespace TPointTools

}  // namespace tundrel
