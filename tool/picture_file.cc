/*
 * Renders a run's picture as SVG: the lines as read, the pieces written and the cut endpoints
 * those pieces mark go into one PictureInput, which WritePicture turns into a string for `out`.
 * Past kPictureAllTrianglesUpTo triangles, only the triangles that cross a line are passed on,
 * found through the trimmer.
 */
#include "tool/picture_file.h"

#include <cstddef>
#include <string>
#include <vector>

#include "picture/picture.h"

namespace {

// The triangles that cross at least one line, in file order.
std::vector<Triangle> TrianglesCrossingLines(const Trimmer& trimmer,
                                             std::span<const Triangle> triangles,
                                             std::span<const Segment> lines) {
  // The trimmer numbers only the triangles it kept; input_index maps each back to its place in
  // `triangles`, and FirstCrossedIndex returning kept_count or more ends a line's search.
  const int count = trimmer.kept_count();
  // One flag per input triangle, so a triangle crossed by several lines is listed once and file
  // order is kept.
  std::vector<bool> crosses(triangles.size(), false);
  for (const Segment& line : lines) {
    for (int i = trimmer.FirstCrossedIndex(line, 0); i < count;
         i = trimmer.FirstCrossedIndex(line, i + 1))
      crosses[static_cast<std::size_t>(trimmer.input_index(i))] = true;
  }
  std::vector<Triangle> crossing;
  for (std::size_t i = 0; i < triangles.size(); ++i)
    if (crosses[i]) crossing.push_back(triangles[i]);
  return crossing;
}

}  // namespace

void WriteRunPicture(TextWriter& out, const Trimmer& trimmer,
                     const RunPicture& run) {
  std::vector<Segment> lines;
  lines.reserve(run.lines.size());
  for (const LineRecord& line : run.lines) lines.push_back(line.segment);
  std::vector<Segment> written;
  written.reserve(run.pieces.size());
  for (const LinePiece& piece : run.pieces) written.push_back(piece.segment);
  std::vector<Point3> cuts;
  // Each cut end of a piece adds its point, so one piece can add zero, one or two cuts.
  for (const LinePiece& piece : run.pieces) {
    if (piece.p1_cut) cuts.push_back(piece.segment.p1);
    if (piece.p2_cut) cuts.push_back(piece.segment.p2);
  }

  PictureInput input;
  input.triangle_count = static_cast<std::int64_t>(run.triangles.size());
  std::vector<Triangle> crossing;
  // The test's two cases: 20,000 triangles are all drawn, while 20,001 leave only the one that
  // crosses the line.
  if (input.triangle_count > kPictureAllTrianglesUpTo) {
    crossing = TrianglesCrossingLines(trimmer, run.triangles, lines);
    input.triangles = crossing;
  } else {
    input.triangles = run.triangles;
  }
  input.lines = lines;
  input.written = written;
  input.cuts = cuts;
  input.trims = run.trims;
  input.surface_path = run.surface_path;
  input.line_path = run.line_path;
  input.options = run.options;
  input.behind = run.behind;

  std::string svg;
  WritePicture(input, svg);
  out.Write(svg);
}
