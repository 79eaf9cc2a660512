#include "ldraw/scan.h"

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

// The white space of the "C" locale: ' ' and '\t' '\n' '\v' '\f' '\r',
// which are 9 to 13.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::size_t SkipSpace(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  return i;
}

// Tells whether a number literal that doesn't fit a double is too large
// (true) or too small (false). `digits` is the literal without sign and
// without "0x", as the conversion read it. The literal's order of magnitude
// is the position of its first nonzero digit relative to the point plus its
// exponent, in decimal or in binary; it is positive exactly when the value
// is at least 1, and only values far from 1 are out of range.
bool IsTooLarge(std::string_view digits, bool hex) {
  const int bits_per_digit = hex ? 4 : 1;
  const char exponent_mark_lower = hex ? 'p' : 'e';
  long long position = 0;  // digits (hex: bits) before the point, from the
                           // first nonzero one; negative: zeros after it
  bool seen_nonzero = false;
  bool after_point = false;
  std::size_t i = 0;
  for (; i < digits.size(); ++i) {
    const char c = digits[i];
    if (c == '.') {
      after_point = true;
      continue;
    }
    if (!(hex ? IsHexDigit(c) : IsDigit(c))) break;
    if (!seen_nonzero && c != '0') {
      seen_nonzero = true;
      if (hex) {
        // Leading zero bits of the first nonzero hex digit.
        int v = IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
        int leading = 0;
        while (v < 8) {
          v <<= 1;
          ++leading;
        }
        position -= leading;
      }
    }
    if (seen_nonzero && !after_point) position += bits_per_digit;
    if (!seen_nonzero && after_point) position -= bits_per_digit;
  }
  long long exponent = 0;
  if (i < digits.size() && (digits[i] | 0x20) == exponent_mark_lower) {
    ++i;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) {
      negative = digits[i] == '-';
      ++i;
    }
    // Saturate far beyond any position a literal in memory can have, so
    // that an exponent balancing millions of digits still counts in full;
    // an exponent beyond the bound is out of range whatever the digits.
    constexpr long long kExponentBound = 100000000000000000LL;  // 10^17
    for (; i < digits.size() && IsDigit(digits[i]); ++i) {
      if (exponent < kExponentBound)
        exponent = exponent * 10 + (digits[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return position + exponent > 0;
}

// 10^0 to 10^19: every one is a double exactly (up to 10^22 are).
constexpr double kExactPowersOf10[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// 10^0 to 10^7, for joining two runs of digits.
constexpr std::uint64_t kPowersOf10[] = {1,     10,     100,     1000,
                                         10000, 100000, 1000000, 10000000};

// Sets `word` to the eight bytes from `p` on, the first the lowest byte, with
// those at or past `last` zero; false when that can't be done without
// reading before `begin` (the first byte that may be read) or past `last`.
// A short tail is read as the eight bytes that end at `last`, shifted.
bool LoadWord(const char* begin, const char* p, const char* last,
              std::uint64_t& word) {
  const std::ptrdiff_t left = last - p;
  if (left >= 8) {
    std::memcpy(&word, p, 8);
    return true;
  }
  if (left == 0) {
    word = 0;
    return true;
  }
  if (last - begin < 8) return false;
  std::memcpy(&word, last - 8, 8);
  word >>= 8 * (8 - left);
  return true;
}

// How many of the word's bytes, from the lowest, are decimal digits before
// the first that is not (8 when all are). A byte is a digit when its high
// half is 3 and adding 6 leaves it 3 (0x30 to 0x39). Adding 6 carries out of
// a byte only when it is 0xFA or more, no digit, and then into bytes past
// the first non-digit, which don't count.
int DigitRun(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0xF0 * kOnes;
  const std::uint64_t not_digit =
      ((word & kHigh) ^ (0x30 * kOnes)) |
      (((word + 6 * kOnes) & kHigh) ^ (0x30 * kOnes));
  return not_digit == 0 ? 8 : std::countr_zero(not_digit) / 8;
}

// The value of the word's lowest `n` bytes (1 to 7), all digits, read as a
// decimal number, the lowest byte its leading digit.
std::uint64_t DigitValue(std::uint64_t word, int n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  // The digit values in the top n bytes, zeros (leading zeros) below.
  // Taking 0x30 from each byte borrows nothing out of the run, whose bytes
  // are 0x30 or more; what lies above it is shifted out.
  std::uint64_t v = (word - 0x30 * kOnes) << (64 - 8 * n);
  // Adjacent digits joined, then pairs, then fours: multiplying by
  // 1 + 10 * 2^8 adds each byte's tenfold to the byte above it, so that
  // after the shift every even byte holds a*10 + b (at most 99) of its own
  // digit a and the next b; the same with 100 and 16-bit lanes gives
  // a*100 + b (at most 9999) in every even lane, and with 10000 and 32-bit
  // lanes a*10000 + b (at most 99999999) in the low 32 bits. No sum
  // reaches the lane above its own.
  v = (v * (10 * 256 + 1)) >> 8;
  v = ((v & 0x00FF00FF00FF00FF) * (100 * 65536 + 1)) >> 16;
  return ((v & 0x0000FFFF0000FFFF) * (10000 * (std::uint64_t{1} << 32) + 1)) >>
         32;
}

// The digits of a plain decimal whose whole part and fraction each have at
// most 7 digits, read eight bytes at a time without a loop, as the loops of
// ScanPlainDecimal read them: `digits` the digits as one integer, `p` the
// end, `count` the digits, `decimals` those after the point. False when the
// literal is not of that form or its bytes can't be read that way; nothing
// is set then.
bool ReadShortDecimal(const char* begin, const char* first, const char* last,
                      std::uint64_t& digits, const char*& p,
                      std::ptrdiff_t& count, std::ptrdiff_t& decimals) {
  if constexpr (std::endian::native != std::endian::little) return false;
  std::uint64_t word;
  if (!LoadWord(begin, first, last, word)) return false;
  const int whole = DigitRun(word);
  if (whole == 8) return false;
  std::uint64_t value = whole == 0 ? 0 : DigitValue(word, whole);
  const char* q = first + whole;
  std::ptrdiff_t fraction = 0;
  if (q != last && *q == '.') {
    ++q;
    if (!LoadWord(begin, q, last, word)) return false;
    const int n = DigitRun(word);
    if (n == 8) return false;
    if (n != 0) value = value * kPowersOf10[n] + DigitValue(word, n);
    q += n;
    fraction = n;
  }
  digits = value;
  p = q;
  count = whole + fraction;
  decimals = fraction;
  return true;
}

// The shortcut for the numbers that files hold nearly always: at most 19
// digits with an optional point among them, no exponent, and an integer of
// digits no larger than 2^53. Both that integer and the power of ten are
// doubles exactly, so their quotient, rounded once, is the value correctly
// rounded: what std::from_chars gives. Any other literal (an exponent, more
// digits, no digit at all) is left to std::from_chars. The bytes from
// `begin` to `last` may be read.
bool ScanPlainDecimal(const char* begin, const char* first, const char* last,
                      double& magnitude, const char*& end) {
  std::uint64_t digits = 0;
  const char* p = first;
  std::ptrdiff_t count = 0;
  std::ptrdiff_t decimals = 0;  // of the digits, those after the point
  if (ReadShortDecimal(begin, first, last, digits, p, count, decimals)) {
    // At most 14 digits: below 2^53.
    if (count == 0) return false;
  } else {
    // More than 19 digits can wrap `digits` (unsigned, so harmlessly), but
    // then the literal is left to std::from_chars.
    for (; p != last && IsDigit(*p); ++p)
      digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    count = p - first;
    if (p != last && *p == '.') {
      const char* point = p;
      for (++p; p != last && IsDigit(*p); ++p)
        digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
      decimals = p - point - 1;
      count += decimals;
    }
    // At most 19 digits, so at most 19 decimals: 10^decimals is exact.
    if (count == 0 || count > 19 || digits > (std::uint64_t{1} << 53))
      return false;
  }
  if (p != last && (*p | 0x20) == 'e') return false;
  magnitude = static_cast<double>(digits) / kExactPowersOf10[decimals];
  end = p;
  return true;
}

}  // namespace

bool ScanInt(std::string_view& text, int& value) {
  std::size_t i = SkipSpace(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t first_digit = i;
  // The magnitude stops growing once it is past every int, so it can't
  // overflow however many digits follow.
  constexpr long long kBeyondInt = 1LL << 32;
  long long magnitude = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    if (magnitude < kBeyondInt) magnitude = magnitude * 10 + (text[i] - '0');
  }
  if (i == first_digit) return false;
  const long long result = negative ? -magnitude : magnitude;
  if (result < std::numeric_limits<int>::min() ||
      result > std::numeric_limits<int>::max()) {
    return false;
  }
  value = static_cast<int>(result);
  text.remove_prefix(i);
  return true;
}

bool ScanColour(std::string_view& text) {
  std::size_t i = SkipSpace(text);
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (text.size() - i >= 3 && text[i] == '0' && (text[i + 1] | 0x20) == 'x' &&
      IsHexDigit(text[i + 2])) {
    i += 2;
    while (i < text.size() && IsHexDigit(text[i])) ++i;
  } else {
    const std::size_t first_digit = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == first_digit) return false;
  }
  text.remove_prefix(i);
  return true;
}

namespace {

// The literal from `first` on (after the sign, and after the "0x" when
// `hex`) by std::from_chars, as ScanDouble reads it when the shortcut
// doesn't take it. A function of its own, so that the shortcut's path
// carries none of the call's cost.
bool ScanLiteral(std::string_view& text, const char* first, bool hex,
                 bool negative, double& value) {
  const char* const last = text.data() + text.size();
  double magnitude = 0.0;
  const std::from_chars_result r = std::from_chars(
      first, last, magnitude,
      hex ? std::chars_format::hex : std::chars_format::general);
  if (r.ec == std::errc::invalid_argument) return false;
  if (r.ec == std::errc::result_out_of_range) {
    magnitude = IsTooLarge(std::string_view(first, r.ptr - first), hex)
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
  }
  value = negative ? -magnitude : magnitude;
  text.remove_prefix(static_cast<std::size_t>(r.ptr - text.data()));
  return true;
}

}  // namespace

bool ScanDouble(std::string_view& text, double& value) {
  const char* first = text.data();
  const char* const last = first + text.size();
  // Mostly one space stands between numbers.
  if (first != last && *first == ' ') ++first;
  while (first != last && IsSpace(*first)) ++first;
  bool negative = false;
  if (first != last && (*first == '+' || *first == '-')) {
    negative = *first == '-';
    ++first;
  }
  // std::from_chars reads a sign-less literal (it would take one more '-').
  if (first != last && (*first == '+' || *first == '-')) return false;

  // "0x" starts a hexadecimal literal only when a hex digit follows, directly
  // or after the point; otherwise the literal is just the "0".
  if (last - first >= 3 && first[0] == '0' && (first[1] | 0x20) == 'x' &&
      (IsHexDigit(first[2]) ||
       (first[2] == '.' && last - first >= 4 && IsHexDigit(first[3])))) {
    return ScanLiteral(text, first + 2, /*hex=*/true, negative, value);
  }
  double magnitude;
  const char* end;
  if (!ScanPlainDecimal(text.data(), first, last, magnitude, end))
    return ScanLiteral(text, first, /*hex=*/false, negative, value);
  value = negative ? -magnitude : magnitude;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}
