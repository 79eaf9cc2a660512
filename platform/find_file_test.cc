#include "platform/find_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>

#include "testing/case_table.h"

namespace {

namespace fs = std::filesystem;

struct PathCase {
  const char* path;
  const char* folder;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.path; }

const PathCase kFolderCases[] = {
    {"part.dat", ""},
    {"lib/parts/part.dat", "lib/parts"},
    {"./part.dat", "."},
    {"/part.dat", "/"},
    {"/lib/part.dat", "/lib"},
};

class FolderOfTest : public testing::TestWithParam<PathCase> {};

TEST_P(FolderOfTest, IsTheTextBeforeTheLastSeparator) {
  EXPECT_EQ(FolderOf(GetParam().path), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderOfTest, testing::ValuesIn(kFolderCases));

TEST(JoinPath, PutsOneSeparatorBetween) {
  EXPECT_EQ(JoinPath("", "a.dat"), "a.dat");
  EXPECT_EQ(JoinPath("lib", "a.dat"), "lib/a.dat");
  EXPECT_EQ(JoinPath("lib/", "a.dat"), "lib/a.dat");
  EXPECT_EQ(JoinPath("/", "a.dat"), "/a.dat");
}

struct FindCase {
  const char* name;
  const char* relative;  // under the library folder
  const char* found;     // relative to it; "" when nothing is found
};

// The folder holds parts/s/Sub.dat, parts/stud.dat, P/48/tri.DAT,
// parts/box.dat and a folder parts/folder.dat.
const FindCase kFindCases[] = {
    {"exact", "parts/stud.dat", "parts/stud.dat"},
    {"file_case", "parts/STUD.DAT", "parts/stud.dat"},
    {"folder_case", "PARTS/s/sub.dat", "parts/s/Sub.dat"},
    {"backslashes", "parts\\s\\SUB.dat", "parts/s/Sub.dat"},
    {"folder_on_disk_in_capitals", "p/48/tri.dat", "P/48/tri.DAT"},
    {"repeated_separators", "parts//s\\\\Sub.dat", "parts/s/Sub.dat"},
    {"missing_file", "parts/none.dat", ""},
    {"missing_folder", "parts/t/Sub.dat", ""},
    {"file_is_not_a_folder", "parts/stud.dat/x.dat", ""},
    {"folder_is_not_a_file", "parts/folder.dat", ""},
    {"folder_is_not_a_file_any_case", "parts/FOLDER.DAT", ""},
    {"empty_name", "", ""},
    {"only_separators", "\\/", ""},
};

class FindIgnoringCaseTest : public testing::TestWithParam<FindCase> {
 protected:
  static void SetUpTestSuite() {
    const auto tick =
        std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = new fs::path(fs::temp_directory_path() /
                           ("vantrel_find_file_" + std::to_string(tick)));
    fs::create_directories(*folder_ / "parts" / "s");
    fs::create_directories(*folder_ / "parts" / "folder.dat");
    fs::create_directories(*folder_ / "P" / "48");
    for (const char* name :
         {"parts/s/Sub.dat", "parts/stud.dat", "P/48/tri.DAT", "parts/box.dat"})
      std::ofstream(*folder_ / name) << "0\n";
  }

  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*folder_, ec);
    delete folder_;
  }

  // Whether the file system finds a name whatever its case (Windows's
  // does): then every name is found as written, and nothing is listed.
  static bool FileSystemIgnoresCase() {
    std::error_code ec;
    return fs::exists(*folder_ / "PARTS", ec);
  }

  static std::string Folder() {
    const std::u8string text = folder_->u8string();
    return std::string(text.begin(), text.end());
  }

  static fs::path* folder_;
};

fs::path* FindIgnoringCaseTest::folder_ = nullptr;

// Each case alone, and after every case before it with the folders'
// listings kept: the same results.
TEST_P(FindIgnoringCaseTest, FindsFilesWhateverTheCase) {
  const FindCase& c = GetParam();
  FolderNames listings;
  for (const FindCase& before : kFindCases) {
    if (&before == &c) break;
    std::string ignored;
    FindIgnoringCase(Folder(), before.relative, ignored, &listings);
  }
  for (FolderNames* kept : {static_cast<FolderNames*>(nullptr), &listings}) {
    SCOPED_TRACE(kept == nullptr ? "alone" : "with the listings kept");
    std::string found = "unchanged";
    const bool ok = FindIgnoringCase(Folder(), c.relative, found, kept);
    if (*c.found == '\0') {
      EXPECT_FALSE(ok);
      EXPECT_EQ(found, "unchanged");
      continue;
    }
    ASSERT_TRUE(ok);
    if (FileSystemIgnoresCase()) {
      // The name as asked may come back.
      EXPECT_TRUE(fs::equivalent(fs::u8path(found), *folder_ / c.found));
    } else {
      EXPECT_EQ(found, Folder() + "/" + c.found);
    }
  }
}

VANTREL_CASE_TABLE(FindIgnoringCaseTest, FindCase, kFindCases);

// A folder is listed only for a name not found as written, and then once
// however many names are looked up in it.
TEST_F(FindIgnoringCaseTest, ListsEachFolderOnce) {
  if (FileSystemIgnoresCase())
    GTEST_SKIP() << "the file system finds every name whatever its case";
  FolderNames listings;
  std::string found;
  ASSERT_TRUE(FindIgnoringCase(Folder(), "parts/stud.dat", found, &listings));
  EXPECT_EQ(listings.listed(), 0u);
  ASSERT_TRUE(FindIgnoringCase(Folder(), "parts/STUD.DAT", found, &listings));
  EXPECT_EQ(listings.listed(), 1u);
  ASSERT_TRUE(FindIgnoringCase(Folder(), "parts/BOX.dat", found, &listings));
  EXPECT_FALSE(FindIgnoringCase(Folder(), "parts/none.dat", found, &listings));
  EXPECT_EQ(listings.listed(), 1u);
  ASSERT_TRUE(FindIgnoringCase(Folder(), "p/48/tri.dat", found, &listings));
  // The library's folder, for "P", and P/48, for "tri.DAT".
  EXPECT_EQ(listings.listed(), 3u);
}

// Where two names differ only in case, the exact one wins, then the least.
TEST(FindIgnoringCase, PrefersTheExactNameThenTheLeast) {
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path folder =
      fs::temp_directory_path() / ("vantrel_find_case_" + std::to_string(tick));
  fs::create_directories(folder);
  for (const char* name : {"a.dat", "A.dat", "a.DAT"})
    std::ofstream(folder / name) << name;
  std::error_code ec;
  const fs::directory_iterator end;
  if (std::distance(fs::directory_iterator(folder), end) != 3) {
    fs::remove_all(folder, ec);
    GTEST_SKIP() << "the file system holds no two names that differ only in "
                    "case";
  }
  const std::string base = folder.string();
  std::string found;
  ASSERT_TRUE(FindIgnoringCase(base, "a.DAT", found));
  EXPECT_EQ(found, base + "/a.DAT");
  ASSERT_TRUE(FindIgnoringCase(base, "A.DAT", found));
  EXPECT_EQ(found, base + "/A.dat");  // "A.dat" < "a.DAT" < "a.dat"
  fs::remove_all(folder, ec);
}

}  // namespace
