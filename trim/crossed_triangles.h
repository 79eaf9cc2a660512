#ifndef VANTREL_TRIM_CROSSED_TRIANGLES_H_
#define VANTREL_TRIM_CROSSED_TRIANGLES_H_

#include <span>
#include <vector>

#include "geometry/records.h"
#include "trim/trimmer.h"

/// The triangles of `triangles`, those `trimmer` was made from, that at
/// least one of `lines`, as read, crosses or touches by the trimmer's rule:
/// in file order, each once. Found by the trimmer's own search, with the
/// triangles it has prepared, so it prepares nothing. What a picture of a
/// large run draws.
std::vector<Triangle> CrossedTriangles(const Trimmer& trimmer,
                                       std::span<const Triangle> triangles,
                                       std::span<const LineRecord> lines);

#endif  // VANTREL_TRIM_CROSSED_TRIANGLES_H_
