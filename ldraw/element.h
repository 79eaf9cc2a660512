#ifndef VANTREL_LDRAW_ELEMENT_H_
#define VANTREL_LDRAW_ELEMENT_H_

#include <string_view>

#include "geometry/records.h"
#include "ldraw/sets.h"

// The record types, and what an element's record gives: what the readers
// of surface files, line files and their sub-files read alike.

/// The first field of a record: its type.
inline constexpr int kTypeComment = 0;    // a comment or meta-statement
inline constexpr int kTypeReference = 1;  // a sub-file reference
inline constexpr int kTypeLine = 2;       // an edge line
inline constexpr int kTypeTriangle = 3;
inline constexpr int kTypeQuadrilateral = 4;
inline constexpr int kTypeConditionalLine = 5;  // also called optional line

/// The triangles of one surface element, in the order they stand.
struct SurfaceElement {
  Triangle triangles[2];
  int count = 0;  // 1 for a triangle, 2 for a quadrilateral
};

/// Reads the fields after the type of a type-3 or type-4 record (the colour
/// and the corners, by ScanElement's rules) as its triangles: a triangle
/// A B C gives (A, B, C); a quadrilateral q1 q2 q3 q4 gives (q1, q2, q3),
/// then (q1, q3, q4). `reversed`, each triangle (A, B, C) is (A, C, B)
/// instead, so the quadrilateral gives (q1, q3, q2), then (q1, q4, q3).
/// False for any other type and for a record that is not a complete, finite
/// element; `element` is then unchanged.
bool ScanSurfaceElement(int type, std::string_view fields, bool reversed,
                        SurfaceElement& element);

/// What type-5 records (conditional lines) are in a line file.
enum class ConditionalLines {
  kRemoved,  // records like any other that is not a line
  kLines,    // lines, read by the rules of type-2 records
};

/// True for the types a line file's lines are read from: 2, and 5 with
/// `conditional` kLines.
bool IsLineType(int type, ConditionalLines conditional);

/// Reads the fields after the type of a type-2 record (and of a type-5
/// record, with `conditional` kLines) as a line: a colour and six
/// coordinates, the line's ends, or twelve, its ends and control points.
/// False for any other type and for a record that is not a complete, finite
/// element; `line` is then unchanged.
bool ScanLine(int type, std::string_view fields, ConditionalLines conditional,
              LineRecord& line);

#endif  // VANTREL_LDRAW_ELEMENT_H_
