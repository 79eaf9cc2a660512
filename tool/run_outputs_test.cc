#include "tool/run_outputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "testing/case_table.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in `folder`, sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each test in a folder of its own, made the current one, so that the
// paths below are relative as a user gives them.
class RunOutputsTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto tick =
        std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = fs::temp_directory_path() /
              ("vantrel_run_outputs_" + std::to_string(tick));
    fs::create_directories(folder_);
    before_ = fs::current_path();
    fs::current_path(folder_);
    std::ofstream("in.ldr", std::ios::binary) << "input\n";
    std::ofstream("old.ldr", std::ios::binary) << "old content\n";
  }
  void TearDown() override {
    fs::current_path(before_);
    fs::remove_all(folder_);
  }

  fs::path folder_, before_;
};

struct OutputCase {
  const char* path;
  WrittenWhen when;
};

struct ClashCase {
  const char* name;
  std::vector<OutputCase> outputs;  // added in this order
  std::vector<std::string> inputs;
  std::string message;  // empty: no clash
  std::string hint = "It names an input or another output\n";
};

constexpr WrittenWhen kLines = WrittenWhen::kReadingLines;
constexpr WrittenWhen kWrite = WrittenWhen::kWriting;
constexpr WrittenWhen kDraw = WrittenWhen::kDrawing;

const ClashCase kClashCases[] = {
    {"none", {{"t.ldr", kWrite}, {"r.ldr", kLines}, {"p.svg", kDraw}},
     {"in.ldr"}, ""},
    {"output_names_an_input", {{"t.ldr", kWrite}, {"in.ldr", kLines}},
     {"s.ldr", "in.ldr"}, "Can't create file\nin.ldr\n"},
    {"input_by_another_name", {{"./in.ldr", kWrite}}, {"in.ldr"},
     "Can't create file\n./in.ldr\n"},
    // Of two outputs on one file, the one written later is named, whatever
    // the order they were added in.
    {"trimmed_written_after_removed", {{"t.ldr", kWrite}, {"t.ldr", kLines}},
     {}, "Can't create file\nt.ldr\n"},
    {"picture_written_after_trimmed",
     {{"t.ldr", kWrite}, {"r.ldr", kLines}, {"./t.ldr", kDraw}}, {},
     "Can't create file\n./t.ldr\n"},
    {"picture_on_removed_file",
     {{"t.ldr", kWrite}, {"r.ldr", kLines}, {"r.ldr", kDraw}}, {},
     "Can't create file\nr.ldr\n"},
    // The first output, in order, that names an input comes before a later
    // one that names another output.
    {"input_first_in_order",
     {{"in.ldr", kWrite}, {"in.ldr", kLines}}, {"in.ldr"},
     "Can't create file\nin.ldr\n"},
};

class RunOutputsClashTest : public RunOutputsTest,
                            public testing::WithParamInterface<ClashCase> {};

TEST_P(RunOutputsClashTest, RefusesTheOutputThatClashes) {
  const ClashCase& c = GetParam();
  RunOutputs outputs;
  for (const OutputCase& output : c.outputs) outputs.Add(output.path, output.when);
  const PhaseResult got = outputs.RefuseClashes(c.inputs);
  if (c.message.empty()) {
    EXPECT_EQ(got, std::nullopt);
    return;
  }
  ASSERT_NE(got, std::nullopt);
  EXPECT_EQ(got->message, c.message);
  EXPECT_EQ(got->hint, c.hint);
  EXPECT_EQ(got->code, kExitFile);
}

VANTREL_CASE_TABLE(RunOutputsClashTest, ClashCase, kClashCases);

TEST_F(RunOutputsTest, RefusesAnEmptyPathFirstInOrder) {
  RunOutputs outputs;
  outputs.Add("t.ldr", kWrite);
  outputs.Add("", kLines);
  outputs.Add("", kDraw);
  const PhaseResult got = outputs.RefuseEmptyPaths();
  ASSERT_NE(got, std::nullopt);
  EXPECT_EQ(got->message, "Can't create file\n\n");
  EXPECT_EQ(got->hint, "");
}

// Each output gets what was written at its place; nothing is at the paths
// until the commit, and then each holds its own text.
TEST_F(RunOutputsTest, CommitsWhatEachPlaceWrote) {
  {
    RunOutputs outputs;
    outputs.Add("t.ldr", kWrite);
    outputs.Add("old.ldr", kLines);
    EXPECT_EQ(outputs.Writer(kDraw), nullptr);
    EXPECT_EQ(outputs.Flush(kDraw), std::nullopt);
    ASSERT_EQ(outputs.Create(), std::nullopt);
    outputs.Writer(kLines)->Write("removed\n");
    ASSERT_EQ(outputs.Flush(kLines), std::nullopt);
    ASSERT_EQ(outputs.Write(kWrite,
                            [](TextWriter& out) { out.Write("trimmed\n"); }),
              std::nullopt);
    // Nothing is written where the run has no output.
    bool called = false;
    ASSERT_EQ(outputs.Write(kDraw, [&called](TextWriter&) { called = true; }),
              std::nullopt);
    EXPECT_FALSE(called);
    EXPECT_FALSE(fs::exists("t.ldr"));
    EXPECT_EQ(ReadAll("old.ldr"), "old content\n");
    ASSERT_EQ(outputs.Commit(), std::nullopt);
  }
  // Written as text: each line end the platform's.
  const std::string end = kPlatformLineEnds == LineEnds::kCrLf ? "\r\n" : "\n";
  EXPECT_EQ(ReadAll("t.ldr"), "trimmed" + end);
  EXPECT_EQ(ReadAll("old.ldr"), "removed" + end);
  EXPECT_EQ(Names(folder_),
            (std::vector<std::string>{"in.ldr", "old.ldr", "t.ldr"}));
}

// A run that ends before its commit leaves every path as it was, and no
// temporary behind.
TEST_F(RunOutputsTest, DiscardsEverythingWithoutACommit) {
  {
    RunOutputs outputs;
    outputs.Add("t.ldr", kWrite);
    outputs.Add("old.ldr", kLines);
    ASSERT_EQ(outputs.Create(), std::nullopt);
    outputs.Writer(kLines)->Write("removed\n");
    ASSERT_EQ(outputs.Flush(kLines), std::nullopt);
  }
  EXPECT_EQ(ReadAll("old.ldr"), "old content\n");
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"in.ldr", "old.ldr"}));
}

// Creating stops at the first output that can't be created, and names it;
// those created before it are discarded with the rest.
TEST_F(RunOutputsTest, StopsAtTheFirstOutputThatCantBeCreated) {
  {
    RunOutputs outputs;
    outputs.Add("t.ldr", kWrite);
    outputs.Add("no such folder/r.ldr", kLines);
    outputs.Add("also missing/p.svg", kDraw);
    const PhaseResult got = outputs.Create();
    ASSERT_NE(got, std::nullopt);
    EXPECT_EQ(got->message, "Can't create file\nno such folder/r.ldr\n");
    EXPECT_EQ(got->hint, "No such folder: no such folder\n");
    EXPECT_EQ(got->code, kExitFile);
  }
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"in.ldr", "old.ldr"}));
}

struct CreateHintCase {
  const char* name;
  const char* path;  // the output, relative to the test's folder
  std::string hint;
};

// The test's folder holds the files in.ldr and old.ldr and the folders sub
// and sub/inner. The hint names the whole folder part of the path as
// given, whichever name on the way to it is missing; a file where a folder
// should be is no folder either.
const CreateHintCase kCreateHintCases[] = {
    {"folder_missing", "nofolder/r.ldr", "No such folder: nofolder\n"},
    {"first_of_two_folders_missing", "a/b/r.ldr", "No such folder: a/b\n"},
    {"second_of_two_folders_missing", "sub/b/r.ldr",
     "No such folder: sub/b\n"},
    {"folder_is_a_file", "in.ldr/r.ldr", "No such folder: in.ldr\n"},
    {"folder_under_a_file", "in.ldr/b/r.ldr", "No such folder: in.ldr/b\n"},
    // The folder is there: the output itself is what can't be made.
    {"output_is_a_folder", "sub", ""},
    {"output_is_a_folder_in_a_folder", "sub/inner", ""},
};

class RunOutputsCreateHintTest
    : public RunOutputsTest,
      public testing::WithParamInterface<CreateHintCase> {};

TEST_P(RunOutputsCreateHintTest, SaysWhenTheFolderIsNotThere) {
  const CreateHintCase& c = GetParam();
  fs::create_directories("sub/inner");
  RunOutputs outputs;
  outputs.Add(c.path, kWrite);
  const PhaseResult got = outputs.Create();
  ASSERT_NE(got, std::nullopt);
  EXPECT_EQ(got->message, "Can't create file\n" + std::string(c.path) + "\n");
  EXPECT_EQ(got->hint, c.hint);
  EXPECT_EQ(got->code, kExitFile);
  // Asking made no folder.
  EXPECT_FALSE(fs::exists("nofolder"));
  EXPECT_FALSE(fs::exists("a"));
  EXPECT_FALSE(fs::exists("sub/b"));
}

VANTREL_CASE_TABLE(RunOutputsCreateHintTest, CreateHintCase, kCreateHintCases);

}  // namespace
