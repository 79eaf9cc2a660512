/*
 * Table test for ScanSurfaceElement. Each case's triangles are flattened to nine coordinates and
 * compared in order. Records that are not complete surface elements must return false and leave
 * the element untouched.
 */
#include "ldraw/element.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "testing/case_table.h"

namespace {

using Corners = std::array<double, 9>;

// Corner order is a, b, c, so a reversed triangle shows its b and c swapped.
Corners CornersOf(const Triangle& t) {
  return {t.a.x, t.a.y, t.a.z, t.b.x, t.b.y, t.b.z, t.c.x, t.c.y, t.c.z};
}

struct ElementCase {
  const char* name;
  int type;
  std::string fields;  // after the type
  bool reversed;
  std::vector<Corners> triangles;  // empty: not a surface element
};

// Corners are numbered 1 to 12 so each triangle's row shows which corners it took; for example,
// the reversed row 1 2 3 7 8 9 4 5 6 is (q1, q3, q2).
const ElementCase kElementCases[] = {
    {"triangle", 3, " 16 1 2 3 4 5 6 7 8 9", false,
     {{1, 2, 3, 4, 5, 6, 7, 8, 9}}},
    {"triangle_reversed", 3, " 16 1 2 3 4 5 6 7 8 9", true,
     {{1, 2, 3, 7, 8, 9, 4, 5, 6}}},
    // q1 q2 q3 q4 -> (q1, q2, q3), (q1, q3, q4).
    {"quadrilateral", 4, " 16 1 2 3 4 5 6 7 8 9 10 11 12", false,
     {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 7, 8, 9, 10, 11, 12}}},
    // Reversed: (q1, q3, q2), (q1, q4, q3), the same two halves.
    {"quadrilateral_reversed", 4, " 16 1 2 3 4 5 6 7 8 9 10 11 12", true,
     {{1, 2, 3, 7, 8, 9, 4, 5, 6}, {1, 2, 3, 10, 11, 12, 7, 8, 9}}},
    {"direct_colour", 3, " 0x2FF0000 1 2 3 4 5 6 7 8 9", false,
     {{1, 2, 3, 4, 5, 6, 7, 8, 9}}},
    {"text_after_the_corners", 3, " 16 1 2 3 4 5 6 7 8 9 more", false,
     {{1, 2, 3, 4, 5, 6, 7, 8, 9}}},
    {"quadrilateral_missing_a_coordinate", 4,
     " 16 1 2 3 4 5 6 7 8 9 10 11", false, {}},
    {"triangle_not_finite", 3, " 16 1 2 3 4 5 6 7 8 inf", false, {}},
    {"line", 2, " 24 1 2 3 4 5 6", false, {}},
    {"conditional_line", 5, " 24 1 2 3 4 5 6 7 8 9 10 11 12", false, {}},
    {"reference", 1, " 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", false, {}},
};

class ScanSurfaceElementTest : public testing::TestWithParam<ElementCase> {};

TEST_P(ScanSurfaceElementTest, GivesItsTriangles) {
  const ElementCase& c = GetParam();
  SurfaceElement element;
  // ScanSurfaceElement itself sets count only to 1 or 2, so -1 afterwards shows nothing was
  // written.
  element.count = -1;  // unchanged when the record is not an element
  const bool scanned =
      ScanSurfaceElement(c.type, c.fields, c.reversed, element);
  EXPECT_EQ(scanned, !c.triangles.empty());
  if (!scanned) {
    EXPECT_EQ(element.count, -1);
    return;
  }
  std::vector<Corners> got;
  // Only the first `count` triangles belong to the element.
  for (int i = 0; i < element.count; ++i)
    got.push_back(CornersOf(element.triangles[i]));
  EXPECT_EQ(got, c.triangles);
}

VANTREL_CASE_TABLE(ScanSurfaceElementTest, ElementCase, kElementCases);

}  // namespace
