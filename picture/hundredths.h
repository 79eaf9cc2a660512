#ifndef VANTREL_PICTURE_HUNDREDTHS_H_
#define VANTREL_PICTURE_HUNDREDTHS_H_

#include <cstdint>
#include <string>

// The picture's numbers are pixels on a grid of hundredths: positions are
// rounded to it once, compared and de-duplicated as integers, and written
// from the integers. A hundredth of a pixel is far below what a screen or
// a printer shows, and two decimals keep the file small.

/// The largest magnitude ToHundredths returns: a trillion pixels, far
/// beyond any picture, and well inside the doubles' exact integers.
inline constexpr std::int64_t kMaxHundredths = 100'000'000'000'000;

/// `value` in hundredths, rounded to the nearest (halves away from zero),
/// and clamped to +-kMaxHundredths; NaN gives 0. The same bits give the
/// same integer on every platform: one multiplication, rounded by IEEE
/// rules, then std::llround.
std::int64_t ToHundredths(double value);

/// Appends `hundredths` / 100 in decimal with at most two decimals and no
/// trailing zeros after the point, nor a point without decimals: 1250 is
/// "12.5", -5 is "-0.05", 300 is "3", 0 is "0".
void AppendHundredths(std::string& out, std::int64_t hundredths);

#endif  // VANTREL_PICTURE_HUNDREDTHS_H_
