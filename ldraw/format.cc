#include "ldraw/format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kSignificantDigits = 17;
constexpr int kDecimals = 6;

// An unsigned integer in base 10^9, least significant limb first, large
// enough for the exact digits of any double: m * 5^1074 (m < 2^53) has 767
// decimal digits, m * 2^971 has 309.
class BigDecimal {
 public:
  explicit BigDecimal(std::uint64_t value) {
    do {
      limbs_[size_++] = static_cast<std::uint32_t>(value % kBase);
      value /= kBase;
    } while (value != 0);
  }

  // this *= factor^count, with factor^step < 2^32 applied per pass.
  void MultiplyByPower(std::uint32_t factor, int count) {
    std::uint32_t chunk = 1;
    int chunk_count = 0;
    for (int i = 0; i < count; ++i) {
      chunk *= factor;
      if (++chunk_count == StepFor(factor) || i + 1 == count) {
        Multiply(chunk);
        chunk = 1;
        chunk_count = 0;
      }
    }
  }

  // Writes the decimal digits, most significant first, without leading
  // zeros; returns their count.
  int Digits(char* out) const {
    int n = 0;
    std::uint32_t top = limbs_[size_ - 1];
    char tmp[9];
    int t = 0;
    do {
      tmp[t++] = static_cast<char>('0' + top % 10);
      top /= 10;
    } while (top != 0);
    while (t > 0) out[n++] = tmp[--t];
    for (int i = size_ - 2; i >= 0; --i) {
      std::uint32_t limb = limbs_[i];
      for (int k = 8; k >= 0; --k) {
        out[n + k] = static_cast<char>('0' + limb % 10);
        limb /= 10;
      }
      n += 9;
    }
    return n;
  }

  static constexpr int kMaxDigits = 96 * 9;

 private:
  static constexpr std::uint32_t kBase = 1000000000;

  // Powers per pass: 2^29 and 5^13 are the largest below 2^31, so that
  // limb * chunk + carry stays below 2^64.
  static int StepFor(std::uint32_t factor) { return factor == 2 ? 29 : 13; }

  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t v = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(v % kBase);
      carry = v / kBase;
    }
    while (carry != 0) {
      limbs_[size_++] = static_cast<std::uint32_t>(carry % kBase);
      carry /= kBase;
    }
  }

  std::uint32_t limbs_[96] = {};
  int size_ = 0;
};

// Adds one unit to the last of `n` decimal digits; returns the carry out of
// the first.
bool IncrementDigits(char* digits, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

// The shortcut for values from 2^-16 to 2^36 (about 0.0000153 to 6.9e10),
// which are nearly all the coordinates of real files: the same two
// roundings merged into one comparison, in 64-bit integers, without a
// digit string.
//
// Let the value have P digits before the point (10^(P-1) <= value < 10^P;
// -4 <= P <= 11 here), x = value 10^(18-P) and T = floor(x) its 18
// leading digits. The first rounding keeps R = floor((T + 5) / 10), the
// value rounded to 17 digits in units of 10^(P-17). The second keeps
// millionths, D = 11 - P >= 0 digits of R fewer: F = R when D = 0, else
// F = floor((R + 5 10^(D-1)) / 10^D). For integers a, b and c > 0,
// floor((floor(a / 10) + b) / c) = floor((a + 10 b) / (10 c)), and
// floor(y) may stand for y under a floor divided by an integer, so for D >= 1
//   F = floor((x + 5 + 5 10^D) / 10^(D+1)) = floor(v + 1/2 + 5 10^-(D+1)),
// with v = value 10^6, since x / 10^(D+1) = v. For D = 0 it is
// floor(v + 1/2). So F = floor(v) plus one when the fraction of v is at
// least 1/2 - 5 10^-(D+1) (1/2 when D = 0): the first rounding only lowers
// the point where the second turns up, by five units of the 18th digit.
//
// A positive double is m 2^-k with 2^52 <= m < 2^53 and, in this range,
// 17 <= k <= 68, so v = m 15625 / 2^K with K = k - 6 (11 to 62): floor(v)
// is the product shifted right by K and the fraction of v is its low K
// bits, r / 2^K. The turning point in those units is
//   ceil(2^K (1/2 - 5 10^-(D+1))) = 2^(K-1) - floor(2^(K-1) / 10^D)
// (2^(K-1) when D = 0), exact: r >= it exactly when the fraction is at least
// the point. Each binade (value of k) holds values of at most two digit
// counts, P0 and P0 + 1; the value has P0 + 1 when value >= 10^P0, that is
// when floor(v) >= 10^(P0+6), an integer. A table holds, for each binade,
// 10^(P0+6) and, for both digit counts, the turning point.
constexpr double kShortcutLow = 0x1p-16;
constexpr double kShortcutHigh = 0x1p36;
constexpr int kShortcutLowExponent = -16;  // of the first binade, 2^-16
constexpr int kShortcutBinades = 52;       // up to 2^35..2^36
static_assert(
    kShortcutLow * (std::uint64_t{1} << -kShortcutLowExponent) == 1.0 &&
    kShortcutHigh == kShortcutLow * (std::uint64_t{1} << kShortcutBinades));

constexpr std::uint64_t kPowersOf10[] = {1ULL,
                                         10ULL,
                                         100ULL,
                                         1000ULL,
                                         10000ULL,
                                         100000ULL,
                                         1000000ULL,
                                         10000000ULL,
                                         100000000ULL,
                                         1000000000ULL,
                                         10000000000ULL,
                                         100000000000ULL,
                                         1000000000000ULL,
                                         10000000000000ULL,
                                         100000000000000ULL,
                                         1000000000000000ULL,
                                         10000000000000000ULL,
                                         100000000000000000ULL,
                                         1000000000000000000ULL,
                                         10000000000000000000ULL};

// How values of one binade with one count of digits before the point are
// rounded and written.
struct Rounding {
  std::uint64_t up_from;  // the turning point, in units of 2^-K of v
  int whole_digits;       // max(P, 1): the integer part's digits, one more
  std::uint64_t carry;    // when F reaches 10^(max(P, 1) + 6)
};

struct Binade {
  int shift;                 // K - 3 (see ShortcutDigits)
  std::uint64_t fraction;    // 2^K - 1, the bits of the fraction of v
  std::uint64_t next_digit;  // 10^(P0+6): floor(v) from here has P0 + 1
  Rounding rounding[2];      // for P0 and P0 + 1 digits
};

// True when 2^a < 10^p, exactly.
constexpr bool PowerOf2Below10(int a, int p) {
  if (a >= 0 && p >= 0) return (std::uint64_t{1} << a) < kPowersOf10[p];
  if (a < 0 && p <= 0) return kPowersOf10[-p] < (std::uint64_t{1} << -a);
  return a < 0;  // 2^a < 1 <= 10^p, or 10^p < 1 <= 2^a
}

constexpr Rounding RoundingFor(int k, int digits) {
  const int dropped = 11 - digits;  // D
  const std::uint64_t half = std::uint64_t{1} << (k - 1);
  const int whole_digits = digits > 1 ? digits : 1;
  return {half - (dropped == 0 ? 0 : half / kPowersOf10[dropped]),
          whole_digits, kPowersOf10[whole_digits + 6]};
}

constexpr std::array<Binade, kShortcutBinades> MakeBinades() {
  std::array<Binade, kShortcutBinades> binades{};
  for (int i = 0; i < kShortcutBinades; ++i) {
    // Values from 2^a to 2^(a+1); P0 is the digit count of 2^a.
    const int a = kShortcutLowExponent + i;
    int p0 = -5;
    while (!PowerOf2Below10(a, p0)) ++p0;
    // A binade below 10^P0 throughout has no values of P0 + 1 digits.
    const int p1 = PowerOf2Below10(a + 1, p0) ? p0 : p0 + 1;
    const int k = 52 - a - 6;  // K
    binades[i] = {k - 3,
                  (std::uint64_t{1} << k) - 1,
                  kPowersOf10[p0 + 6],
                  {RoundingFor(k, p0), RoundingFor(k, p1)}};
  }
  return binades;
}

constexpr std::array<Binade, kShortcutBinades> kBinades = MakeBinades();

// "00", "01", ... "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

// Stores the eight bytes of `bytes` at `out`, the lowest first.
void StoreBytes(std::uint64_t bytes, char* out) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &bytes, 8);
  } else {
    for (int i = 0; i < 8; ++i)
      out[i] = static_cast<char>(bytes >> (8 * i) & 0xff);
  }
}

// The eight decimal digits of n < 10^8, leading zeros kept, as characters
// in the bytes of the result, the first digit in the lowest byte. The
// digits are split in halves, quarters and eighths in lanes of one word:
// for n < 10^4, n / 100 = (n 10486) >> 20 (10486 / 2^20 exceeds 1/100 by
// 24 / 2^20 / 100, so the quotient is high by less than 0.0023, and the
// fraction of n / 100 is at most 0.99), and for n < 100, n / 10 =
// (n 103) >> 10 (high by less than 0.06 < 0.1); no lane's product leaves
// its lane.
std::uint64_t EightDigits(std::uint64_t n) {
  const std::uint64_t high = n / 10000;
  std::uint64_t lanes = high | (n - high * 10000) << 32;
  const std::uint64_t hundreds = (lanes * 10486 >> 20) & 0x0000007f0000007f;
  lanes = hundreds | (lanes - hundreds * 100) << 16;
  const std::uint64_t tens = (lanes * 103 >> 10) & 0x000f000f000f000f;
  lanes = tens | (lanes - tens * 10) << 8;
  return lanes + 0x3030303030303030;
}

// Writes the digits of |value| (kShortcutLow <= |value| < kShortcutHigh)
// and returns their count.
std::size_t ShortcutDigits(double value, char* out) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) |
                          (std::uint64_t{1} << 52);
  const Binade& binade =
      kBinades[(bits >> 52) - (1023 + kShortcutLowExponent)];

  // floor(v) = floor(m 15625 / 2^K), m 15625 < 2^67, as
  // floor(((m >> 3) 15625 + (m & 7) 15625 / 8) / 2^(K-3)) in 64 bits
  // ((m >> 3) 15625 < 2^50 15625 < 2^64; a floor inside a floor divided by
  // an integer changes nothing); the fraction is the low K bits of the
  // product, which wraps above them.
  const std::uint64_t units =
      ((m >> 3) * 15625 + ((m & 7) * 15625 >> 3)) >> binade.shift;
  const std::uint64_t fraction_bits = (m * 15625) & binade.fraction;
  const Rounding& rounding =
      binade.rounding[units >= binade.next_digit ? 1 : 0];
  const std::uint64_t f =
      units + (fraction_bits >= rounding.up_from ? 1 : 0);  // millionths

  // The integer part but its last digit (the head), then, as one word, the
  // last digit, the point and the six decimals, which end the text. Each
  // part is stored as a whole word: the text is 8 bytes or longer, and the
  // word at the end covers what the first store wrote past the head.
  const std::size_t whole_digits =
      rounding.whole_digits + (f >= rounding.carry ? 1 : 0);
  const std::size_t head_digits = whole_digits - 1;
  const std::uint64_t head = f / 10000000;
  const std::uint64_t tail = f - head * 10000000;  // 7 digits
  if (head < 100) {
    // Its pair of digits, or the last of them when it has one (or none).
    std::memcpy(out, kDigitPairs + 2 * head + (head < 10 ? 1 : 0), 2);
  } else if (head < kPowersOf10[8]) {
    // The head's digits are the last of its eight.
    StoreBytes(EightDigits(head) >> (8 * (8 - head_digits)), out);
  } else {
    std::uint64_t rest = head;
    for (std::size_t i = head_digits; i-- > 0; rest /= 10)
      out[i] = static_cast<char>('0' + rest % 10);
  }
  // The tail's eight digits are 0, the last of the integer part and the
  // decimals: the 0 goes and the point comes after the integer digit.
  const std::uint64_t digits = EightDigits(tail);
  StoreBytes((digits >> 8 & 0xff) | (std::uint64_t{'.'} << 8) |
                    (digits & ~std::uint64_t{0xffff}),
                out + head_digits);
  return whole_digits + 7;
}

}  // namespace

std::size_t FormatFixed6AllDigits(double value, char* out) {
  if (std::isnan(value)) {
    std::memcpy(out, "nan", 3);
    return 3;
  }
  std::size_t length = 0;
  if (std::signbit(value) && value != 0.0) out[length++] = '-';
  if (std::isinf(value)) {
    std::memcpy(out + length, "inf", 3);
    return length + 3;
  }

  // The exact value as 0.D * 10^point, D a digit string without leading
  // zeros (empty for zero).
  char digits[BigDecimal::kMaxDigits];
  int count = 0;
  int point = 0;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  if (mantissa != 0) {
    // Fewer factors of 5 to multiply in; the value is unchanged.
    const int shift = std::min(std::countr_zero(mantissa), std::max(-exponent, 0));
    mantissa >>= shift;
    exponent += shift;
    BigDecimal n(mantissa);
    int fraction_digits = 0;
    if (exponent >= 0) {
      n.MultiplyByPower(2, exponent);
    } else {
      // m * 2^-k = m * 5^k / 10^k.
      n.MultiplyByPower(5, -exponent);
      fraction_digits = -exponent;
    }
    count = n.Digits(digits);
    point = count - fraction_digits;
  }

  // First rounding: to 17 significant digits, by the 18th alone.
  if (count > kSignificantDigits) {
    const bool up = digits[kSignificantDigits] >= '5';
    count = kSignificantDigits;
    if (up && IncrementDigits(digits, count)) {
      digits[0] = '1';  // 99..9 became 100..0
      ++point;
    }
  }

  // Second rounding: the fixed digits from 10^(top-1) down to 10^-6, then
  // up by the digit at 10^-7 alone. Positions outside D hold 0.
  auto digit_at = [&](int index) {
    return index >= 0 && index < count ? digits[index] : '0';
  };
  const int integer_digits = std::max(point, 1);
  const int fixed_count = integer_digits + kDecimals;
  char fixed[BigDecimal::kMaxDigits + kDecimals + 1];
  const int first_index = point - integer_digits;  // index in D of fixed[0]
  for (int i = 0; i < fixed_count; ++i) fixed[i] = digit_at(first_index + i);
  if (digit_at(first_index + fixed_count) >= '5' &&
      IncrementDigits(fixed, fixed_count)) {
    out[length++] = '1';
  }
  for (int i = 0; i < integer_digits; ++i) out[length++] = fixed[i];
  out[length++] = '.';
  for (int i = integer_digits; i < fixed_count; ++i) out[length++] = fixed[i];
  return length;
}

std::size_t FormatFixed6(double value, char* out) {
  // The magnitude's bits order as the magnitudes do, so one unsigned
  // comparison tells the range.
  constexpr std::uint64_t kLow = std::bit_cast<std::uint64_t>(kShortcutLow);
  constexpr std::uint64_t kHigh = std::bit_cast<std::uint64_t>(kShortcutHigh);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
  if (magnitude - kLow < kHigh - kLow) {
    // The sign is written either way and kept only for a negative value:
    // the digits of a positive one start on it.
    const std::size_t length = bits >> 63;
    out[0] = '-';
    return length + ShortcutDigits(std::bit_cast<double>(magnitude), out + length);
  }
  return FormatFixed6AllDigits(value, out);
}
