#include "picture/layout.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "picture/hundredths.h"

namespace {

// Room above each frame for its title, and the padding inside a frame, in
// pixels, so that a line or a cut mark on the model's box is not drawn
// over the frame.
constexpr double kTitlePixels = 22.0;
constexpr double kPaddingPixels = 8.0;

// Coordinates are halved before they are subtracted: the difference of
// two finite doubles can overflow, that of their halves can't.
double HalfDifference(double hi, double lo) { return hi * 0.5 - lo * 0.5; }

double Coordinate(const Point3& p, int axis) {
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// Where each view stands in an arrangement's grid of cells.
struct Cell {
  int row = 0;
  int column = 0;
};

struct ArrangementCells {
  Arrangement arrangement;
  int rows;
  int columns;
  Cell cells[kViewCount];  // by View
};

// Tried in this order; a later one is taken only for a larger scale.
constexpr ArrangementCells kArrangements[] = {
    {Arrangement::kRow, 1, 3, {{0, 0}, {0, 1}, {0, 2}}},
    {Arrangement::kThirdAngle, 2, 2, {{1, 0}, {0, 0}, {1, 1}}},
    {Arrangement::kColumn, 3, 1, {{0, 0}, {1, 0}, {2, 0}}},
};

// The scale that fits the arrangement's columns in the page's width and
// its rows in the views' height, or 0 when their minimum sizes don't fit.
double ArrangementScale(const ArrangementCells& a, const double half[3]) {
  std::vector<double> across(static_cast<std::size_t>(a.columns), 0.0);
  std::vector<double> down(static_cast<std::size_t>(a.rows), 0.0);
  for (int v = 0; v < kViewCount; ++v) {
    const View view = static_cast<View>(v);
    double& column = across[static_cast<std::size_t>(a.cells[v].column)];
    column = std::max(column, half[AcrossAxis(view)]);
    double& row = down[static_cast<std::size_t>(a.cells[v].row)];
    row = std::max(row, half[DownAxis(view)]);
  }
  // Each column holds a frame's padding and a margin besides its drawing;
  // each row a title as well.
  const double width_room =
      kPagePixels - kMarginPixels -
      a.columns * (2 * kPaddingPixels + kMarginPixels);
  const double height_room =
      kViewsHeightPixels - kMarginPixels -
      a.rows * (kTitlePixels + 2 * kPaddingPixels + kMarginPixels);
  return std::min(
      FitScale(across.data(), a.columns, width_room, kMinViewPixels),
      FitScale(down.data(), a.rows, height_room, kMinViewPixels));
}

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

int AcrossAxis(View view) { return view == kRight ? 2 : 0; }
int DownAxis(View view) { return view == kTop ? 2 : 1; }

double FitScale(const double* extents, int count, double room,
                double min_size) {
  if (room < count * min_size) return 0.0;
  std::vector<double> e(extents, extents + count);
  std::sort(e.begin(), e.end(), std::greater<>());
  const auto positive = static_cast<int>(
      std::count_if(e.begin(), e.end(), [](double x) { return x > 0.0; }));
  // The total length g(s) = sum of max(s * e, min_size) grows with s, one
  // extent after another leaving its minimum, the longest first. With the
  // k longest past their minimum, g(s) = s * (e1 + ... + ek) + (count -
  // k) * min_size, which is `room` at the s below; that s is the answer
  // when the next extent is still at its minimum there. Both sides are
  // taken a quarter, so that the sum of the extents can't overflow.
  double sum = 0.0;
  for (int k = 1; k <= positive; ++k) {
    sum += e[static_cast<std::size_t>(k - 1)] * 0.25;
    const double s = (room - (count - k) * min_size) * 0.25 / sum;
    if (k == positive || s * e[static_cast<std::size_t>(k)] <= min_size)
      return s;
  }
  return std::numeric_limits<double>::infinity();
}

Layout MakeLayout(const Bounds& bounds) {
  Layout layout;
  if (!bounds.empty) {
    layout.lo = bounds.lo;
    layout.hi = bounds.hi;
  }
  double half[3];
  for (int axis = 0; axis < 3; ++axis)
    half[axis] = HalfDifference(Coordinate(layout.hi, axis),
                                Coordinate(layout.lo, axis));

  const ArrangementCells* chosen = &kArrangements[0];
  double scale = ArrangementScale(*chosen, half);
  for (const ArrangementCells& a : kArrangements) {
    const double s = ArrangementScale(a, half);
    if (s > scale) {
      scale = s;
      chosen = &a;
    }
  }
  // A model with no extent at all (a point, or nothing) has no scale to
  // fit: any will do.
  if (scale == std::numeric_limits<double>::infinity()) scale = 1.0;
  layout.scale = scale;
  layout.arrangement = chosen->arrangement;
  for (int axis = 0; axis < 3; ++axis) {
    const double length = half[axis] * scale;
    layout.axis_scale[static_cast<std::size_t>(axis)] =
        length > 0.0 && length < kMinViewPixels
            ? scale * std::min(kMinViewPixels / length, kMaxStretch)
            : scale;
  }

  // Each view's drawing and frame, in pixels; a column is as wide as its
  // widest frame, a row as tall as its tallest.
  double drawing_width[kViewCount], drawing_height[kViewCount];
  double frame_width[kViewCount], frame_height[kViewCount];
  std::vector<double> column_width(static_cast<std::size_t>(chosen->columns),
                                   0.0);
  std::vector<double> row_height(static_cast<std::size_t>(chosen->rows), 0.0);
  for (int v = 0; v < kViewCount; ++v) {
    const int across = AcrossAxis(static_cast<View>(v));
    const int down = DownAxis(static_cast<View>(v));
    drawing_width[v] = half[across] * layout.axis_scale[static_cast<std::size_t>(across)];
    drawing_height[v] = half[down] * layout.axis_scale[static_cast<std::size_t>(down)];
    frame_width[v] = std::max(drawing_width[v], kMinViewPixels) + 2 * kPaddingPixels;
    frame_height[v] = std::max(drawing_height[v], kMinViewPixels) + 2 * kPaddingPixels;
    const Cell cell = chosen->cells[v];
    double& column = column_width[static_cast<std::size_t>(cell.column)];
    column = std::max(column, frame_width[v]);
    double& row = row_height[static_cast<std::size_t>(cell.row)];
    row = std::max(row, frame_height[v]);
  }
  std::vector<double> column_left(column_width.size());
  double left = kMarginPixels;
  for (std::size_t c = 0; c < column_width.size(); ++c) {
    column_left[c] = left;
    left += column_width[c] + kMarginPixels;
  }
  std::vector<double> row_top(row_height.size());
  double top = kMarginPixels;
  for (std::size_t r = 0; r < row_height.size(); ++r) {
    row_top[r] = top + kTitlePixels;
    top = row_top[r] + row_height[r] + kMarginPixels;
  }
  for (int v = 0; v < kViewCount; ++v) {
    const Cell cell = chosen->cells[v];
    const double x = column_left[static_cast<std::size_t>(cell.column)];
    const double y = row_top[static_cast<std::size_t>(cell.row)];
    ViewPlace& place = layout.views[static_cast<std::size_t>(v)];
    place.frame = {ToHundredths(x), ToHundredths(y)};
    place.frame_width = ToHundredths(frame_width[v]);
    place.frame_height = ToHundredths(frame_height[v]);
    // A drawing smaller than its frame stands in the middle of it.
    place.origin = {ToHundredths(x + (frame_width[v] - drawing_width[v]) / 2),
                    ToHundredths(y + (frame_height[v] - drawing_height[v]) / 2)};
  }
  layout.width = ToHundredths(left);
  layout.height = ToHundredths(top - kMarginPixels);
  return layout;
}

GridPoint Project(const Layout& layout, View view, const Point3& p) {
  const int across = AcrossAxis(view);
  const int down = DownAxis(view);
  const double x = HalfDifference(Coordinate(p, across),
                                  Coordinate(layout.lo, across));
  // Down the page is +y in the front and right views, -z (to the front)
  // in the top view.
  const double y = view == kTop ? HalfDifference(layout.hi.z, p.z)
                                : HalfDifference(p.y, layout.lo.y);
  return {ToHundredths(x * layout.axis_scale[static_cast<std::size_t>(across)]),
          ToHundredths(y * layout.axis_scale[static_cast<std::size_t>(down)])};
}
