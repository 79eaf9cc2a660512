#include "ldraw/surface_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ldraw/reference.h"
#include "testing/case_table.h"
#include "testing/ldraw_text.h"
#include "testing/load_error_case.h"
#include "testing/memory_library.h"
#include "testing/splitmix64.h"

namespace {

using vantrel_testing::LoadErrorCase;
using vantrel_testing::Moved;
using vantrel_testing::Repeat;

// A surface resolved through a library in memory.
struct Resolved {
  LoadResult load;
  ReadResult read = ReadResult::kOk;
  std::size_t count = 0;  // TriangleCount()
  LargeVector<Triangle> triangles;
};

Resolved Resolve(const std::string& surface, MemoryLibrary& library,
                 std::size_t limit = kTriangleLimit) {
  Resolved r;
  TextReader in{std::string_view(surface)};
  SurfaceFiles files;
  r.load = files.Load(in, "surface.ldr", &library, limit);
  if (r.load.status != LoadStatus::kOk) return r;
  r.count = files.TriangleCount();
  SurfaceSet surfaces;
  r.read = files.Expand(surfaces);
  r.triangles = std::move(surfaces.triangles);
  return r;
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

::testing::AssertionResult SameTriangle(const Triangle& got,
                                        const std::vector<double>& want) {
  const double g[9] = {got.a.x, got.a.y, got.a.z, got.b.x, got.b.y,
                       got.b.z, got.c.x, got.c.y, got.c.z};
  for (int i = 0; i < 9; ++i) {
    if (!SameBits(g[i], want[static_cast<std::size_t>(i)])) {
      return ::testing::AssertionFailure()
             << "coordinate " << i << ": got " << std::hexfloat << g[i]
             << ", want " << want[static_cast<std::size_t>(i)];
    }
  }
  return ::testing::AssertionSuccess();
}

const std::string kTriangle = "3 16 0 0 0 1 0 0 0 1 0\n";

// --------------------------------------------------------------- placing

TEST(SurfaceFiles, ReferencesStandInTheirPlaceDepthFirst) {
  MemoryLibrary library;
  library.Add("a.dat", "3 16 1 0 0 0 1 0 0 0 1\n" + Moved(0, 0, 100, "b.dat") +
                           "3 16 2 0 0 0 2 0 0 0 2\n");
  library.Add("b.dat", "4 16 0 0 0 1 0 0 1 1 0 0 1 0\n");
  const Resolved r = Resolve(kTriangle + Moved(10, 0, 0, "a.dat") +
                                 "3 16 9 9 9 8 8 8 7 7 7\n",
                             library);
  ASSERT_EQ(r.load.status, LoadStatus::kOk);
  ASSERT_EQ(r.read, ReadResult::kOk);
  ASSERT_EQ(r.triangles.size(), 6u);
  EXPECT_EQ(r.count, 6u);
  EXPECT_TRUE(SameTriangle(r.triangles[0], {0, 0, 0, 1, 0, 0, 0, 1, 0}));
  EXPECT_TRUE(SameTriangle(r.triangles[1], {11, 0, 0, 10, 1, 0, 10, 0, 1}));
  // The quadrilateral's two triangles, moved by both references.
  EXPECT_TRUE(
      SameTriangle(r.triangles[2], {10, 0, 100, 11, 0, 100, 11, 1, 100}));
  EXPECT_TRUE(
      SameTriangle(r.triangles[3], {10, 0, 100, 11, 1, 100, 10, 1, 100}));
  EXPECT_TRUE(SameTriangle(r.triangles[4], {12, 0, 0, 10, 2, 0, 10, 0, 2}));
  EXPECT_TRUE(SameTriangle(r.triangles[5], {9, 9, 9, 8, 8, 8, 7, 7, 7}));
}

// Three levels of references whose numbers are not exact in binary. The
// expected bits were computed apart from this code (Python floats, which are
// IEEE doubles without fused operations), applying the innermost transform
// first, each product and sum rounded on its own. Multiplying the three
// matrices first would change six of the nine coordinates.
TEST(SurfaceFiles, NestedTransformsApplyOneAtATimeInnermostFirst) {
  MemoryLibrary library;
  library.Add("a.dat",
              "1 16 -0.35 7.1 2.2 1.7 0.1 -0.3 -0.2 0.45 1.9 0.3 -1.1 0.6 "
              "s\\b.dat\n");
  library.Add("s/b.dat",
              "1 16 0.01 0.02 -0.03 0.3 0.3 0.4 -0.5 0.1 0.6 0.7 -0.8 0.9 "
              "48\\c.dat\n");
  library.Add("48/c.dat", "3 16 0.1 0.2 0.3 1.7 -2.9 3.3 -4.1 5.5 0.7\n");
  const Resolved r = Resolve(
      "1 16 1.5 -2.25 0.1 0.3 -0.7 1.1 0.9 0.2 -0.4 0.6 1.3 0.8 a.dat\n",
      library);
  ASSERT_EQ(r.load.status, LoadStatus::kOk);
  ASSERT_EQ(r.triangles.size(), 1u);
  EXPECT_TRUE(SameTriangle(
      r.triangles[0],
      {-0x1.4ebb98c7e2820p+0, -0x1.a3404ea4a8c16p+0, 0x1.6f37b4a2339c1p+3,
       -0x1.99182a9930bdbp+2, -0x1.005bc01a36e30p+0, 0x1.d83afb7e90ff9p+4,
       0x1.0b0f27bb2ff40p-4, 0x1.b318fc5048170p+0, -0x1.e66b50b0f27bdp+2}));
}

// ------------------------------------------------------------ orientation

// The sub-file's triangle (A, B, C) = ((0,0,0), (1,0,0), (0,1,0)) either
// stays or comes out as (A, C, B). Quadrilaterals reverse both halves.
struct OrientationCase {
  const char* name;
  std::string surface;
  std::string subfile;           // x.dat
  std::vector<bool> reversed;    // per triangle of the result
};

const std::string kRef = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 x.dat\n";
const std::string kMirrored = "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 x.dat\n";
const std::string kFlat = "1 16 0 0 0 1 0 0 0 0 0 0 0 1 x.dat\n";
const std::string kInvertNext = "0 BFC INVERTNEXT\n";

const OrientationCase kOrientationCases[] = {
    {"uncertified", kRef, kTriangle, {false}},
    {"uncertified_winding_statement_ignored", kRef,
     "0 BFC CW\n" + kTriangle, {false}},
    {"certified_ccw", kRef, "0 BFC CERTIFY CCW\n" + kTriangle, {false}},
    {"certified_cw", kRef, "0 BFC CERTIFY CW\n" + kTriangle, {true}},
    {"winding_changes_within_file", kRef,
     "0 BFC CERTIFY\n" + kTriangle + "0 BFC CW\n" + kTriangle +
         "0 BFC CLIP CCW\n" + kTriangle + "0 BFC NOCLIP\n" + kTriangle +
         "0 BFC CW CLIP\n" + kTriangle,
     {false, true, false, false, true}},
    {"nocertify_ends_certification", kRef,
     "0 BFC CERTIFY CW\n" + kTriangle + "0 BFC NOCERTIFY\n" + kTriangle,
     {true, false}},
    {"mirrored", kMirrored, kTriangle, {true}},
    {"flat_matrix_is_not_mirrored", kFlat, kTriangle, {false}},
    {"inverted", kInvertNext + kRef, kTriangle, {true}},
    {"inverted_and_mirrored", kInvertNext + kMirrored, kTriangle, {false}},
    {"mirrored_certified_cw", kMirrored, "0 BFC CERTIFY CW\n" + kTriangle,
     {false}},
    {"inverted_through_comments", kInvertNext + "0 a comment\n\n" + kRef,
     kTriangle, {true}},
    // INVERTNEXT is spent by the next record of type 1 to 5.
    {"spent_by_a_triangle", kInvertNext + kTriangle + kRef, kTriangle,
     {false, false}},
    {"spent_by_a_line", kInvertNext + "2 24 0 0 0 1 1 1\n" + kRef, kTriangle,
     {false}},
    {"spent_by_an_optional_line",
     kInvertNext + "5 24 0 0 0 1 1 1 0 1 0 1 0 0\n" + kRef, kTriangle,
     {false}},
    {"spent_by_a_malformed_reference",
     kInvertNext + "1 16 0 0 0 1 0 0 0 1 0 0 0 x.dat\n" + kRef, kTriangle,
     {false}},
    {"not_spent_by_type_6", kInvertNext + "6 16 1 2 3\n" + kRef, kTriangle,
     {true}},
    {"spent_by_an_empty_reference",
     kInvertNext + "1 16 0 0 0 1 0 0 0 1 0 0 0 1 empty.dat\n" + kRef,
     kTriangle, {false}},
    // The surface file follows the same rule.
    {"surface_certified_cw", "0 BFC CERTIFY CW\n" + kTriangle + kRef,
     kTriangle, {true, false}},
    // A file's winding is its own: it neither reaches into its sub-files
    // nor comes back from them.
    {"winding_not_inherited", "0 BFC CERTIFY CW\n" + kRef + kTriangle,
     kTriangle, {false, true}},
    {"winding_not_returned", "0 BFC CERTIFY\n" + kRef + kTriangle,
     "0 BFC CERTIFY CW\n" + kTriangle, {true, false}},
    {"quadrilateral", kInvertNext + kRef, "4 16 0 0 0 1 0 0 1 1 0 0 1 0\n",
     {true, true}},
};

class OrientationTest : public testing::TestWithParam<OrientationCase> {};

TEST_P(OrientationTest, ReversesOnAnOddCount) {
  const OrientationCase& c = GetParam();
  MemoryLibrary library;
  library.Add("x.dat", c.subfile);
  library.Add("empty.dat", "0 nothing here\n");
  const Resolved r = Resolve(c.surface, library);
  ASSERT_EQ(r.load.status, LoadStatus::kOk);
  ASSERT_EQ(r.triangles.size(), c.reversed.size());
  for (std::size_t i = 0; i < r.triangles.size(); ++i) {
    const Triangle& t = r.triangles[i];
    // The first corner stays; the second and third change places.
    const bool quad_second_half = t.b.x == 1 && t.b.y == 1;
    const bool reversed = quad_second_half ? t.c.x == 1 : t.b.y == 1;
    EXPECT_EQ(reversed, c.reversed[i]) << "triangle " << i;
  }
}

VANTREL_CASE_TABLE(OrientationTest, OrientationCase, kOrientationCases);

TEST(SurfaceFiles, ReversedQuadrilateralGivesQ1Q3Q2AndQ1Q4Q3) {
  MemoryLibrary library;
  library.Add("q.dat", "0 BFC CERTIFY CW\n4 16 1 0 0 2 0 0 3 0 0 4 0 0\n");
  const Resolved r =
      Resolve("1 16 0 0 0 1 0 0 0 1 0 0 0 1 q.dat\n", library);
  ASSERT_EQ(r.triangles.size(), 2u);
  EXPECT_TRUE(SameTriangle(r.triangles[0], {1, 0, 0, 3, 0, 0, 2, 0, 0}));
  EXPECT_TRUE(SameTriangle(r.triangles[1], {1, 0, 0, 4, 0, 0, 3, 0, 0}));
}

// Orientation through several levels of sub-files, each case with the
// triangles it must give written out. x.dat holds the triangle A = (0,0,0),
// B = (1,0,0), C = (0,1,0), whose normal (B - A) x (C - A) is +z; a
// reversed triangle is (A', C', B'), A' being where A is placed. Each point
// below is placed by hand as ((a x + b y) + c z) + x0: with these matrices
// every product is 0, 1 or -1 times a coordinate, so no sum rounds, and
// every coordinate ends with + 0 from the record's position, so a -0 never
// stays.
struct NestedOrientationCase {
  const char* name;
  std::string surface;
  std::vector<std::pair<std::string, std::string>> files;  // besides x.dat
  std::vector<std::vector<double>> triangles;  // a, b, c: x y z each
};

const NestedOrientationCase kNestedOrientationCases[] = {
    // Two mirrors cancel: m.dat mirrors y (C goes to (0,-1,0)), the surface
    // mirrors x (B goes to (-1,0,0)). The image has the normal
    // (-1,0,0) x (0,-1,0) = +z, as the corners in their order: not reversed.
    {"nested_mirrors_cancel", "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 m.dat\n",
     {{"m.dat", "1 16 0 0 0 1 0 0 0 -1 0 0 0 1 x.dat\n"}},
     {{0, 0, 0, -1, 0, 0, 0, -1, 0}}},
    // Three mirrors (x, y and z, one per level) leave one reversal.
    {"three_nested_mirrors_reverse", "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 m.dat\n",
     {{"m.dat", "1 16 0 0 0 1 0 0 0 -1 0 0 0 1 n.dat\n"},
      {"n.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 -1 x.dat\n"}},
     {{0, 0, 0, 0, -1, 0, -1, 0, 0}}},
    // INVERTNEXT in the surface file reverses the triangles two levels
    // below it, placed by both references (m.dat moves x.dat by 10 in x,
    // the surface moves m.dat by 100 in z).
    {"invertnext_two_levels_up",
     "0 BFC INVERTNEXT\n1 16 0 0 100 1 0 0 0 1 0 0 0 1 m.dat\n",
     {{"m.dat", "1 16 10 0 0 1 0 0 0 1 0 0 0 1 x.dat\n"}},
     {{10, 0, 100, 10, 1, 100, 11, 0, 100}}},
    // INVERTNEXT two levels up and a mirror between: they cancel.
    {"invertnext_two_levels_up_and_mirror_between",
     "0 BFC INVERTNEXT\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 m.dat\n",
     {{"m.dat", "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 x.dat\n"}},
     {{0, 0, 0, -1, 0, 0, 0, 1, 0}}},
    // A rotation by 180 degrees about z: two entries -1, determinant +1.
    // B goes to (-1,0,0), C to (0,-1,0); the image's normal is +z, as the
    // corners in their order: not reversed.
    {"rotation_180_is_not_a_mirror", "1 16 0 0 0 -1 0 0 0 -1 0 0 0 1 x.dat\n",
     {},
     {{0, 0, 0, -1, 0, 0, 0, -1, 0}}},
    // A rotation by 90 degrees about y, rows (0 0 1) (0 1 0) (-1 0 0):
    // an entry -1 off the diagonal, determinant +1. B goes to (0,0,-1), C
    // stays: not reversed.
    {"rotation_90_is_not_a_mirror", "1 16 0 0 0 0 0 1 0 1 0 -1 0 0 x.dat\n",
     {},
     {{0, 0, 0, 0, 0, -1, 0, 1, 0}}},
    // The same rotation inside a mirror: one reversal, from the mirror.
    {"rotation_inside_a_mirror", "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 m.dat\n",
     {{"m.dat", "1 16 0 0 0 -1 0 0 0 -1 0 0 0 1 x.dat\n"}},
     {{0, 0, 0, 0, -1, 0, 1, 0, 0}}},
    // A clockwise winding in a file that is not certified changes nothing,
    // in whichever form it is stated, also in the surface file.
    {"cw_in_uncertified_subfile", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 w.dat\n",
     {{"w.dat", "0 BFC CW\n3 16 0 0 0 1 0 0 0 1 0\n"
                "0 BFC CW CLIP\n3 16 0 0 0 1 0 0 0 1 0\n"
                "0 BFC CLIP CW\n3 16 0 0 0 1 0 0 0 1 0\n"
                "0 BFC NOCLIP CW\n3 16 0 0 0 1 0 0 0 1 0\n"}},
     {{0, 0, 0, 1, 0, 0, 0, 1, 0},
      {0, 0, 0, 1, 0, 0, 0, 1, 0},
      {0, 0, 0, 1, 0, 0, 0, 1, 0},
      {0, 0, 0, 1, 0, 0, 0, 1, 0}}},
    {"cw_in_uncertified_surface",
     "0 BFC CW\n3 16 0 0 0 1 0 0 0 1 0\n"
     "1 16 0 0 0 1 0 0 0 1 0 0 0 1 x.dat\n",
     {},
     {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 0, 1, 0, 0, 0, 1, 0}}},
    // Certified and clockwise, then no longer certified: the winding
    // stays clockwise but reverses nothing.
    {"cw_after_nocertify", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 w.dat\n",
     {{"w.dat", "0 BFC CERTIFY CW\n3 16 0 0 0 1 0 0 0 1 0\n"
                "0 BFC NOCERTIFY\n0 BFC CW\n3 16 0 0 0 1 0 0 0 1 0\n"}},
     {{0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 1, 0}}},
};

class NestedOrientationTest
    : public testing::TestWithParam<NestedOrientationCase> {};

TEST_P(NestedOrientationTest, GivesTheTrianglesWrittenOut) {
  const NestedOrientationCase& c = GetParam();
  MemoryLibrary library;
  library.Add("x.dat", kTriangle);
  for (const auto& [name, text] : c.files) library.Add(name, text);
  const Resolved r = Resolve(c.surface, library);
  ASSERT_EQ(r.load.status, LoadStatus::kOk);
  ASSERT_EQ(r.triangles.size(), c.triangles.size());
  for (std::size_t i = 0; i < r.triangles.size(); ++i)
    EXPECT_TRUE(SameTriangle(r.triangles[i], c.triangles[i])) << "triangle " << i;
}

VANTREL_CASE_TABLE(NestedOrientationTest, NestedOrientationCase,
                   kNestedOrientationCases);

// ----------------------------------------------------------------- errors

const LoadErrorCase kErrorCases[] = {
    {"missing", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 S\\Gone.DAT\n", {},
     LoadStatus::kNotFound, "S\\Gone.DAT", "surface.ldr", 1},
    {"missing_deeper",
     Moved(0, 0, 0, "a.dat"),
     {{"a.dat", kTriangle + Moved(0, 0, 0, "b.dat")},
      {"b.dat", "0 b\r\n\r\n" + Moved(0, 0, 0, "my gone file.dat")}},
     LoadStatus::kNotFound, "my gone file.dat", "b.dat", 3},
    {"refers_to_itself", "", {{"a.dat", Moved(0, 0, 0, "A.DAT")}},
     LoadStatus::kCycle, "A.DAT"},
    {"cycle_of_three", Moved(0, 0, 0, "a.dat"),
     {{"a.dat", Moved(0, 0, 0, "b.dat")},
      {"b.dat", Moved(0, 0, 0, "c.dat")},
      {"c.dat", kTriangle + Moved(0, 0, 0, "a.DAT")}},
     LoadStatus::kCycle, "a.DAT"},
    {"surface_referred_to_by_its_path", Moved(0, 0, 0, "a.dat"),
     {{"a.dat", Moved(0, 0, 0, "surface.ldr")}, {"surface.ldr", ""}},
     LoadStatus::kCycle, "surface.ldr"},
    // Depth first: the error inside the first reference comes before one
    // in a later reference of the surface file.
    {"first_error_depth_first",
     Moved(0, 0, 0, "a.dat") + Moved(0, 0, 0, "missing.dat"),
     {{"a.dat", Moved(0, 0, 0, "a.dat")}},
     LoadStatus::kCycle, "a.dat"},
    // Every reference is followed, also where the triangles are already
    // past the limit, and also to a file that yields nothing.
    {"missing_after_the_limit",
     Repeat(kTriangle, 1001) + Moved(0, 0, 0, "missing.dat"), {},
     LoadStatus::kNotFound, "missing.dat", "surface.ldr", 1002},
    {"cycle_without_triangles", Moved(0, 0, 0, "a.dat"),
     {{"a.dat", Moved(0, 0, 0, "b.dat")}, {"b.dat", Moved(0, 0, 0, "a.dat")}},
     LoadStatus::kCycle, "a.dat"},
    {"unreadable", Moved(0, 0, 0, "p\\Bad.dat"), {{"p/bad.dat", kTriangle}},
     LoadStatus::kUnreadable, "p/bad.dat"},
};

class LoadErrorTest : public testing::TestWithParam<LoadErrorCase> {};

TEST_P(LoadErrorTest, StopsAtTheFirst) {
  const LoadErrorCase& c = GetParam();
  MemoryLibrary library;
  library.Add(c.files);
  library.MakeUnreadable("p/bad.dat");
  // "refers_to_itself" starts at a.dat itself.
  const std::string surface = c.top.empty() ? Moved(0, 0, 0, "a.dat") : c.top;
  const Resolved r = Resolve(surface, library);
  vantrel_testing::ExpectLoadError(r.load, c);
}

VANTREL_CASE_TABLE(LoadErrorTest, LoadErrorCase, kErrorCases);

// ------------------------------------------------------------ reading once

TEST(SurfaceFiles, ReadsEachFileOnceWhateverItsName) {
  MemoryLibrary library;
  library.Add("stud.dat", kTriangle);
  library.Add("s/side.dat", Repeat(Moved(0, 0, 0, "stud.dat"), 20) +
                                Moved(1, 0, 0, "STUD.DAT"));
  const Resolved r = Resolve(Moved(0, 0, 0, "s\\side.dat") +
                                 Moved(0, 5, 0, "S/Side.dat") +
                                 Moved(0, 9, 0, "Stud.dat"),
                             library);
  ASSERT_EQ(r.load.status, LoadStatus::kOk);
  EXPECT_EQ(r.triangles.size(), 43u);
  EXPECT_EQ(library.reads("stud.dat"), 1);
  EXPECT_EQ(library.reads("s/side.dat"), 1);
}

TEST(SurfaceFiles, ListsTheSubfilesInTheOrderRead) {
  MemoryLibrary library;
  library.Add("a.dat", Moved(0, 0, 0, "c.dat") + Moved(0, 0, 0, "b.dat"));
  library.Add("b.dat", "");
  library.Add("c.dat", kTriangle);
  const std::string surface = Moved(0, 0, 0, "a.dat") + Moved(0, 0, 0, "b.dat");
  TextReader in{std::string_view(surface)};
  SurfaceFiles files;
  ASSERT_EQ(files.Load(in, "surface.ldr", &library, kTriangleLimit).status,
            LoadStatus::kOk);
  EXPECT_EQ(files.SubfilePaths(),
            (std::vector<std::string>{"a.dat", "c.dat", "b.dat"}));
}

// ----------------------------------------------------------------- limits

struct LimitCase {
  const char* name;
  std::string surface;
  std::size_t limit;
  ReadResult read;
  std::size_t count;  // TriangleCount(): at most limit + 1
};

// e1.dat holds ten references to one.dat, which holds one triangle; e2.dat
// ten references to e1.dat; and so on up to e9.dat, 10^9 triangles.
// z1.dat to z9.dat are the same over zero.dat, which holds none.
const LimitCase kLimitCases[] = {
    {"limit_reached", Repeat(Moved(0, 0, 0, "e3.dat"), 1), 1000,
     ReadResult::kOk, 1000},
    {"limit_passed_by_one", Repeat(Moved(0, 0, 0, "e3.dat"), 1) + kTriangle,
     1000, ReadResult::kLimitExceeded, 1001},
    {"quadrilateral_from_999_to_1001",
     Repeat(Moved(0, 0, 0, "one.dat"), 999) + "4 16 0 0 0 1 0 0 1 1 0 0 1 0\n",
     1000, ReadResult::kLimitExceeded, 1001},
    {"own_triangles_past_the_limit", Repeat(kTriangle, 5000), 1000,
     ReadResult::kLimitExceeded, 1001},
    // A billion triangles: counted, not produced.
    {"reference_bomb", Moved(0, 0, 0, "e9.dat"), 1000,
     ReadResult::kLimitExceeded, 1001},
    {"reference_bomb_lifted_limit", Moved(0, 0, 0, "e9.dat"), kLiftedLimit,
     ReadResult::kLimitExceeded, kLiftedLimit + 1u},
    {"other_limit_reached", Repeat(Moved(0, 0, 0, "e3.dat"), 10), 10000,
     ReadResult::kOk, 10000},
    // A billion references to files that yield nothing, then one triangle.
    {"empty_bomb", Moved(0, 0, 0, "z9.dat") + kTriangle, 1000, ReadResult::kOk,
     1},
};

class LimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(LimitTest, CountsBeforeProducing) {
  const LimitCase& c = GetParam();
  MemoryLibrary library;
  library.Add("one.dat", kTriangle);
  library.Add("zero.dat", "0 nothing\n");
  library.AddPowersOfTen("e", "one.dat", 9);
  library.AddPowersOfTen("z", "zero.dat", 9);
  const Resolved r = Resolve(c.surface, library, c.limit);
  ASSERT_EQ(r.load.status, LoadStatus::kOk);
  EXPECT_EQ(r.count, c.count);
  EXPECT_EQ(r.read, c.read);
  EXPECT_EQ(r.triangles.size(), c.read == ReadResult::kOk ? c.count : 0u);
}

VANTREL_CASE_TABLE(LimitTest, LimitCase, kLimitCases);

}  // namespace

namespace {

// The surface file's own records of type 3 or 4 that give no triangle are
// counted, from the text line of the first; a sub-file's are not.
TEST(SurfaceFiles, CountsTheSurfaceFilesUnreadRecordsOnly) {
  MemoryLibrary library;
  library.Add("a.dat", "3 16 1,5 0 0 1 0 0 0 1 0\n" + kTriangle);
  const std::string surface = "0 x\n" + Moved(0, 0, 0, "a.dat") +
                              "4 16 0 0 0 1 0 0 1 1 0\n" + kTriangle +
                              "3 16 nan 0 0 1 0 0 0 1 0\n";
  TextReader in{std::string_view(surface)};
  SurfaceFiles files;
  ASSERT_EQ(files.Load(in, "surface.ldr", &library, kTriangleLimit).status,
            LoadStatus::kOk);
  SurfaceSet surfaces;
  ASSERT_EQ(files.Expand(surfaces), ReadResult::kOk);
  EXPECT_EQ(surfaces.triangles.size(), 2u);
  EXPECT_EQ(surfaces.unread.count, 2);
  EXPECT_EQ(surfaces.unread.first_line, 3);
}

// Random libraries in which files stand many times, at many depths, some
// mirrored: the surface against a resolver of its own, written from the
// definition (each file's triangles in order, each reference's file
// resolved, then placed point by point and reversed where it mirrors), to
// the bit. Files refer only to files after them, so there is no cycle; the
// decimals of the transforms are not binary fractions, so every placement
// rounds, and a point placed differently would show.
class RandomLibrary {
 public:
  RandomLibrary(std::uint64_t seed, int files) : random_(seed) {
    for (int f = 0; f < files; ++f) {
      File& file = files_.emplace_back();
      const int records = 1 + static_cast<int>(random_.Next() % 6);
      for (int r = 0; r < records; ++r) {
        const bool reference = f + 1 < files && random_.Next() % 3 != 0;
        if (reference) {
          const int to = f + 1 + static_cast<int>(
                                     random_.Next() % static_cast<std::uint64_t>(
                                                          files - f - 1));
          std::string text = "1 16";
          for (int i = 0; i < 12; ++i) {
            text += ' ';
            text += Decimal(i >= 3);
          }
          text += ' ';
          text += Name(to);
          text += '\n';
          file.text += text;
          file.records.push_back({to, Parse(text)});
        } else {
          std::string text = "3 16";
          for (int i = 0; i < 9; ++i) {
            text += ' ';
            text += Decimal(false);
          }
          text += "\n";
          file.text += text;
          file.records.push_back({-1, Parse(text)});
        }
      }
    }
  }

  void AddTo(MemoryLibrary& library) const {
    for (std::size_t f = 1; f < files_.size(); ++f)
      library.Add(Name(static_cast<int>(f)), files_[f].text);
  }
  const std::string& top() const { return files_[0].text; }

  // What file `f` yields, in its own coordinates.
  std::vector<Triangle> Yield(int f) const {
    std::vector<Triangle> out;
    for (const Record& r : files_[static_cast<std::size_t>(f)].records) {
      if (r.file < 0) {
        out.push_back({{r.v[0], r.v[1], r.v[2]},
                       {r.v[3], r.v[4], r.v[5]},
                       {r.v[6], r.v[7], r.v[8]}});
        continue;
      }
      const Transform t{r.v[0], r.v[1], r.v[2], r.v[3],  r.v[4], r.v[5],
                        r.v[6], r.v[7], r.v[8], r.v[9], r.v[10], r.v[11]};
      const bool mirrors = Determinant(t) < 0.0;
      for (const Triangle& tri : Yield(r.file)) {
        const Point3 a = Place(t, tri.a), b = Place(t, tri.b),
                     c = Place(t, tri.c);
        out.push_back(mirrors ? Triangle{a, c, b} : Triangle{a, b, c});
      }
    }
    return out;
  }

 private:
  struct Record {
    int file;               // the file referred to, or -1: a triangle
    std::vector<double> v;  // the numbers after the colour
  };
  struct File {
    std::string text;
    std::vector<Record> records;
  };

  static std::string Name(int file) {
    std::string name = "f";
    name += std::to_string(file);
    name += ".dat";
    return name;
  }

  // A decimal with up to three places (a matrix entry from -1.5 to 1.5, a
  // coordinate from -20 to 20), often not a binary fraction.
  std::string Decimal(bool matrix) {
    const std::uint64_t span = matrix ? 3000 : 40000;
    const std::uint64_t n = random_.Next() % (span + 1);
    const bool negative = n < span / 2;
    const std::uint64_t magnitude = negative ? span / 2 - n : n - span / 2;
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / 1000);
    text += '.';
    text += static_cast<char>('0' + magnitude / 100 % 10);
    text += static_cast<char>('0' + magnitude / 10 % 10);
    text += static_cast<char>('0' + magnitude % 10);
    return text;
  }

  // The numbers of a record after its type and colour.
  static std::vector<double> Parse(const std::string& text) {
    std::vector<double> v;
    const char* p = text.c_str();
    char* end = nullptr;
    std::strtol(p, &end, 10);  // the type
    std::strtol(end, &end, 10);  // the colour
    for (;;) {
      const char* before = end;
      const double value = std::strtod(before, &end);
      if (end == before) break;
      v.push_back(value);
    }
    return v;
  }

  SplitMix64 random_;
  std::vector<File> files_;
};

TEST(SurfaceFiles, FilesStandingManyTimesResolveToTheBitsOfEachPlacement) {
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    const RandomLibrary random(seed, 7);
    MemoryLibrary library;
    random.AddTo(library);
    const Resolved r = Resolve(random.top(), library);
    ASSERT_EQ(r.load.status, LoadStatus::kOk) << "seed " << seed;
    ASSERT_EQ(r.read, ReadResult::kOk) << "seed " << seed;
    const std::vector<Triangle> want = random.Yield(0);
    ASSERT_EQ(r.triangles.size(), want.size()) << "seed " << seed;
    for (std::size_t i = 0; i < want.size(); ++i) {
      const Triangle& w = want[i];
      ASSERT_TRUE(SameTriangle(r.triangles[i], {w.a.x, w.a.y, w.a.z, w.b.x,
                                                 w.b.y, w.b.z, w.c.x, w.c.y,
                                                 w.c.z}))
          << "seed " << seed << ", triangle " << i;
    }
  }
}

}  // namespace
