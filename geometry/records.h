#ifndef VANTREL_GEOMETRY_RECORDS_H_
#define VANTREL_GEOMETRY_RECORDS_H_

// The plain records shared by the whole tool. Coordinates are LDraw model
// coordinates, used exactly as read; no units are assumed.

#include <cstddef>

/// A point or a vector.
struct Point3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

/// A surface element. The corner order fixes the orientation: the positive
/// side is the one the normal (b - a) x (c - a) points to.
struct Triangle {
  Point3 a;
  Point3 b;
  Point3 c;
};

/// An edge line: p1 is the first end of a type-2 record, p2 the second.
struct Segment {
  Point3 p1;
  Point3 p2;
};

/// A line of the line file, as read: an edge line (type 2), or a
/// conditional line (type 5), whose segment is its line x1-x2 and whose
/// control points x3 and x4 go out as they came in.
struct LineRecord {
  Segment segment{};
  Point3 control1{};  // x3 of a conditional line
  Point3 control2{};  // x4 of a conditional line
  bool conditional = false;
};

/// A piece of a line that goes to the trimmed file: its ends, the index
/// among the lines read of the line it was cut from (whose type and
/// control points it takes), and which of its ends are points where that
/// line was cut: those that are not, to the bit, the line's own ends. A
/// crossing that leaves an end where it stood cuts nothing there.
struct LinePiece {
  Segment segment{};
  std::size_t line = 0;
  bool p1_cut = false;
  bool p2_cut = false;
};

/// Which end of a segment a crossing replaces.
enum TrimEnd : int {
  kTrimP1 = 0,
  kTrimP2 = 1,
};

/// Where a segment crosses a triangle, and which of its ends goes: the one
/// the crossing point replaces.
struct Crossing {
  Point3 point;
  TrimEnd end = kTrimP2;
};

#endif  // VANTREL_GEOMETRY_RECORDS_H_
