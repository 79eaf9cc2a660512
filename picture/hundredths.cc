/*
 * Turns doubles into clamped integer hundredths and writes those integers back as short decimal
 * text.
 */
#include "picture/hundredths.h"

#include <cmath>

std::int64_t ToHundredths(double value) {
  const double scaled = value * 100.0;
  constexpr double kMax = static_cast<double>(kMaxHundredths);
  // Any comparison with NaN is false, so NaN also lands here and gives 0, not the negative clamp.
  if (!(scaled > -kMax)) return std::isnan(scaled) ? 0 : -kMaxHundredths;
  if (!(scaled < kMax)) return kMaxHundredths;
  return static_cast<std::int64_t>(std::llround(scaled));
}

void AppendHundredths(std::string& out, std::int64_t hundredths) {
  // Negated as unsigned, which is defined for every value.
  const std::uint64_t bits = static_cast<std::uint64_t>(hundredths);
  const std::uint64_t magnitude = hundredths < 0 ? 0 - bits : bits;
  if (hundredths < 0) out.push_back('-');
  out.append(std::to_string(magnitude / 100));
  const int decimals = static_cast<int>(magnitude % 100);
  if (decimals == 0) return;
  out.push_back('.');
  out.push_back(static_cast<char>('0' + decimals / 10));
  // The second decimal is written only if nonzero: 1250 leaves 50, giving "12.5".
  if (decimals % 10 != 0) out.push_back(static_cast<char>('0' + decimals % 10));
}
