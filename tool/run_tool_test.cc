#include "tool/run_tool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "tool/run_error.h"
#include "trim/line_pass.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The records of `text` that are lines (type 2), in order, without their
// line ends (CR LF on Windows).
std::vector<std::string> LineRecords(const std::string& text) {
  std::vector<std::string> records;
  std::istringstream in(text);
  for (std::string record; std::getline(in, record);) {
    if (!record.empty() && record.back() == '\r') record.pop_back();
    if (record.rfind("2 ", 0) == 0) records.push_back(record);
  }
  return records;
}

class RunToolTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto tick =
        std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = fs::temp_directory_path() /
              ("vantrel_run_tool_" + std::to_string(tick));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs the tool in the test's folder with `args` after the program name,
  // the paths given relative to the folder; what it prints is `printed_`.
  int Run(std::vector<std::string> args) {
    const fs::path before = fs::current_path();
    fs::current_path(folder_);
    std::vector<char*> argv = {program_.data()};
    for (std::string& arg : args) argv.push_back(arg.data());
    printed_.clear();
    Console console(&printed_);
    const int code =
        RunTool(static_cast<int>(argv.size()), argv.data(), console);
    fs::current_path(before);
    return code;
  }

  std::string program_ = "vantrel";
  std::string printed_;
  fs::path folder_;
};

// A floor of 127 x 127 unit squares at z = 0, facing up (32,258
// triangles), and three upright lines through each square, from z = -1 to
// z = 1, each inside one triangle (1.6 MB of line file): large enough
// that the triangles are prepared beside the reading of the lines. Each
// line loses its half above the floor. The same bytes with the triangles
// prepared beside the reading (-j 2) and after it (-j 1).
TEST_F(RunToolTest, TrianglesPreparedBesideTheReadingOfTheLines) {
  constexpr int kSide = 127;
  std::string surface, lines;
  std::vector<std::string> expected;
  // Inside the triangle (x, y), (x + 1, y), (x + 1, y + 1) of each square.
  const char* const kInside[][2] = {{"500000", "250000"},
                                    {"750000", "500000"},
                                    {"750000", "250000"}};
  for (int x = 0; x < kSide; ++x) {
    for (int y = 0; y < kSide; ++y) {
      const std::string x0 = std::to_string(x), x1 = std::to_string(x + 1);
      const std::string y0 = std::to_string(y), y1 = std::to_string(y + 1);
      surface += "4 16 " + x0 + " " + y0 + " 0 " + x1 + " " + y0 + " 0 " +
                 x1 + " " + y1 + " 0 " + x0 + " " + y1 + " 0\n";
      for (const auto& inside : kInside) {
        const std::string px = x0 + "." + inside[0];
        const std::string py = y0 + "." + inside[1];
        lines += "2 24 " + px + " " + py + " -1 " + px + " " + py + " 1\n";
        expected.push_back("2 24 " + px + " " + py + " -1.000000 " + px + " " +
                           py + " 0.000000");
      }
    }
  }
  ASSERT_GE(2u * kSide * kSide, kBesideTriangles);
  ASSERT_GE(lines.size(), kBesideLineBytes);
  WriteAll(folder_ / "surface.ldr", surface);
  WriteAll(folder_ / "lines.ldr", lines);

  ASSERT_EQ(Run({"--no-limits", "-j", "2", "surface.ldr", "lines.ldr",
                 "beside.ldr"}),
            kExitSuccess);
  ASSERT_EQ(Run({"--no-limits", "-j", "1", "surface.ldr", "lines.ldr",
                 "after.ldr"}),
            kExitSuccess);
  const std::string beside = ReadAll(folder_ / "beside.ldr");
  EXPECT_EQ(LineRecords(beside), expected);
  // The whole files alike but for the name each gives itself.
  std::string after = ReadAll(folder_ / "after.ldr");
  const std::size_t name = after.find("after.ldr");
  ASSERT_NE(name, std::string::npos);
  after.replace(name, 9, "beside.ldr");
  EXPECT_EQ(beside, after);
}

// The messages of a run, in full: a run that succeeds, and one that ends at
// an error without a pause (the pause is main's).
TEST_F(RunToolTest, PrintsTheRunsMessages) {
  WriteAll(folder_ / "surface.ldr", "3 16 -1 0 -1 -1 0 3 3 0 -1\n");
  WriteAll(folder_ / "lines.ldr", "0 a comment\n2 24 0 -5 0 0 5 0\n");
  ASSERT_EQ(Run({"surface.ldr", "lines.ldr", "t.ldr"}), kExitSuccess);
  EXPECT_EQ(printed_,
            "\nRead Tri/Quad file...\n1 triangles in Tri/Quad file\n"
            "\nRead Line file...\n1 lines in file 2\n"
            "Computing intersections\n.\n1 trim(s) performed\n"
            "1 line(s) changed\n"
            "Writing output file\n1 line(s) written\n");
  EXPECT_EQ(LineRecords(ReadAll(folder_ / "t.ldr")),
            std::vector<std::string>{
                "2 24 0.000000 -5.000000 0.000000 0.000000 0.000000 0.000000"});

  EXPECT_EQ(Run({"surface.ldr", "missing.ldr", "t.ldr"}), kExitFile);
  EXPECT_EQ(printed_, "Can't open file\nmissing.ldr\n");
  fs::create_directory(folder_ / "sub");
  EXPECT_EQ(Run({"surface.ldr", "sub", "t.ldr"}), kExitFile);
  EXPECT_EQ(printed_, "Can't open file\nsub\nIt is a folder\n");
  EXPECT_EQ(Run({"surface.ldr", "lines.ldr"}), kExitUsage);
  EXPECT_EQ(printed_,
            "Usage: Vantrel LdrawTriQuadFile LdrawLineFile "
            "LdrawTrimmedLineFileOut [LdrawLineRemovedFile]\n"
            "See vantrel --help for the options\n");
}

// The lines changed are those not written back as they were read, the
// numbers compared as written: the first line is cut at y = 0, 0.0000004
// from its end, and written as read ("0.000000" either way); the second is
// cut in half; the third misses the triangle. The same count in every
// number style, cut mode and number of threads.
TEST_F(RunToolTest, CountsTheLinesChangedAsWritten) {
  WriteAll(folder_ / "surface.ldr", "3 16 -1 0 -1 -1 0 3 3 0 -1\n");
  WriteAll(folder_ / "lines.ldr",
           "2 24 0 -5 0 0 0.0000004 0\n2 24 0 -5 0 0 5 0\n"
           "2 24 9 -5 0 9 5 0\n");
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--compact"}, {"--split"},
        {"-j", "2"}}) {
    std::vector<std::string> args = options;
    for (const char* path : {"surface.ldr", "lines.ldr", "t.ldr"})
      args.push_back(path);
    ASSERT_EQ(Run(args), kExitSuccess);
    EXPECT_NE(printed_.find("\n2 trim(s) performed\n1 line(s) changed\n"
                            "Writing output file\n3 line(s) written\n"),
              std::string::npos)
        << printed_;
  }
  // The first line as read, to the digit.
  EXPECT_EQ(LineRecords(ReadAll(folder_ / "t.ldr"))[0],
            "2 24 0.000000 -5.000000 0.000000 0.000000 0.000000 0.000000");
}

// Quiet, a run prints nothing but an error's message and hint.
TEST_F(RunToolTest, PrintsOnlyErrorsWhenQuiet) {
  WriteAll(folder_ / "surface.ldr", "3 16 -1 0 -1 -1 0 3 3 0 -1\n");
  WriteAll(folder_ / "lines.ldr", "2 24 0 -5 0 0 5 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n");
  ASSERT_EQ(Run({"-q", "surface.ldr", "lines.ldr", "t.ldr"}), kExitSuccess);
  EXPECT_EQ(printed_, "");
  EXPECT_EQ(LineRecords(ReadAll(folder_ / "t.ldr")).size(), 1u);
  // The hint is part of the error, quiet or not.
  EXPECT_EQ(Run({"surface.ldr", "--quiet", "lines.ldr", "no/such/t.ldr"}),
            kExitFile);
  EXPECT_EQ(printed_,
            "Can't create file\nno/such/t.ldr\nNo such folder: no/such\n");
  // A command line that doesn't read is an error like any other.
  EXPECT_EQ(Run({"-q", "surface.ldr"}), kExitUsage);
  EXPECT_EQ(printed_,
            "Usage: Vantrel LdrawTriQuadFile LdrawLineFile "
            "LdrawTrimmedLineFileOut [LdrawLineRemovedFile]\n"
            "See vantrel --help for the options\n");
}

// Up to kPictureAllTrianglesUpTo triangles the picture draws them all;
// past it, only those that cross a line as read. `count` triangles: one
// without a plane first, one crossed by the line x = z = 0 at 10,000, and
// far ones everywhere else. In the top view the crossed triangle is (0,
// 288.8), (0, 0), (288.8, 288.8): the box drawn past the limit is that of
// it and the line, from (-1, -5, -1) to (3, 5, 3), 72.2 pixels per unit.
class RunToolPictureTest : public RunToolTest,
                           public testing::WithParamInterface<int> {};

TEST_P(RunToolPictureTest, DrawsTheTrianglesThatCrossALinePastTheLimit) {
  static_assert(kPictureAllTrianglesUpTo == 20'000);
  const int count = GetParam();
  std::string surface = "3 16 7 7 7 7 7 7 7 7 7\n";
  for (int i = 1; i < count; ++i)
    surface += i == 10'000 ? "3 16 -1 0 -1 -1 0 3 3 0 -1\n"
                           : "3 16 100 100 100 101 100 100 100 100 101\n";
  WriteAll(folder_ / "surface.ldr", surface);
  WriteAll(folder_ / "lines.ldr", "2 24 0 -5 0 0 5 0\n");
  ASSERT_EQ(Run({"--no-limits", "--picture", "p.svg", "surface.ldr",
                 "lines.ldr", "t.ldr"}),
            kExitSuccess);
  const std::string svg = ReadAll(folder_ / "p.svg");
  // Built without a literal before a temporary: GCC 12 warns falsely there
  // (-Wrestrict).
  std::string counts = std::to_string(count);
  counts.insert(0, 1, '>');
  counts.append(" triangles, 1 line, 1 trim, 1 line written<");
  EXPECT_NE(svg.find(counts), std::string::npos);
  const bool past = count > kPictureAllTrianglesUpTo;
  EXPECT_EQ(svg.find(">More than 20000 triangles: only the 1 that cross a "
                     "line are drawn<") != std::string::npos,
            past);
  EXPECT_EQ(svg.find(" d=\"M0 0l288.8 288.8-288.8 0z\"") != std::string::npos,
            past);
}

INSTANTIATE_TEST_SUITE_P(AroundTheLimit, RunToolPictureTest,
                         testing::Values(20'000, 20'001));

}  // namespace
