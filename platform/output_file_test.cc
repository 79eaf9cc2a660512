#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

#ifndef _WIN32
constexpr fs::perms kOldPermissions =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
#endif

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool WriteAll(OutputFile& output, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), output.file()) ==
         text.size();
}

// A fresh folder, the working folder while the test runs.
class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto tick =
        std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = fs::temp_directory_path() /
              ("vantrel_output_file_" + std::to_string(tick));
    fs::create_directories(folder_);
    old_working_folder_ = fs::current_path();
    fs::current_path(folder_);
  }

  void TearDown() override {
    fs::current_path(old_working_folder_);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // Every name in the folder, those in sub-folders as "sub/name"; links
  // are listed, not followed.
  static std::set<std::string> Listing() {
    std::set<std::string> names;
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator("."))
      names.insert(entry.path().lexically_relative(".").generic_string());
    return names;
  }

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
#ifndef _WIN32
    if (fs::exists("target") || start == Start::kFile)
      fs::permissions(start == Start::kFile ? "out" : "target",
                      kOldPermissions);
#endif
    return !ec;
  }

  fs::path folder_;
  fs::path old_working_folder_;
};

class OutputFileCaseTest : public OutputFileTest,
                           public testing::WithParamInterface<OutputCase> {};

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
#ifndef _WIN32
  // A replaced file keeps its permissions; a new one has those any new
  // file gets.
  fs::perms expected = kOldPermissions;
  if (!existed) {
    std::fclose(std::fopen("reference", "wb"));
    expected = fs::status("reference").permissions();
  }
  EXPECT_EQ(fs::status(c.target).permissions(), expected);
#else
  (void)existed;
#endif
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
#ifndef _WIN32
    fs::permissions("out", kOldPermissions);
#endif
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
#ifndef _WIN32
    EXPECT_EQ(fs::status("out").permissions(), kOldPermissions);
#endif
    EXPECT_EQ(Listing(), (std::set<std::string>{"other", "out"}));
    fs::remove("out");
    fs::remove("other");
  }
}

#ifndef _WIN32
// A replaced file keeps its owner and group. Only root may give a file to
// another user; the fault cases run the tool as other users.
TEST_F(OutputFileTest, ReplacedFileKeepsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
  Write("out", "old\n");
  ASSERT_EQ(chown("out", 1001, 2000), 0);
  fs::permissions("out", kOldPermissions);
  OutputFile output;
  ASSERT_TRUE(output.Create("out"));
  ASSERT_TRUE(WriteAll(output, "new\n"));
  OutputFile* const outputs[] = {&output};
  EXPECT_EQ(CommitOutputs(outputs), nullptr);
  struct stat after;
  ASSERT_EQ(stat("out", &after), 0);
  EXPECT_EQ(after.st_uid, 1001u);
  EXPECT_EQ(after.st_gid, 2000u);
  EXPECT_EQ(fs::status("out").permissions(), kOldPermissions);
  EXPECT_EQ(Read("out"), "new\n");
  EXPECT_EQ(Listing(), std::set<std::string>{"out"});
}

// Paths to a descriptor this process has open: the output is written
// through it as it comes, sharing its position with whatever else writes
// to it (the console, on standard output), and the file it leads to stays
// the same file, never replaced.
struct DescriptorCase {
  const char* name;
  const char* pattern;  // %d: the descriptor, %p: the process
  bool through_link;    // the output is a link in the folder to that path
};

const DescriptorCase kDescriptorCases[] = {
    {"dev_fd", "/dev/fd/%d", false},
    {"proc_self_fd", "/proc/self/fd/%d", false},
    {"proc_pid_fd", "/proc/%p/fd/%d", false},
    {"link_to_dev_fd", "/dev/fd/%d", true},
};

class DescriptorTest : public OutputFileTest,
                       public testing::WithParamInterface<DescriptorCase> {};

TEST_P(DescriptorTest, WrittenThroughTheOpenDescriptor) {
  const DescriptorCase& c = GetParam();
  const int fd = open("shared", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_NE(fd, -1);
  struct stat before;
  ASSERT_EQ(fstat(fd, &before), 0);
  ASSERT_EQ(write(fd, "first\n", 6), 6);
  std::string path = c.pattern;
  path.replace(path.find("%d"), 2, std::to_string(fd));
  if (const std::size_t p = path.find("%p"); p != std::string::npos)
    path.replace(p, 2, std::to_string(getpid()));
  if (c.through_link) {
    fs::create_symlink(path, "link");
    path = "link";
  }
  {
    OutputFile output;
    ASSERT_TRUE(output.Create(path.c_str()));
    ASSERT_TRUE(WriteAll(output, "output\n"));
    OutputFile* const outputs[] = {&output};
    EXPECT_EQ(CommitOutputs(outputs), nullptr);
  }
  ASSERT_EQ(write(fd, "last\n", 5), 5);
  close(fd);
  EXPECT_EQ(Read("shared"), "first\noutput\nlast\n");
  struct stat after;
  ASSERT_EQ(stat("shared", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  std::set<std::string> expected = {"shared"};
  if (c.through_link) expected.insert("link");
  EXPECT_EQ(Listing(), expected);
}

VANTREL_CASE_TABLE(DescriptorTest, DescriptorCase, kDescriptorCases);

// A pipe is written in place: what is written comes out of it, and the
// pipe stays a pipe.
TEST_F(OutputFileTest, PipeIsWrittenInPlace) {
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  const int reader = open("pipe", O_RDONLY | O_NONBLOCK);
  ASSERT_NE(reader, -1);
  OutputFile output;
  ASSERT_TRUE(output.Create("pipe"));
  ASSERT_TRUE(WriteAll(output, "new\n"));
  OutputFile* const outputs[] = {&output};
  EXPECT_EQ(CommitOutputs(outputs), nullptr);
  char got[8] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 4);
  EXPECT_EQ(std::string(got), "new\n");
  close(reader);
  EXPECT_TRUE(fs::is_fifo("pipe"));
  EXPECT_EQ(Listing(), std::set<std::string>{"pipe"});
}

// Permissions don't bind root, so this runs only for other users (the
// fault cases run the tool as another user).
TEST_F(OutputFileTest, ReadOnlyFileIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions don't bind root";
  Write("out", "old\n");
  fs::permissions("out", fs::perms::owner_read);
  OutputFile output;
  EXPECT_FALSE(output.Create("out"));
  EXPECT_EQ(Listing(), std::set<std::string>{"out"});
  EXPECT_EQ(Read("out"), "old\n");
}
#endif

}  // namespace
