// FormatFixed6 takes a shortcut for the common range of values; it must
// write what the formatter from every digit (FormatFixed6AllDigits) writes.
// The values are random in every binade the shortcut covers and a little
// beyond, values with few decimals as files hold them, the ends of the
// range and of every binade, and, for every count of digits before the
// point, values a few ULPs from the points where the roundings turn.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/splitmix64.h"
#include "ldraw/format.h"

namespace {

std::string Shortcut(double v) {
  char out[kFixed6BufferSize];
  return std::string(out, FormatFixed6(v, out));
}

std::string AllDigits(double v) {
  char out[kFixed6BufferSize];
  return std::string(out, FormatFixed6AllDigits(v, out));
}

// Decimal texts (read by strtod, which rounds correctly) at the points
// where the roundings turn, for every count P of digits before the point
// from -4 to 11. With T the 18 leading digits, the first rounding (by the
// 18th) and the second (by the first of the D = 11 - P digits of the 17
// below the millionths) round up from T ending in 4, D - 1 nines and 5
// (from a last 5 when D = 0). The 17 leading digits random, all nines
// (which carry into a new digit) and a power of ten (just past a change in
// the count of digits); and the nines of the second rounding alone:
// 99.9999995, 0.0009995 and the like.
std::vector<std::string> TurningPoints(SplitMix64& random) {
  std::vector<std::string> texts;
  for (int p = -4; p <= 11; ++p) {
    const int dropped = 11 - p;
    std::string end(static_cast<std::size_t>(dropped) + 1, '9');
    end.back() = '5';
    if (dropped != 0) end.front() = '4';
    std::string exponent(1, 'e');
    exponent += std::to_string(p - 18);
    const int lead_digits = 17 - dropped;
    texts.push_back(std::string(lead_digits, '9') + end + exponent);
    std::string power(static_cast<std::size_t>(lead_digits), '0');
    power.front() = '1';
    texts.push_back(power + end + exponent);
    for (int i = 0; i < 300; ++i) {
      std::string lead(lead_digits, '0');
      for (char& c : lead) c = static_cast<char>('0' + random.Next() % 10);
      lead[0] = static_cast<char>('1' + random.Next() % 9);
      texts.push_back(lead + end + exponent);
    }
    // P nines, or -P zeros after the point, then nines to the seventh
    // decimal, which is a 5.
    std::string nines = p >= 1 ? std::string(p, '9') + ".999999"
                               : std::string(2 - p, '0') +
                                     std::string(6 + p, '9');
    if (p < 1) nines[1] = '.';
    texts.push_back(nines + '5');
  }
  return texts;
}

// Exact halves of a millionth, odd multiples of 1/128 (0.0078125), for every
// count of digits before the point they can have, from -2 to 11.
std::vector<double> HalfMillionths(SplitMix64& random) {
  std::vector<double> values;
  for (int j = 1; j < 128; j += 2) values.push_back(j / 128.0);
  for (int p = 1; p <= 11; ++p) {
    std::uint64_t high = 10;
    for (int i = 1; i < p; ++i) high *= 10;
    const std::uint64_t low = p == 1 ? 0 : high / 10;
    for (int i = 0; i < 100; ++i) {
      const std::uint64_t whole = low + random.Next() % (high - low);
      values.push_back(static_cast<double>(whole) +
                       static_cast<double>(2 * (random.Next() % 64) + 1) / 128);
    }
  }
  return values;
}

std::vector<double> Values() {
  std::vector<double> values;
  auto add_around = [&values](double v) {
    double below = v, above = v;
    for (int i = 0; i < 3; ++i) {
      below = std::nextafter(below, -INFINITY);
      above = std::nextafter(above, INFINITY);
      values.push_back(below);
      values.push_back(above);
    }
    values.push_back(v);
  };
  // The ends of the shortcut's range and of every binade in it.
  for (int a = -18; a <= 40; ++a) add_around(std::ldexp(1.0, a));
  // Where the second rounding turns: n + 0.5 millionths, and where the
  // first one carries: 0.99999950..., 999999.9999995, powers of ten.
  for (const double v : {0.0000005, 0.0000015, 0.0000195, 0.5000005, 1.0000095,
                         12.3456785, 999999.9999995, 0.9999995, 123456.7890125})
    add_around(v);
  for (int k = -5; k <= 12; ++k) add_around(std::pow(10.0, k));
  SplitMix64 random(7);
  for (const std::string& text : TurningPoints(random)) {
    add_around(std::strtod(text.c_str(), nullptr));
  }
  for (const double v : HalfMillionths(random)) add_around(v);
  for (int i = 0; i < 20000; ++i) {
    // Random bits in the binades from 2^-18 to 2^41.
    const std::uint64_t mantissa = random.Next() >> 12;
    const std::uint64_t exponent = 1023 - 18 + random.Next() % 60;
    values.push_back(std::bit_cast<double>((exponent << 52) | mantissa));
    // Decimals as files hold them: up to six places, or a few more.
    const double whole = static_cast<double>(random.Next() % 2000000) - 1000000;
    const double millionths = static_cast<double>(random.Next() % 1000000);
    values.push_back(whole + millionths / 1e6);
    values.push_back(static_cast<double>(random.Next() % 100000000000ULL) / 1e9);
  }
  return values;
}

TEST(FormatFixed6Shortcut, WritesWhatEveryDigitGives) {
  for (const double v : Values()) {
    for (const double signed_v : {v, -v}) {
      ASSERT_EQ(Shortcut(signed_v), AllDigits(signed_v))
          << std::hexfloat << signed_v;
    }
  }
}

}  // namespace
