#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "platform/output_file_test_folder.h"
#include "testing/case_table.h"

// A replaced file takes on the permission bits, owner and group of the file
// it replaces; a file written in place stays the same file.
const bool OutputFileTest::kPermissionBitsKept = true;

namespace {

namespace fs = std::filesystem;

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
}  // namespace
