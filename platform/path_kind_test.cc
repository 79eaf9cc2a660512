#include "platform/path_kind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>

#include "testing/case_table.h"
#include "testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

struct PathKindCase {
  const char* name;
  const char* path;  // relative to a fresh folder, which is the working one
  PathKind kind;
  bool needs_links = false;
};

// The folder holds the file x, the folder sub with the file sub/x, the
// folder "Grün" (in UTF-8) and a symbolic link "subsoft" to sub. Nothing
// is named "new" or "nodir".
const PathKindCase kPathKindCases[] = {
    {"file", "x", PathKind::kOther},
    {"file_in_folder", "sub/x", PathKind::kOther},
    {"file_through_folder_and_up", "sub/../x", PathKind::kOther},
    {"folder", "sub", PathKind::kFolder},
    {"folder_with_separator_after", "sub/", PathKind::kFolder},
    {"working_folder", ".", PathKind::kFolder},
    {"non_ascii_folder", "Gr\xc3\xbcn", PathKind::kFolder},
    {"linked_folder", "subsoft", PathKind::kFolder, true},
    {"missing", "new", PathKind::kNothing},
    {"missing_in_folder", "sub/new", PathKind::kNothing},
    {"missing_folder", "nodir", PathKind::kNothing},
    {"in_missing_folder", "nodir/new", PathKind::kNothing},
    {"in_two_missing_folders", "nodir/nodir/new", PathKind::kNothing},
    // A file has no entries: nothing can stand under it.
    {"under_a_file", "x/new", PathKind::kNothing},
    {"two_under_a_file", "x/sub/new", PathKind::kNothing},
};

class PathKindTest : public testing::TestWithParam<PathKindCase> {
 protected:
  void SetUp() override {
    fs::create_directories("sub");
    fs::create_directory(fs::path(u8"Gr\u00fcn"));
    for (const char* name : {"x", "sub/x"}) std::ofstream(name) << name << "\n";

    std::error_code ec;
    fs::create_directory_symlink("sub", "subsoft", ec);
    links_made_ = !ec;
  }

  ScratchFolder folder_{"vantrel_path_kind"};
  bool links_made_ = false;
};

TEST_P(PathKindTest, TellsWhatStandsAtThePath) {
  const PathKindCase& c = GetParam();
  if (c.needs_links && !links_made_) GTEST_SKIP() << "links can't be made here";
  EXPECT_EQ(KindOfPath(c.path), c.kind);
  // Asking creates nothing.
  EXPECT_FALSE(fs::exists("new"));
  EXPECT_FALSE(fs::exists("nodir"));
}

VANTREL_CASE_TABLE(PathKindTest, PathKindCase, kPathKindCases);

}  // namespace
