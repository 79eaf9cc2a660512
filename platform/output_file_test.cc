#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <system_error>

#include "platform/output_file_test_folder.h"
#include "testing/case_table.h"

namespace {

namespace fs = std::filesystem;

// What stands at the output's path "out" before the run.
enum class Start {
  kNothing,
  kFile,          // out: "old\n"
  kLink,          // out -> target: "old\n"
  kLinkChain,     // out -> sub/link -> ../target: "old\n"
  kDanglingLink,  // out -> target, which doesn't exist
};

struct OutputCase {
  const char* name;
  Start start;
  const char* target;  // the file the output replaces or creates
};

const OutputCase kOutputCases[] = {
    {"new_file", Start::kNothing, "out"},
    {"existing_file", Start::kFile, "out"},
    {"symbolic_link", Start::kLink, "target"},
    // A relative link is read from its own folder.
    {"chain_of_links", Start::kLinkChain, "target"},
    {"dangling_link", Start::kDanglingLink, "target"},
};

class OutputFileCaseTest : public OutputFileTest,
                           public testing::WithParamInterface<OutputCase> {
 protected:
  // Makes the start; false when links can't be made here.
  static bool MakeStart(Start start) {
    std::error_code ec;
    switch (start) {
      case Start::kNothing:
        return true;
      case Start::kFile:
        Write("out", "old\n");
        break;
      case Start::kLink:
        Write("target", "old\n");
        fs::create_symlink("target", "out", ec);
        break;
      case Start::kLinkChain:
        Write("target", "old\n");
        fs::create_directory("sub");
        fs::create_symlink("sub/link", "out", ec);
        if (!ec) fs::create_symlink("../target", "sub/link", ec);
        break;
      case Start::kDanglingLink:
        fs::create_symlink("target", "out", ec);
        break;
    }
    if (kPermissionBitsKept &&
        (fs::exists("target") || start == Start::kFile))
      fs::permissions(start == Start::kFile ? "out" : "target",
                      kOldPermissions);
    return !ec;
  }
};

// Until the output is committed, what stood at the path is untouched and
// the output is one new file beside the file it replaces; discarded, it
// leaves nothing behind.
TEST_P(OutputFileCaseTest, DiscardedLeavesEverythingAsItWas) {
  const OutputCase& c = GetParam();
  if (!MakeStart(c.start)) GTEST_SKIP() << "links can't be made here";
  const std::set<std::string> before = Listing();
  const bool existed = fs::exists(c.target);
  {
    OutputFile output;
    ASSERT_TRUE(output.Create("out"));
    EXPECT_STREQ(output.path(), "out");
    ASSERT_TRUE(WriteAll(output, "new\n"));
    ASSERT_EQ(std::fflush(output.file()), 0);

    std::set<std::string> during = Listing();
    for (const std::string& name : before) EXPECT_EQ(during.erase(name), 1u);
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(Read(*during.begin()), "new\n");
    EXPECT_EQ(fs::exists(c.target), existed);
    if (existed) {
      EXPECT_EQ(Read(c.target), "old\n");
    }

    if (c.target == std::string("out")) {
      output.Discard();  // explicitly; the other cases by the destructor
      EXPECT_EQ(output.file(), nullptr);
    }
  }
  EXPECT_EQ(Listing(), before);
  if (existed) {
    EXPECT_EQ(Read(c.target), "old\n");
  }
}

TEST_P(OutputFileCaseTest, CommittedReplacesTheFileTheLinksLeadTo) {
  const OutputCase& c = GetParam();
  if (!MakeStart(c.start)) GTEST_SKIP() << "links can't be made here";
  std::set<std::string> after = Listing();
  after.insert(c.target);
  const bool existed = fs::exists(c.target);
  OutputFile output;
  ASSERT_TRUE(output.Create("out"));
  ASSERT_TRUE(WriteAll(output, "new\n"));
  OutputFile* const outputs[] = {&output};
  EXPECT_EQ(CommitOutputs(outputs), nullptr);
  EXPECT_EQ(output.file(), nullptr);

  EXPECT_EQ(Listing(), after);
  EXPECT_EQ(Read(c.target), "new\n");
  EXPECT_EQ(Read("out"), "new\n");
  if (c.start != Start::kNothing && c.start != Start::kFile) {
    EXPECT_TRUE(fs::is_symlink("out"));
  }
  if (kPermissionBitsKept) {
    // A replaced file keeps its permissions; a new one has those any new
    // file gets.
    fs::perms expected = kOldPermissions;
    if (!existed) {
      std::fclose(std::fopen("reference", "wb"));
      expected = fs::status("reference").permissions();
    }
    EXPECT_EQ(fs::status(c.target).permissions(), expected);
  }
}

VANTREL_CASE_TABLE(OutputFileCaseTest, OutputCase, kOutputCases);

// Two outputs are moved only together: when one can't be, the other isn't
// either, and neither temporary is left.
TEST_F(OutputFileTest, OneThatCantBeMovedKeepsTheOtherFromMoving) {
  Write("a", "old a\n");
  Write("b", "old b\n");
  OutputFile a, b;
  ASSERT_TRUE(a.Create("a"));
  ASSERT_TRUE(b.Create("b"));
  ASSERT_TRUE(WriteAll(a, "new a\n"));
  ASSERT_TRUE(WriteAll(b, "new b\n"));
  // A folder now stands where the first output goes: no file moves over it.
  fs::remove("a");
  fs::create_directory("a");
  Write("a/kept", "kept\n");
  OutputFile* const outputs[] = {&a, &b};
  EXPECT_EQ(CommitOutputs(outputs), &a);
  EXPECT_EQ(Listing(), (std::set<std::string>{"a", "a/kept", "b"}));
  EXPECT_EQ(Read("b"), "old b\n");
}

TEST_F(OutputFileTest, OutputsNotCreatedAreSkipped) {
  OutputFile made, not_made;
  ASSERT_TRUE(made.Create("made"));
  ASSERT_TRUE(WriteAll(made, "new\n"));
  OutputFile* const outputs[] = {&made, &not_made};
  EXPECT_EQ(CommitOutputs(outputs), nullptr);
  EXPECT_EQ(Listing(), std::set<std::string>{"made"});
  EXPECT_EQ(Read("made"), "new\n");
}

TEST_F(OutputFileTest, FolderThatDoesNotExistFails) {
  OutputFile output;
  EXPECT_FALSE(output.Create("nofolder/out"));
  EXPECT_EQ(output.file(), nullptr);
  EXPECT_TRUE(Listing().empty());
}

TEST_F(OutputFileTest, FolderIsNotReplaced) {
  fs::create_directory("out");
  OutputFile output;
  EXPECT_FALSE(output.Create("out"));
  EXPECT_EQ(Listing(), std::set<std::string>{"out"});
}

TEST_F(OutputFileTest, EmptyPathIsRefused) {
  OutputFile output;
  EXPECT_FALSE(output.Create(""));
  EXPECT_EQ(output.file(), nullptr);
  EXPECT_TRUE(Listing().empty());
}

// A file of two names is written in place, at the commit: until then both
// names show the old content (and nothing new stands in the folder);
// committed, both show the new one; discarded, neither changes.
TEST_F(OutputFileTest, HardLinkedFileIsWrittenInPlaceAtTheCommit) {
  for (const bool commit : {false, true}) {
    Write("out", "old content, longer than the new\n");
    std::error_code ec;
    fs::create_hard_link("out", "other", ec);
    if (ec) GTEST_SKIP() << "hard links can't be made here";
    // Wine makes them but counts one name for every file.
    if (fs::hard_link_count("out") != 2)
      GTEST_SKIP() << "the system doesn't count a file's names";
    if (kPermissionBitsKept) fs::permissions("out", kOldPermissions);
    {
      OutputFile output;
      ASSERT_TRUE(output.Create("out"));
      ASSERT_TRUE(WriteAll(output, "new\n"));
      EXPECT_EQ(Listing(), (std::set<std::string>{"other", "out"}));
      EXPECT_EQ(Read("other"), "old content, longer than the new\n");
      if (commit) {
        OutputFile* const outputs[] = {&output};
        EXPECT_EQ(CommitOutputs(outputs), nullptr);
      }
    }
    const std::string expected =
        commit ? "new\n" : "old content, longer than the new\n";
    EXPECT_EQ(Read("out"), expected);
    EXPECT_EQ(Read("other"), expected);
    EXPECT_TRUE(fs::equivalent("out", "other"));
    EXPECT_EQ(fs::hard_link_count("out"), 2u);
    if (kPermissionBitsKept) {
      EXPECT_EQ(fs::status("out").permissions(), kOldPermissions);
    }
    EXPECT_EQ(Listing(), (std::set<std::string>{"other", "out"}));
    fs::remove("out");
    fs::remove("other");
  }
}

}  // namespace
