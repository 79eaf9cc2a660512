#include "tool/run_tool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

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

class RunToolThreadsTest : public testing::Test {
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
  // the paths given relative to the folder.
  int Run(std::vector<std::string> args) {
    const fs::path before = fs::current_path();
    fs::current_path(folder_);
    std::vector<char*> argv = {program_.data()};
    for (std::string& arg : args) argv.push_back(arg.data());
    const int code = RunTool(static_cast<int>(argv.size()), argv.data());
    fs::current_path(before);
    return code;
  }

  std::string program_ = "vantrel";
  fs::path folder_;
};

// A floor of 127 x 127 unit squares at z = 0, facing up (32,258
// triangles), and three upright lines through each square, from z = -1 to
// z = 1, each inside one triangle (1.6 MB of line file): large enough
// that the triangles are prepared beside the reading of the lines. Each
// line loses its half above the floor. The same bytes with the triangles
// prepared beside the reading (-j 2) and after it (-j 1).
TEST_F(RunToolThreadsTest, TrianglesPreparedBesideTheReadingOfTheLines) {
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

}  // namespace
