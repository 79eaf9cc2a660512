#ifndef VANTREL_PICTURE_PICTURE_H_
#define VANTREL_PICTURE_PICTURE_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "geometry/intersect.h"
#include "geometry/records.h"

/// Up to this many triangles a picture draws them all; past it, only those
/// that cross a line, which are what a reader looks for, and which keep the
/// file small (the caller chooses them).
inline constexpr std::int64_t kPictureAllTrianglesUpTo = 20'000;

/// What a picture shows: a run's triangles, its lines as read and as
/// written, and where they were cut, with what its caption says.
struct PictureInput {
  /// The triangles drawn.
  std::span<const Triangle> triangles;
  /// The run's triangles. When there are more than `triangles`, the caption
  /// says that only those crossing a line are drawn.
  std::int64_t triangle_count = 0;
  /// Every line as it was read.
  std::span<const LineRecord> lines;
  /// Every piece written, in order, its cut points marked: the ends of the
  /// pieces that are not the ends of the lines they were cut from.
  std::span<const LinePiece> pieces;
  /// The trims of the run.
  std::int64_t trims = 0;
  /// The input files as the command line names them.
  std::string_view surface_path;
  std::string_view line_path;
  /// The options in effect as the command line gives them; empty: none.
  std::string_view options;
  /// Which piece of a line the run drops where it crosses a surface: the
  /// key says which.
  DroppedSide dropped = DroppedSide::kFront;
};

/// Appends to `out` an SVG document (UTF-8, '\n' line ends) that draws the
/// run in three orthographic views laid out to fit 1400 pixels wide
/// (picture/layout.h), with a caption under them:
///  - the triangles filled, opaque, from the farthest to the nearest, in
///    one shade where the view sees a surface's front and another where it
///    sees its back; outlined only along their borders and folds
///    (picture/outline.h); a surface seen edge on as a darker line;
///  - every line as read in thin red, and every line written in black over
///    it, a little wider, so that the red left over is what was trimmed
///    away;
///  - a translucent blue dot under the lines at every cut point, and a
///    ring where a line was written as a point;
///  - the caption: the input files, the counts (triangles, lines, trims,
///    lines written), the options, a key to the marks that says which side
///    of a surface the run drops, and scale bars.
/// Strokes, dots and rings keep their size on screen when the picture is
/// zoomed. Positions have at most two decimals. In each view, whatever
/// falls on the same place as something drawn already is drawn once (lines
/// seen end on, surfaces and lines that project onto each other), and a
/// red line that a black one covers exactly is not drawn: that keeps the
/// file of a large part small. The same input gives the same bytes on
/// every platform.
void WritePicture(const PictureInput& input, std::string& out);

#endif  // VANTREL_PICTURE_PICTURE_H_
