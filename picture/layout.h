#ifndef VANTREL_PICTURE_LAYOUT_H_
#define VANTREL_PICTURE_LAYOUT_H_

#include <array>
#include <compare>
#include <cstdint>

#include "geometry/records.h"

// The three orthographic views of the picture: front, top and right, as
// LDraw has them. LDraw's axes are right-handed with -y up and the front of
// a part toward -z, so
//   front: seen from -z, x to the right, -y up;
//   top:   seen from -y, x to the right, +z up (the front at the bottom);
//   right: seen from +x, z to the right, -y up (the front at the left).
// The views share one scale, so that lengths compare across them, except
// along an axis so short that a view would be thinner than
// kMinViewPixels: that axis alone is drawn longer, in every view that
// shows it (a long, flat part's height). Positions are in hundredths of a
// pixel (picture/hundredths.h), x to the right and y down as in SVG.

enum View : int { kFront = 0, kTop = 1, kRight = 2 };
inline constexpr int kViewCount = 3;

/// Room around and between the frames, and around the caption, in pixels.
inline constexpr double kMarginPixels = 20.0;
/// The picture's width in pixels: what a browser window shows without
/// scrolling sideways (only a caption too long for it widens the picture).
inline constexpr double kPagePixels = 1400.0;
/// The views' height at most, with their titles and margins, so that the
/// views and the caption fit a screen's height.
inline constexpr double kViewsHeightPixels = 800.0;
/// No frame is narrower or shorter than this: below it, a view of a real
/// part is a smear.
inline constexpr double kMinViewPixels = 200.0;
/// An axis is drawn at most this many times longer than the views' scale:
/// beyond it, what a nearly flat model's thickness shows is rounding.
inline constexpr double kMaxStretch = 20.0;

/// How the views stand on the page, chosen for the largest scale.
enum class Arrangement {
  kRow,         // front, top and right side by side
  kThirdAngle,  // top above front, right beside front, as on a drawing
  kColumn,      // front, top and right one under the other
};

/// The box of everything drawn.
struct Bounds {
  Point3 lo;
  Point3 hi;
  bool empty = true;

  void Add(const Point3& p);
};

/// A point of a picture, in hundredths of a pixel. Ordered by x, then y.
struct GridPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;

  friend auto operator<=>(const GridPoint&, const GridPoint&) = default;
};

/// Where one view is drawn: its frame, and inside it the drawing of the
/// model's box, whose top left corner is `origin`.
struct ViewPlace {
  GridPoint frame;                  // the frame's top left corner
  std::int64_t frame_width = 0;     // hundredths
  std::int64_t frame_height = 0;    // hundredths
  GridPoint origin;                 // the drawing's top left corner
};

/// The views' places and the mapping of LDraw coordinates into them.
struct Layout {
  Point3 lo;              // the low corner of the model's box
  Point3 hi;              // its high corner
  double scale = 1.0;     // the views' scale, pixels per half LDraw unit
  /// Pixels per half unit along x, y and z: `scale`, or more for an axis
  /// drawn longer.
  std::array<double, 3> axis_scale = {1.0, 1.0, 1.0};
  Arrangement arrangement = Arrangement::kRow;
  std::array<ViewPlace, kViewCount> views;
  std::int64_t width = 0;   // of the views with their margins
  std::int64_t height = 0;  // from the top to the lowest frame's bottom
};

/// The axes (0: x, 1: y, 2: z) a view shows across and down.
int AcrossAxis(View view);
int DownAxis(View view);

/// Places the three views of `bounds` from the top left corner (0, 0) of
/// the picture, with margins, room for a title above each frame, and
/// padding inside each frame: of the arrangements, the one that allows the
/// largest scale within kPagePixels by kViewsHeightPixels, every frame at
/// least kMinViewPixels on each side. An axis whose extent at that scale
/// is shorter than kMinViewPixels is drawn kMinViewPixels long (at most
/// kMaxStretch times its scale); an axis of no extent stays a point, in
/// the middle of its frame. Any finite bounds give finite positions.
Layout MakeLayout(const Bounds& bounds);

/// Where `p` is drawn in `view`, relative to that view's origin.
GridPoint Project(const Layout& layout, View view, const Point3& p);

/// The largest scale s at which extents e drawn side by side, each
/// max(s * e, min_size) long, add up to at most `room`: +infinity when no
/// extent is positive, 0 when even the minimum sizes don't fit. Extents
/// are finite and not negative.
double FitScale(const double* extents, int count, double room,
                double min_size);

#endif  // VANTREL_PICTURE_LAYOUT_H_
