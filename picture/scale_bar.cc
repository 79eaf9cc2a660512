/*
 * Finds a scale bar's length by trying 1, 2 and 5 times rising powers of ten, shortest first.
 */
#include "picture/scale_bar.h"

#include <initializer_list>

std::int64_t ScaleBarHundredths(double pixels_per_unit, double min_pixels) {
  constexpr std::int64_t kLongest = 100'000'000'000'000;  // 10^12 units
  for (std::int64_t power = 1; power <= kLongest; power *= 10) {
    for (const std::int64_t step : {1, 2, 5}) {
      const std::int64_t length = step * power;
      if (length > kLongest) return 0;
      // Length is in hundredths, so 500 is a 5-unit bar.
      if (static_cast<double>(length) / 100.0 * pixels_per_unit >= min_pixels)
        return length;
    }
  }
  return 0;
}
