#include "picture/layout.h"

#include <algorithm>

#include "picture/hundredths.h"

namespace {

// Room around and between the frames, and above each for its title, in
// pixels; and the padding inside a frame, so that a line or a cut mark on
// the model's box is not drawn over the frame.
constexpr double kMarginPixels = 20.0;
constexpr double kTitlePixels = 22.0;
constexpr double kPaddingPixels = 8.0;
// A view of a flat model is still a frame wide enough for its title.
constexpr double kMinDrawingPixels = 60.0;
// Half-extents below this (in LDraw units) count as this, so that a model
// that is a single point gets a finite scale.
constexpr double kMinHalfExtent = 1e-6;

// Coordinates are halved before they are subtracted: the difference of
// two finite doubles can overflow, that of their halves can't.
double HalfDifference(double hi, double lo) { return hi * 0.5 - lo * 0.5; }

}  // namespace

void Bounds::Add(const Point3& p) {
  if (empty) {
    lo = hi = p;
    empty = false;
    return;
  }
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

Layout MakeLayout(const Bounds& bounds) {
  Layout layout;
  if (!bounds.empty) {
    layout.lo = bounds.lo;
    layout.hi = bounds.hi;
  }
  const double hx = HalfDifference(layout.hi.x, layout.lo.x);
  const double hy = HalfDifference(layout.hi.y, layout.lo.y);
  const double hz = HalfDifference(layout.hi.z, layout.lo.z);
  // The scale that makes the drawings' widths, (hx + hx + hz) times it,
  // add up to kRowPixels, both sides divided by 4 so that the sum can't
  // overflow (a half-extent may be the largest double); unless the tallest
  // drawing, max(hy, hz) times it, is then taller than kRowHeightPixels.
  const double row =
      std::max(hx * 0.25 + hx * 0.25 + hz * 0.25, kMinHalfExtent);
  const double tallest_extent = std::max({hy, hz, kMinHalfExtent});
  layout.scale = std::min(kRowPixels * 0.25 / row,
                          kRowHeightPixels / tallest_extent);

  // Each view's drawing size in pixels: horizontal and vertical extents.
  const double across[kViewCount] = {hx, hx, hz};
  const double down[kViewCount] = {hy, hz, hy};
  double left = kMarginPixels;
  double tallest = 0.0;
  for (int v = 0; v < kViewCount; ++v) {
    const double drawing_width = across[v] * layout.scale;
    const double drawing_height = down[v] * layout.scale;
    const double frame_width =
        std::max(drawing_width, kMinDrawingPixels) + 2 * kPaddingPixels;
    const double frame_height = drawing_height + 2 * kPaddingPixels;
    ViewPlace& place = layout.views[v];
    place.frame = {ToHundredths(left), ToHundredths(kMarginPixels + kTitlePixels)};
    place.frame_width = ToHundredths(frame_width);
    place.frame_height = ToHundredths(frame_height);
    // A drawing narrower than its frame stands in the middle of it.
    place.origin = {ToHundredths(left + (frame_width - drawing_width) / 2),
                    ToHundredths(kMarginPixels + kTitlePixels +
                                 kPaddingPixels)};
    left += frame_width + kMarginPixels;
    tallest = std::max(tallest, frame_height);
  }
  layout.width = ToHundredths(left);
  layout.height = ToHundredths(kMarginPixels + kTitlePixels + tallest);
  return layout;
}

GridPoint Project(const Layout& layout, View view, const Point3& p) {
  const double x = view == kRight ? HalfDifference(p.z, layout.lo.z)
                                  : HalfDifference(p.x, layout.lo.x);
  const double y = view == kTop ? HalfDifference(layout.hi.z, p.z)
                                : HalfDifference(p.y, layout.lo.y);
  return {ToHundredths(x * layout.scale), ToHundredths(y * layout.scale)};
}
