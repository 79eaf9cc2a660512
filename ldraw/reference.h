#ifndef VANTREL_LDRAW_REFERENCE_H_
#define VANTREL_LDRAW_REFERENCE_H_

#include <string_view>

#include "geometry/records.h"

/// Where a type-1 record places its sub-file: a point p of the sub-file
/// stands at M p + (x, y, z), M the matrix with the rows (a b c), (d e f),
/// (g h i).
struct Transform {
  double x = 0.0, y = 0.0, z = 0.0;
  double a = 1.0, b = 0.0, c = 0.0;
  double d = 0.0, e = 1.0, f = 0.0;
  double g = 0.0, h = 0.0, i = 1.0;
};

/// A type-1 record: "1 colour x y z a b c d e f g h i name".
struct Reference {
  Transform transform;
  /// The sub-file's name as written: the rest of the record after the white
  /// space that follows the last number, without trailing white space.
  /// Points into the scanned text.
  std::string_view name;
};

/// Scans a type-1 record's fields after its type. True when it is a
/// reference: the colour and the twelve numbers convert as in every other
/// record, every number is finite, and white space and a name follow them.
bool ScanReference(std::string_view fields, Reference& reference);

/// The point p of a sub-file placed by `t`: x' = ((a x + b y) + c z) + x0,
/// and so on, each product and sum rounded on its own in this order.
Point3 Place(const Transform& t, const Point3& p);

/// The determinant a (e i - f h) - b (d i - f g) + c (d h - e g), evaluated
/// in this order. A negative one mirrors the sub-file.
double Determinant(const Transform& t);

#endif  // VANTREL_LDRAW_REFERENCE_H_
