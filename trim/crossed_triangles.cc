#include "trim/crossed_triangles.h"

#include <cstddef>

std::vector<Triangle> CrossedTriangles(const Trimmer& trimmer,
                                       std::span<const Triangle> triangles,
                                       std::span<const LineRecord> lines) {
  // The trimmer counts only the triangles it kept (those with a plane):
  // input_index maps each back to its place among those given.
  const int count = trimmer.kept_count();
  std::vector<bool> crossed(triangles.size(), false);
  for (const LineRecord& line : lines) {
    for (int i = trimmer.FirstCrossedIndex(line.segment, 0); i < count;
         i = trimmer.FirstCrossedIndex(line.segment, i + 1))
      crossed[static_cast<std::size_t>(trimmer.input_index(i))] = true;
  }
  std::vector<Triangle> result;
  for (std::size_t i = 0; i < triangles.size(); ++i)
    if (crossed[i]) result.push_back(triangles[i]);
  return result;
}
