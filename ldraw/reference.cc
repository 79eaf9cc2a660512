/*
 * Turns a type-1 record's fields into a Transform and a sub-file name, and applies a Transform to
 * a point or takes its determinant. ScanReference leaves the colour and the twelve numbers to
 * ScanElement and only finds the name.
 */
#include "ldraw/reference.h"

#include <cstddef>

#include "ldraw/record_reader.h"

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

}  // namespace

bool ScanReference(std::string_view fields, Reference& reference) {
  double n[12];
  if (!ScanElement(fields, n, 12)) return false;
  // The name starts after the white space that ends the last number; a
  // number run straight into text ("1.5x.dat") is a malformed field.
  if (fields.empty() || !IsSpace(fields.front())) return false;
  // Trims white space on both sides but keeps inner spaces, so " my  part v2.dat  " gives "my
  // part v2.dat".
  std::size_t first = 0;
  while (first < fields.size() && IsSpace(fields[first])) ++first;
  std::size_t last = fields.size();
  while (last > first && IsSpace(fields[last - 1])) --last;
  // Only white space followed the numbers, so there is no name; `reference` is left untouched on
  // every failure.
  if (first == last) return false;
  // Aggregate order is x, y, z, then a to i, which matches the record's position-then-matrix
  // layout.
  reference.transform = Transform{n[0], n[1], n[2], n[3],  n[4],  n[5],
                                  n[6], n[7], n[8], n[9], n[10], n[11]};
  reference.name = fields.substr(first, last - first);
  return true;
}

Point3 Place(const Transform& t, const Point3& p) {
  return Point3{((t.a * p.x + t.b * p.y) + t.c * p.z) + t.x,
                ((t.d * p.x + t.e * p.y) + t.f * p.z) + t.y,
                ((t.g * p.x + t.h * p.y) + t.i * p.z) + t.z};
}

double Determinant(const Transform& t) {
  return t.a * (t.e * t.i - t.f * t.h) - t.b * (t.d * t.i - t.f * t.g) +
         t.c * (t.d * t.h - t.e * t.g);
}
