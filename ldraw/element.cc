/*
 * Turns a record's fields into surface triangles or a line, given its type from the caller. Each
 * scan reads the coordinates into a local buffer. The output is written only after ScanElement
 * returns true, so a rejected record leaves it as it was.
 */
#include "ldraw/element.h"

#include "ldraw/record_reader.h"

namespace {

Triangle Oriented(const Point3& a, const Point3& b, const Point3& c,
                  bool reversed) {
  // Swapping the last two corners reverses the face's winding but keeps a as the first corner.
  return reversed ? Triangle{a, c, b} : Triangle{a, b, c};
}

}  // namespace

bool ScanSurfaceElement(int type, std::string_view fields, bool reversed,
                        SurfaceElement& element) {
  double c[12];
  if (type == kTypeTriangle) {
    if (!ScanElement(fields, c, 9)) return false;
    element.triangles[0] =
        Oriented(PointAt(c), PointAt(c + 3), PointAt(c + 6), reversed);
    element.count = 1;
    return true;
  }
  if (type == kTypeQuadrilateral) {
    if (!ScanElement(fields, c, 12)) return false;
    const Point3 q1 = PointAt(c), q2 = PointAt(c + 3), q3 = PointAt(c + 6),
                 q4 = PointAt(c + 9);
    element.triangles[0] = Oriented(q1, q2, q3, reversed);
    // Both halves share the q1–q3 diagonal and keep the quadrilateral's corner order.
    element.triangles[1] = Oriented(q1, q3, q4, reversed);
    element.count = 2;
    return true;
  }
  return false;
}

bool IsLineType(int type, ConditionalLines conditional) {
  return type == kTypeLine || (type == kTypeConditionalLine &&
                               conditional == ConditionalLines::kLines);
}

bool ScanLine(int type, std::string_view fields, ConditionalLines conditional,
              LineRecord& line) {
  double c[12];
  if (type == kTypeLine) {
    if (!ScanElement(fields, c, 6)) return false;
    // Reset first so that control points and the conditional flag from an earlier use of `line`
    // don't carry into a plain line.
    line = LineRecord{};
    line.segment = {PointAt(c), PointAt(c + 3)};
    return true;
  }
  if (type == kTypeConditionalLine && conditional == ConditionalLines::kLines) {
    if (!ScanElement(fields, c, 12)) return false;
    line = LineRecord{};
    line.segment = {PointAt(c), PointAt(c + 3)};
    line.control1 = PointAt(c + 6);
    line.control2 = PointAt(c + 9);
    line.conditional = true;
    return true;
  }
  return false;
}
