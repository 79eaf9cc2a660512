#include "ldraw/library_folders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>

#include "ldraw/document.h"
#include "ldraw/record_reader.h"
#include "platform/text_file.h"
#include "testing/case_table.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder under the temporary one, removed with the suite.
class TempFolder {
 public:
  explicit TempFolder(const char* prefix) {
    const auto tick =
        std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = fs::temp_directory_path() / (prefix + std::to_string(tick));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  void AddFile(const std::string& name, const std::string& text) const {
    fs::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  void AddFolder(const std::string& name) const {
    fs::create_directories(path_ / name);
  }
  std::string Path(const std::string& name = "") const {
    const std::u8string text =
        (name.empty() ? path_ : path_ / name).u8string();
    return std::string(text.begin(), text.end());
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct LookupCase {
  const char* name;
  const char* reference;  // the name as a type-1 record writes it
  // Where it is found, relative to the folder of the model; "" when it is
  // not. A block's path is "<model's path> (<name>)".
  const char* found;
  bool block = false;
};

// The model, model.ldr, is a document: Main.ldr, then the blocks wing.dat
// and beside.dat. Beside it stand wing.dat, beside.dat and near.dat; the
// library lib holds parts/wing.dat, parts/near.dat, parts/shared.dat,
// p/shared.dat, and in the folder unofficial (so written) PARTS/shared.dat,
// PARTS/u.dat and P/48/Up.dat.
const LookupCase kLookupCases[] = {
    {"block_before_beside_and_library", "wing.dat", "wing.dat", true},
    {"block_any_case", "WING.Dat", "wing.dat", true},
    {"block_before_beside", "beside.dat", "beside.dat", true},
    {"beside_before_library", "near.dat", "near.dat"},
    {"parts_before_p_and_unofficial", "shared.dat", "lib/parts/shared.dat"},
    {"unofficial_parts_any_case", "U.DAT", "lib/unofficial/PARTS/u.dat"},
    {"unofficial_p_any_case", "48\\up.dat", "lib/unofficial/P/48/Up.dat"},
    {"missing", "none.dat", ""},
};

class LibraryLookupTest : public testing::TestWithParam<LookupCase> {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder("vantrel_library_folders_");
    for (const char* name :
         {"wing.dat", "beside.dat", "near.dat", "lib/parts/wing.dat",
          "lib/parts/near.dat", "lib/parts/shared.dat", "lib/p/shared.dat",
          "lib/unofficial/PARTS/shared.dat", "lib/unofficial/PARTS/u.dat",
          "lib/unofficial/P/48/Up.dat"})
      folder_->AddFile(name, "0 on disk\n");
  }
  static void TearDownTestSuite() { delete folder_; }

  // A library for the model, its records read through the document as
  // the tree reads them.
  static void ReadModel(LibraryFolders& library) {
    TextReader in{std::string_view(kModel), LineEnds::kLf};
    RecordReader records(in);
    while (records.Next()) library.document()->Take(records);
  }

  static constexpr const char* kModel =
      "0 FILE Main.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 wing.dat\n"
      "0 FILE wing.dat\n2 24 0 0 0 1 1 1\n"
      "0 FILE Beside.dat\n2 24 0 0 0 2 2 2\n";

  static TempFolder* folder_;
};

TempFolder* LibraryLookupTest::folder_ = nullptr;

VANTREL_CASE_TABLE(LibraryLookupTest, LookupCase, kLookupCases);

TEST_P(LibraryLookupTest, FindsInOrder) {
  const LookupCase& c = GetParam();
  const std::string model = folder_->Path("model.ldr");
  LibraryFolders library(model, folder_->Path("lib"));
  ReadModel(library);
  std::string path = "unchanged";
  const bool found = library.Find(c.reference, path);
  if (*c.found == '\0') {
    EXPECT_FALSE(found);
    return;
  }
  ASSERT_TRUE(found);
  if (c.block) {
    EXPECT_EQ(path.substr(0, model.size() + 2), model + " (");
    std::string bytes;
    ASSERT_TRUE(library.Read(path, bytes));
    // A block's text: its own records, at their lines in the model.
    EXPECT_NE(bytes.find("\n\n0 FILE "), std::string::npos);
    EXPECT_EQ(bytes.find("on disk"), std::string::npos);
  } else {
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(fs::u8path(path), folder_->path() / c.found, ec))
        << path;
  }
}

// The blocks' texts: each its own, at its lines in the model; the first
// block's name is the model itself.
TEST_F(LibraryLookupTest, ReadsBlocksFromMemory) {
  const std::string model = folder_->Path("model.ldr");
  LibraryFolders library(model, folder_->Path("lib"));
  ReadModel(library);
  std::string path, bytes;
  ASSERT_TRUE(library.Find("WING.DAT", path));
  EXPECT_EQ(path, model + " (wing.dat)");
  ASSERT_TRUE(library.Read(path, bytes));
  EXPECT_EQ(bytes, "\n\n0 FILE wing.dat\n2 24 0 0 0 1 1 1\n");
  ASSERT_TRUE(library.Find("beside.dat", path));
  EXPECT_EQ(path, model + " (Beside.dat)");
  ASSERT_TRUE(library.Read(path, bytes));
  EXPECT_EQ(bytes, "\n\n\n\n0 FILE Beside.dat\n2 24 0 0 0 2 2 2\n");
  ASSERT_TRUE(library.Find("main.ldr", path));
  EXPECT_EQ(path, model);
}

// A file that is not a document has no blocks: the folder beside it comes
// first.
TEST_F(LibraryLookupTest, NoBlocksInAFileThatIsNotADocument) {
  LibraryFolders library(folder_->Path("part.dat"), folder_->Path("lib"));
  const std::string text = "0 part\n0 FILE wing.dat\n";
  TextReader in{std::string_view(text), LineEnds::kLf};
  RecordReader records(in);
  while (records.Next()) EXPECT_FALSE(library.document()->Take(records));
  std::string path;
  ASSERT_TRUE(library.Find("wing.dat", path));
  std::error_code ec;
  EXPECT_TRUE(fs::equivalent(fs::u8path(path), folder_->path() / "wing.dat", ec));
}

struct LibraryCheckCase {
  const char* name;
  const char* folder;  // relative to the test's folder
  bool library;
};

// The folder holds: full (parts and p), parts_only (PARTS), p_only (p),
// neither (models, Unofficial/parts and a file named parts), a file named
// file, and full/parts itself, which holds s.
const LibraryCheckCase kLibraryCheckCases[] = {
    {"parts_and_p", "full", true},
    {"parts_only_any_case", "parts_only", true},
    {"p_only", "p_only", true},
    {"neither", "neither", false},
    {"parts_folder_itself", "full/parts", false},
    {"a_file", "file", false},
    {"missing", "missing", false},
};

class IsLibraryTest : public testing::TestWithParam<LibraryCheckCase> {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder("vantrel_is_library_");
    for (const char* name : {"full/parts/s", "full/p", "parts_only/PARTS",
                             "p_only/p", "neither/models",
                             "neither/Unofficial/parts"})
      folder_->AddFolder(name);
    folder_->AddFile("file", "0\n");
    folder_->AddFile("neither/parts", "0 a file, not a folder\n");
  }
  static void TearDownTestSuite() { delete folder_; }
  static TempFolder* folder_;
};

TempFolder* IsLibraryTest::folder_ = nullptr;

VANTREL_CASE_TABLE(IsLibraryTest, LibraryCheckCase, kLibraryCheckCases);

TEST_P(IsLibraryTest, HoldsPartsOrP) {
  EXPECT_EQ(IsLibrary(folder_->Path(GetParam().folder)), GetParam().library);
}

}  // namespace
