#ifndef VANTREL_PICTURE_SCALE_BAR_H_
#define VANTREL_PICTURE_SCALE_BAR_H_

#include <cstdint>

/// The length of a scale bar drawn at `pixels_per_unit`, in hundredths of
/// a unit: the shortest length of the form 1, 2 or 5 times a power of ten,
/// from 0.01 to 10^12 units, whose bar is at least `min_pixels` long; 0
/// when none is (a model so large or so small that no such bar reads).
std::int64_t ScaleBarHundredths(double pixels_per_unit, double min_pixels);

#endif  // VANTREL_PICTURE_SCALE_BAR_H_
