#ifndef VANTREL_PICTURE_LAYOUT_H_
#define VANTREL_PICTURE_LAYOUT_H_

#include <array>
#include <compare>
#include <cstdint>

#include "geometry/records.h"

// The three orthographic views of the picture, side by side: front, top
// and right, as LDraw has them. LDraw's axes are right-handed with -y up
// and the front of a part toward -z, so
//   front: seen from -z, x to the right, -y up;
//   top:   seen from -y, x to the right, +z up (the front at the bottom);
//   right: seen from +x, z to the right, -y up (the front at the left).
// Every view has the same scale. Positions are in hundredths of a pixel
// (picture/hundredths.h), x to the right and y down as in SVG.

enum View : int { kFront = 0, kTop = 1, kRight = 2 };
inline constexpr int kViewCount = 3;

/// The room for the three drawings in pixels: their widths add up to at
/// most kRowPixels, and none is taller than kRowHeightPixels. With their
/// frames, margins and the caption under them they fit a screen of 1600
/// by 900 pixels.
inline constexpr double kRowPixels = 1440.0;
inline constexpr double kRowHeightPixels = 600.0;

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
  double scale = 1.0;     // pixels per half unit of LDraw length
  std::array<ViewPlace, kViewCount> views;
  std::int64_t width = 0;   // of the row of views with its margins
  std::int64_t height = 0;  // the same
};

/// Places the three views of `bounds` in a row from the top left corner
/// (0, 0) of the picture, with margins, room for a title above each frame,
/// and padding inside each frame. Any finite bounds give finite positions:
/// an empty or flat box still gets views, of a minimum width.
Layout MakeLayout(const Bounds& bounds);

/// Where `p` is drawn in `view`, relative to that view's origin.
GridPoint Project(const Layout& layout, View view, const Point3& p);

#endif  // VANTREL_PICTURE_LAYOUT_H_
