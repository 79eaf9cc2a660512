#include "tool/picture_file.h"

#include <cstddef>
#include <string>
#include <vector>

#include "geometry/intersect.h"
#include "picture/cut_points.h"
#include "picture/picture.h"

namespace {

// The triangles that cross at least one line, in file order.
std::vector<Triangle> TrianglesCrossingLines(const Trimmer& trimmer,
                                             std::span<const Triangle> triangles,
                                             std::span<const Segment> lines) {
  // The trimmer's search counts the triangles with a plane only.
  std::vector<const Triangle*> with_plane;
  with_plane.reserve(static_cast<std::size_t>(trimmer.size()));
  for (const Triangle& t : triangles)
    if (PrepareTriangle(t.a, t.b, t.c).has_plane) with_plane.push_back(&t);
  const int count = trimmer.size();
  std::vector<bool> crosses(with_plane.size(), false);
  for (const Segment& line : lines) {
    for (int i = trimmer.FindCrossing(line, 0); i < count;
         i = trimmer.FindCrossing(line, i + 1))
      crosses[static_cast<std::size_t>(i)] = true;
  }
  std::vector<Triangle> crossing;
  for (std::size_t i = 0; i < with_plane.size(); ++i)
    if (crosses[i]) crossing.push_back(*with_plane[i]);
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
  for (const LinePiece& piece : run.pieces)
    AppendCutPoints(lines[piece.line], std::span(&piece.segment, 1), cuts);

  PictureInput input;
  input.triangle_count = static_cast<std::int64_t>(run.triangles.size());
  std::vector<Triangle> crossing;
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
