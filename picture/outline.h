#ifndef VANTREL_PICTURE_OUTLINE_H_
#define VANTREL_PICTURE_OUTLINE_H_

#include <span>
#include <vector>

#include "geometry/records.h"

/// Two faces that meet at an edge make a fold worth outlining when their
/// normals differ by more than this many degrees: a box's edges (90) and
/// a coarse curve's (45) are outlined; LDraw's 16- and 48-sided curves
/// (22.5 and 7.5) and a flat face cut into triangles (0) are not.
inline constexpr double kFoldDegrees = 30.0;

/// The edges of `triangles` that outline the surface: the edges of one
/// triangle only (the border of a surface), of three or more, and of two
/// that fold by more than kFoldDegrees; not a quadrilateral's diagonal nor
/// the inner edges of a flat face or a smooth curve. Edges are matched by
/// their ends' values, either way round. Each edge once, its ends in
/// increasing order (x, then y, then z), the edges sorted. Triangles with
/// no area (corners in a line) have no edges here.
std::vector<Segment> OutlineEdges(std::span<const Triangle> triangles);

#endif  // VANTREL_PICTURE_OUTLINE_H_
