#include "ldraw/surface_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"
#include "testing/case_table.h"
#include "testing/ldraw_text.h"
#include "testing/memory_library.h"

// The surface file read without a library: the rules of its records, which
// hold for every file read with one too (surface_files_test.cc).

namespace {

using vantrel_testing::Bits;
using vantrel_testing::kByteOrderMark;
using vantrel_testing::LongComment;
using vantrel_testing::Repeat;

using TriangleCoordinates = std::array<double, 9>;

std::vector<TriangleCoordinates> Coordinates(const SurfaceSet& surfaces) {
  std::vector<TriangleCoordinates> out;
  for (const Triangle& t : surfaces.triangles)
    out.push_back({t.a.x, t.a.y, t.a.z, t.b.x, t.b.y, t.b.z, t.c.x, t.c.y,
                   t.c.z});
  return out;
}

// The surface file's triangles appended to `surfaces`, its references not
// followed: SurfaceFiles with no source, which reads nothing when loaded.
ReadResult ReadUnfollowed(TextReader& in, SurfaceSet& surfaces,
                          std::size_t limit = kTriangleLimit) {
  SurfaceFiles files;
  const LoadResult loaded = files.Load(in, "surface.ldr", nullptr, limit);
  EXPECT_EQ(loaded.status, LoadStatus::kOk);
  EXPECT_TRUE(files.SubfilePaths().empty());
  return files.Expand(surfaces);
}

const std::string kTriangle = "3 16 1 2 3 4 5 6 7 8 9\n";
const std::string kQuadrilateral = "4 16 1 2 3 4 5 6 7 8 9 10 11 12\n";
const std::string kLine = "2 24 1 2 3 4 5 6\n";
constexpr TriangleCoordinates kTriangleRead = {1, 2, 3, 4, 5, 6, 7, 8, 9};

struct SurfaceCase {
  const char* name;
  std::string input;
  std::vector<TriangleCoordinates> expected;
  std::int64_t references = 0;  // type-1 records passed over
};

const SurfaceCase kSurfaceCases[] = {
    {"empty", "", {}},
    {"triangle", kTriangle, {kTriangleRead}},
    {"last_line_without_line_end", "3 16 1 2 3 4 5 6 7 8 9", {kTriangleRead}},
    {"indented_with_tabs_and_spaces", "\t \t 3 16 1 2 3 4 5 6 7 8 9\n",
     {kTriangleRead}},
    {"signed_and_zero_padded_type",
     "+3 16 1 2 3 4 5 6 7 8 9\n003 16 1 2 3 4 5 6 7 8 9\n",
     {kTriangleRead, kTriangleRead}},
    {"fields_separated_by_tabs", "3\t16\t1\t2\t3\t4\t5\t6\t7\t8\t9\n",
     {kTriangleRead}},
    {"crlf_line_end_is_white_space", "3 16 1 2 3 4 5 6 7 8 9\r\n",
     {kTriangleRead}},
    {"number_forms", "3 16 -1.5 .25 1e1 0x1p3 +2 -0 1. 7 8.5\n",
     {{-1.5, 0.25, 10, 8, 2, -0.0, 1, 7, 8.5}}},
    // q1 q2 q3 q4 -> (q1, q2, q3), (q1, q3, q4).
    {"quadrilateral_split",
     kQuadrilateral,
     {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 7, 8, 9, 10, 11, 12}}},
    {"file_order_kept",
     "3 16 0 0 0 1 0 0 0 1 0\n" + kQuadrilateral + "3 16 9 9 9 8 8 8 7 7 7\n",
     {{0, 0, 0, 1, 0, 0, 0, 1, 0},
      {1, 2, 3, 4, 5, 6, 7, 8, 9},
      {1, 2, 3, 7, 8, 9, 10, 11, 12},
      {9, 9, 9, 8, 8, 8, 7, 7, 7}}},
    {"other_types_ignored",
     "0 Name: x.dat\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 y.dat\n2 24 1 2 3 4 5 6\n"
     "5 24 1 2 3 4 5 6 7 8 9 10 11 12\n\n   \nno type\n-3 16 1 2 3 4 5 6 7 8 "
     "9\n",
     {},
     1},
    // A record of type 1 is a sub-file reference whatever follows its type,
    // as for the other types: it is counted well-formed or not.
    {"references_well_formed_or_not",
     kByteOrderMark + "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n" + kTriangle +
         "1\n\t+01 16 x\n1x\n1.5 16 0 0 0\n",
     {kTriangleRead},
     5},
    {"not_references",
     "0 1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n-1 16\n10 16\n11\n"
     "4294967297 16\n" +
         std::string("\0" "1 16\n", 6) + "x 1\n",
     {}},
    // A direct colour is a colour; the coordinates after it are read.
    {"direct_colour", "3 0x2FF0000 1 2 3 4 5 6 7 8 9\n", {kTriangleRead}},
    {"direct_colour_capital_x", "4 0X2ff0000 1 2 3 4 5 6 7 8 9 10 11 12\n",
     {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 7, 8, 9, 10, 11, 12}}},
    {"colour_beyond_int", "3 99999999999 1 2 3 4 5 6 7 8 9\n",
     {kTriangleRead}},
    {"text_after_last_field_ignored", "3 16 1 2 3 4 5 6 7 8 9 10 x\n",
     {kTriangleRead}},
    // Records whose fields don't all convert, or with a coordinate that is
    // not finite, are not elements.
    {"missing_coordinate", "3 16 1 2 3 4 5 6 7 8\n", {}},
    {"missing_quadrilateral_corner", "4 16 1 2 3 4 5 6 7 8 9\n", {}},
    {"missing_colour", "3\n", {}},
    {"malformed_coordinate", "3 16 1 2 3 4 5 6 7 8 x\n", {}},
    {"decimal_comma", "3 16 1,5 2 3 4 5 6 7 8 9\n", {}},
    {"nan_coordinate", "3 16 1 2 3 nan 5 6 7 8 9\n", {}},
    {"infinite_coordinate", "3 16 1 2 3 4 5 6 7 8 -inf\n", {}},
    {"overflowing_coordinate", "4 16 1 2 3 4 5 6 7 8 9 10 11 1e999\n", {}},
    {"colour_is_not_a_number", "3 x 1 2 3 4 5 6 7 8 9\n", {}},
    {"type_glued_to_text", "3x 16 1 2 3 4 5 6 7 8 9\n", {}},
    // A type that doesn't fit an int is no type, even when its low 32 bits
    // would read 3 or 4.
    {"type_beyond_int", "4294967299 16 1 2 3 4 5 6 7 8 9\n", {}},
    {"negative_type_beyond_int",
     "-4294967292 16 1 2 3 4 5 6 7 8 9 10 11 12\n", {}},
    // Fields end at a NUL.
    {"nul_after_fields", std::string("3 16 1 2 3 4 5 6 7 8 9\0 x\n", 26),
     {kTriangleRead}},
    {"nul_inside_fields", std::string("3 16 1 2 3 4 5 6 7 8\0 9\n", 24), {}},
    // One line is one record, however long.
    {"long_comment", LongComment("3 16 1 2 3 4 5 6 7 8 9", 1500), {}},
    {"long_triangle",
     "3 16 1 2 3 4 5 6 7 8 9" + std::string(2000, ' ') + "3 16 0 0 0\n",
     {kTriangleRead}},
    // The byte-order mark opening a file is not part of the first record.
    {"byte_order_mark", kByteOrderMark + kTriangle, {kTriangleRead}},
    {"byte_order_mark_on_second_line",
     "0 x\n" + kByteOrderMark + kTriangle, {}},
};

class SurfaceRecordsTest : public testing::TestWithParam<SurfaceCase> {};

TEST_P(SurfaceRecordsTest, ReadsTriangles) {
  const SurfaceCase& c = GetParam();
  TextReader in(std::string_view(c.input), LineEnds::kLf);
  SurfaceSet surfaces;
  ASSERT_EQ(ReadUnfollowed(in, surfaces), ReadResult::kOk);
  EXPECT_EQ(Coordinates(surfaces), c.expected);
  EXPECT_EQ(Bits(Coordinates(surfaces)), Bits(c.expected));
  EXPECT_EQ(surfaces.unfollowed_references, c.references);
}

VANTREL_CASE_TABLE(SurfaceRecordsTest, SurfaceCase, kSurfaceCases);

TEST(SurfaceRecords, CrLfLineEnds) {
  const std::string input = "0 x\r\n3 16 1 2 3 4 5 6 7 8 9\r\n\x1a" + kTriangle;
  TextReader in(std::string_view(input), LineEnds::kCrLf);
  SurfaceSet surfaces;
  ASSERT_EQ(ReadUnfollowed(in, surfaces), ReadResult::kOk);
  EXPECT_EQ(Coordinates(surfaces),
            (std::vector<TriangleCoordinates>{kTriangleRead}));
}

// The limit of 1000 triangles, a quadrilateral counting two.
struct SurfaceLimitCase {
  const char* name;
  std::string input;
  ReadResult result;
  std::size_t stored;
  std::size_t limit = kTriangleLimit;
};

const SurfaceLimitCase kSurfaceLimitCases[] = {
    {"thousand_triangles", Repeat(kTriangle, 1000), ReadResult::kOk, 1000},
    {"thousand_and_one_triangles", Repeat(kTriangle, 1001),
     ReadResult::kLimitExceeded, 1000},
    {"five_hundred_quadrilaterals", Repeat(kQuadrilateral, 500),
     ReadResult::kOk, 1000},
    {"quadrilateral_from_998_to_1000",
     Repeat(kTriangle, 998) + kQuadrilateral, ReadResult::kOk, 1000},
    {"quadrilateral_from_999_to_1001",
     Repeat(kTriangle, 999) + kQuadrilateral, ReadResult::kLimitExceeded, 999},
    {"triangle_after_limit_reached",
     Repeat(kQuadrilateral, 500) + "0 x\n" + kTriangle,
     ReadResult::kLimitExceeded, 1000},
    // Records that are not elements don't count.
    {"non_elements_after_limit_reached",
     Repeat(kTriangle, 1000) + "0 x\n" + kLine + "3 16 1 2 3\n" +
         "3 16 1 2 3 4 5 6 7 8 nan\n" +
         LongComment("3 16 1 2 3 4 5 6 7 8 9", 1200),
     ReadResult::kOk, 1000},
    // Another limit, as --no-limits sets.
    {"past_a_lower_limit", Repeat(kTriangle, 4), ReadResult::kLimitExceeded,
     3, 3},
    {"quadrilateral_past_a_higher_limit",
     Repeat(kTriangle, 1499) + kQuadrilateral, ReadResult::kLimitExceeded,
     1499, 1500},
    {"within_a_higher_limit", Repeat(kTriangle, 1500), ReadResult::kOk, 1500,
     1500},
};

class SurfaceRecordsLimitTest
    : public testing::TestWithParam<SurfaceLimitCase> {};

TEST_P(SurfaceRecordsLimitTest, CountsTriangles) {
  const SurfaceLimitCase& c = GetParam();
  TextReader in(std::string_view(c.input), LineEnds::kLf);
  SurfaceSet surfaces;
  EXPECT_EQ(ReadUnfollowed(in, surfaces, c.limit), c.result);
  EXPECT_EQ(surfaces.triangles.size(), c.stored);
}

VANTREL_CASE_TABLE(SurfaceRecordsLimitTest, SurfaceLimitCase,
                   kSurfaceLimitCases);

// Records of type 3 or 4 that the reader can't read: how many, and the text
// line of the first.
struct UnreadCase {
  const char* name;
  std::string input;
  std::int64_t count;
  std::int64_t first_line;
  LineEnds line_ends = LineEnds::kLf;
};

const UnreadCase kUnreadCases[] = {
    {"surface_decimal_comma", kTriangle + "3 16 1,5 2 3 4 5 6 7 8 9\n", 1, 2},
    {"surface_quadrilateral_missing_a_field",
     "0 c\n" + kQuadrilateral + "4 16 1 2 3 4 5 6 7 8 9 10 11\n", 1, 3},
    {"surface_inf_twice",
     "3 16 inf 2 3 4 5 6 7 8 9\n" + kTriangle + "3 16 1 2 3 4 5 -inf 7 8 9\n",
     2, 1},
    {"surface_first_record", "3 16 1 2\n" + kTriangle, 1, 1},
    // The type is read after the byte-order mark.
    {"surface_byte_order_mark", kByteOrderMark + "3 16 1,5 2 3 4 5 6 7 8 9\n",
     1, 1},
    // A CR LF is one line end, read as Windows text or not; a lone CR is
    // none.
    {"surface_crlf_line_numbers", "0 a\r\n0 b\r\n\r\n3 16 x\r\n", 1, 4,
     LineEnds::kCrLf},
    {"surface_crlf_read_as_lf", "0 a\r\n0 b\r\n\r\n3 16 x\r\n", 1, 4},
    {"surface_lone_cr", "0 a\rb\n3 16 x\n", 1, 2},
    // "3.5" is type 3 by the reader's rule, and then no triangle.
    {"surface_type_with_a_fraction", "3.5 16 1 2 3 4 5 6 7 8 9\n", 1, 1},
    {"surface_other_types_not_counted",
     kTriangle + "2 24 bad\n5 24 bad\n1 16 bad\n0 3 16 bad\nthree 16\n\n", 0,
     0},
};

class SurfaceUnreadRecordsTest : public testing::TestWithParam<UnreadCase> {};

TEST_P(SurfaceUnreadRecordsTest, CountsThemFromTheFirst) {
  const UnreadCase& c = GetParam();
  TextReader in(std::string_view(c.input), c.line_ends);
  SurfaceSet surfaces;
  ASSERT_EQ(ReadUnfollowed(in, surfaces), ReadResult::kOk);
  EXPECT_EQ(surfaces.unread.count, c.count);
  EXPECT_EQ(surfaces.unread.first_line, c.first_line);
}

VANTREL_CASE_TABLE(SurfaceUnreadRecordsTest, UnreadCase, kUnreadCases);

// ------------------------------------------------- followed or not followed

// A certified clockwise surface file's own triangles face as their corners
// say where references are not followed; followed, the orientation rule
// reverses them (surface_files_test.cc).
TEST(SurfaceRecords, WindingOnlyWhereReferencesAreFollowed) {
  const std::string input = "0 BFC CERTIFY CW\n" + kTriangle;
  TextReader plain_in(std::string_view(input), LineEnds::kLf);
  SurfaceSet plain;
  ASSERT_EQ(ReadUnfollowed(plain_in, plain), ReadResult::kOk);
  EXPECT_EQ(Coordinates(plain),
            (std::vector<TriangleCoordinates>{kTriangleRead}));

  TextReader followed_in(std::string_view(input), LineEnds::kLf);
  MemoryLibrary library;
  SurfaceFiles files;
  ASSERT_EQ(files.Load(followed_in, "surface.ldr", &library, kTriangleLimit)
                .status,
            LoadStatus::kOk);
  SurfaceSet followed;
  ASSERT_EQ(files.Expand(followed), ReadResult::kOk);
  EXPECT_EQ(Coordinates(followed), (std::vector<TriangleCoordinates>{
                                       {1, 2, 3, 7, 8, 9, 4, 5, 6}}));
  EXPECT_EQ(followed.unfollowed_references, 0);
}

// Without a library, the surface file is read as its triangles are
// produced, so a file that can't be read fails then; with one, it is read
// when loaded, and fails there, before anything is produced.
TEST(SurfaceRecords, ReadFailureWhereTheFileIsRead) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  const std::unique_ptr<std::FILE, Closer> plain_file(
      std::fopen(dir.string().c_str(), "rb"));
  if (plain_file == nullptr) GTEST_SKIP() << "a directory can't be opened here";
  TextReader plain_in(plain_file.get(), LineEnds::kLf);
  SurfaceFiles plain;
  EXPECT_EQ(plain.Load(plain_in, "dir", nullptr, kTriangleLimit).status,
            LoadStatus::kOk);
  SurfaceSet surfaces;
  EXPECT_EQ(plain.Expand(surfaces), ReadResult::kReadFailed);

  const std::unique_ptr<std::FILE, Closer> followed_file(
      std::fopen(dir.string().c_str(), "rb"));
  ASSERT_NE(followed_file, nullptr);
  TextReader followed_in(followed_file.get(), LineEnds::kLf);
  MemoryLibrary library;
  SurfaceFiles followed;
  const LoadResult loaded =
      followed.Load(followed_in, "dir", &library, kTriangleLimit);
  EXPECT_EQ(loaded.status, LoadStatus::kTopUnreadable);
  EXPECT_EQ(loaded.subject, "dir");
}

}  // namespace
