#include "ldraw/subfile_tree.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text_file.h"
#include "testing/case_table.h"
#include "testing/ldraw_text.h"
#include "testing/load_error_case.h"
#include "testing/memory_library.h"

// The tree on its own, with files of a small language of its own read by a
// stub reader, so that what is tested is the tree's: the search, the
// errors, the counting, the walk.

namespace {

using vantrel_testing::LoadErrorCase;
using vantrel_testing::Moved;
using vantrel_testing::Repeat;

constexpr std::string_view kTopPath = "top.ldr";

// Reads a file line by line: "e" is an item that yields one element, "r" one
// that yields one record for the removed-line file, a line that starts with
// "1 " a reference to the name its last word gives, "fail" makes the file
// one that can't be read to its end; anything else is nothing.
class StubReader : public SubfileTree::FileReader {
 public:
  bool Read(TextReader& in, int file,
            std::vector<SubfileTree::Placement>& references,
            std::vector<SubfileTree::Name>& names, std::size_t& items,
            Yield& own) override {
    ++reads[file];
    bool failed = false;
    std::int64_t line_number = 0;
    std::string_view line;
    while (in.NextLine(line)) {
      ++line_number;
      while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.remove_suffix(1);
      if (line == "e" || line == "r") {
        ++items;
        ++(line == "e" ? own.elements : own.removed_records);
      } else if (line.substr(0, 2) == "1 ") {
        SubfileTree::Placement p;
        p.position = items;
        references.push_back(p);
        names.push_back({std::string(line.substr(line.rfind(' ') + 1)),
                         line_number});
      } else if (line == "fail") {
        failed = true;
      }
    }
    return !failed;
  }

  std::map<int, int> reads;  // by file: how often read
};

// Loads `top` through `library`.
LoadResult Load(SubfileTree& tree, const std::string& top,
                MemoryLibrary& library, StubReader& reader,
                Yield cap = {1000, 1000}) {
  TextReader in{std::string_view(top)};
  return tree.Load(in, kTopPath, library, reader, cap);
}

// The walk written out: "name[first,last)" for items, "+name" entering a
// reference to a file and "-name" leaving it, the names as in SubfilePaths.
class Recorder : public SubfileTree::Visitor {
 public:
  explicit Recorder(const SubfileTree& tree) : paths_(tree.SubfilePaths()) {
    paths_.insert(paths_.begin(), std::string(kTopPath));
  }
  void Items(int file, std::size_t first, std::size_t last) override {
    walk += " " + Path(file) + "[" + std::to_string(first) + "," +
            std::to_string(last) + ")";
  }
  void Enter(const SubfileTree::Placement& p) override {
    walk += " +" + Path(p.file);
  }
  void Leave(const SubfileTree::Placement& p) override {
    walk += " -" + Path(p.file);
  }

  std::string walk;

 private:
  const std::string& Path(int file) const {
    return paths_[static_cast<std::size_t>(file)];
  }
  std::vector<std::string> paths_;
};

// ------------------------------------------------------------------- walk

struct WalkCase {
  const char* name;
  std::string top;
  std::vector<std::pair<std::string, std::string>> files;
  std::string walk;  // as Recorder writes it
  Yield yield;       // the top file's
};

const WalkCase kWalkCases[] = {
    {"items_alone", "e\nr\ne\n", {}, " top.ldr[0,3)", {2, 1}},
    // Depth first in file order: each reference's whole tree in its place.
    {"depth_first_in_file_order",
     "e\n" + Moved(0, 0, 0, "a.dat") + "e\n" + Moved(0, 0, 0, "b.dat"),
     {{"a.dat", "e\ne\n" + Moved(0, 0, 0, "b.dat") + "r\n"}, {"b.dat", "e\n"}},
     " top.ldr[0,1) +a.dat a.dat[0,2) +b.dat b.dat[0,1) -b.dat a.dat[2,3)"
     " -a.dat top.ldr[1,2) +b.dat b.dat[0,1) -b.dat",
     {6, 1}},
    // References side by side, with no item between them.
    {"adjacent_references",
     Moved(0, 0, 0, "a.dat") + Moved(0, 0, 0, "a.dat"), {{"a.dat", "e\n"}},
     " +a.dat a.dat[0,1) -a.dat +a.dat a.dat[0,1) -a.dat", {2, 0}},
    // A reference whose file yields nothing is passed over, however deep;
    // one that yields only records for the removed-line file is not.
    {"empty_files_passed_over",
     Moved(0, 0, 0, "empty.dat") + "e\n" + Moved(0, 0, 0, "hollow.dat") +
         Moved(0, 0, 0, "rec.dat"),
     {{"empty.dat", "nothing\n"},
      {"hollow.dat", Moved(0, 0, 0, "empty.dat")},
      {"rec.dat", "r\n"}},
     " top.ldr[0,1) +rec.dat rec.dat[0,1) -rec.dat", {1, 1}},
};

class WalkTest : public testing::TestWithParam<WalkCase> {};

TEST_P(WalkTest, VisitsInFileOrderDepthFirst) {
  const WalkCase& c = GetParam();
  MemoryLibrary library;
  library.Add(c.files);
  StubReader reader;
  SubfileTree tree;
  ASSERT_EQ(Load(tree, c.top, library, reader).status, LoadStatus::kOk);
  Recorder recorder(tree);
  tree.Walk(recorder);
  EXPECT_EQ(recorder.walk, c.walk);
  EXPECT_EQ(tree.TopYield().elements, c.yield.elements);
  EXPECT_EQ(tree.TopYield().removed_records, c.yield.removed_records);
}

VANTREL_CASE_TABLE(WalkTest, WalkCase, kWalkCases);

// ----------------------------------------------------------------- errors

const LoadErrorCase kErrorCases[] = {
    {"refers_to_itself", Moved(0, 0, 0, "a.dat"),
     {{"a.dat", "e\n" + Moved(0, 0, 0, "A.DAT")}}, LoadStatus::kCycle,
     "A.DAT"},
    {"cycle_through_another_file", Moved(0, 0, 0, "a.dat"),
     {{"a.dat", Moved(0, 0, 0, "b.dat")},
      {"b.dat", "e\n" + Moved(0, 0, 0, "a.dat")}},
     LoadStatus::kCycle, "a.dat"},
    // The top file is being read too: found by its path, it is a cycle.
    {"top_file_referred_to", Moved(0, 0, 0, "a.dat"),
     {{"a.dat", Moved(0, 0, 0, "top.ldr")}, {"top.ldr", "e\n"}},
     LoadStatus::kCycle, "top.ldr"},
    {"missing_in_the_top_file", "e\ne\n" + Moved(0, 0, 0, "Gone.dat"), {},
     LoadStatus::kNotFound, "Gone.dat", "top.ldr", 3},
    // The referrer is the file as found, its line its own.
    {"missing_deeper", Moved(0, 0, 0, "a.dat"),
     {{"a.dat", Moved(0, 0, 0, "S\\B.dat")},
      {"s/b.dat", "e\n\nnothing\n" + Moved(0, 0, 0, "gone.dat")}},
     LoadStatus::kNotFound, "gone.dat", "s/b.dat", 4},
    {"source_cant_read", "e\n" + Moved(0, 0, 0, "Bad.dat"),
     {{"bad.dat", "e\n"}}, LoadStatus::kUnreadable, "bad.dat"},
    {"reader_cant_read_a_subfile", Moved(0, 0, 0, "a.dat"),
     {{"a.dat", "e\nfail\n"}}, LoadStatus::kUnreadable, "a.dat"},
    {"reader_cant_read_the_top_file", "e\nfail\n" + Moved(0, 0, 0, "gone.dat"),
     {}, LoadStatus::kTopUnreadable, "top.ldr"},
    // Depth first: an error below the first reference comes before one at a
    // later reference of the top file.
    {"first_error_depth_first",
     Moved(0, 0, 0, "a.dat") + Moved(0, 0, 0, "gone.dat"),
     {{"a.dat", Moved(0, 0, 0, "a.dat")}}, LoadStatus::kCycle, "a.dat"},
    // A file read already is no cycle where it is referred to again.
    {"read_file_referred_to_again",
     Moved(0, 0, 0, "a.dat") + Moved(0, 0, 0, "b.dat"),
     {{"a.dat", "e\n"}, {"b.dat", Moved(0, 0, 0, "a.dat") + "e\n" +
                                       Moved(0, 0, 0, "gone.dat")}},
     LoadStatus::kNotFound, "gone.dat", "b.dat", 3},
};

class TreeErrorTest : public testing::TestWithParam<LoadErrorCase> {};

TEST_P(TreeErrorTest, StopsAtTheFirst) {
  const LoadErrorCase& c = GetParam();
  MemoryLibrary library;
  library.Add(c.files);
  library.MakeUnreadable("bad.dat");
  StubReader reader;
  SubfileTree tree;
  vantrel_testing::ExpectLoadError(Load(tree, c.top, library, reader), c);
}

VANTREL_CASE_TABLE(TreeErrorTest, LoadErrorCase, kErrorCases);

// ----------------------------------------------------------- reading once

// Names that find one file, by their case, by '\' or '/', or by a source
// that finds two names at one path, read it once.
class AliasingLibrary : public MemoryLibrary {
 public:
  bool Find(std::string_view name, std::string& path) override {
    if (name == "alias.dat") {
      path = "stud.dat";
      return true;
    }
    return MemoryLibrary::Find(name, path);
  }
};

TEST(SubfileTree, ReadsEachFileOnceHoweverOftenReferredTo) {
  AliasingLibrary library;
  library.Add("stud.dat", "e\n");
  library.Add("s/side.dat", Repeat(Moved(0, 0, 0, "stud.dat"), 20) +
                                Moved(0, 0, 0, "STUD.DAT") +
                                Moved(0, 0, 0, "alias.dat"));
  const std::string top = Moved(0, 0, 0, "s\\side.dat") +
                          Moved(0, 0, 0, "S/Side.dat") +
                          Moved(0, 0, 0, "Stud.dat") +
                          Moved(0, 0, 0, "alias.dat");
  StubReader reader;
  SubfileTree tree;
  ASSERT_EQ(Load(tree, top, library, reader).status, LoadStatus::kOk);
  EXPECT_EQ(tree.SubfilePaths(),
            (std::vector<std::string>{"s/side.dat", "stud.dat"}));
  EXPECT_EQ(reader.reads, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(library.reads("s/side.dat"), 1);
  EXPECT_EQ(library.reads("stud.dat"), 1);
  // side.dat yields 22, twice; then the stud twice.
  EXPECT_EQ(tree.TopYield().elements, 46u);
}

// ----------------------------------------------------------------- yields

// e<k>.dat yields 10^k elements and r<k>.dat 10^k records, each file
// referring ten times to the one below.
struct YieldCase {
  const char* name;
  std::string top;
  Yield cap;
  Yield yield;  // the top file's, each count at most its cap
};

const YieldCase kYieldCases[] = {
    {"within_the_caps", Moved(0, 0, 0, "e3.dat") + Moved(0, 0, 0, "r2.dat"),
     {1001, 101}, {1000, 100}},
    {"at_the_caps", Moved(0, 0, 0, "e3.dat") + Moved(0, 0, 0, "r2.dat"),
     {1000, 100}, {1000, 100}},
    // A billion of each: counted up to the cap, the files read once each.
    {"bombs_capped", Moved(0, 0, 0, "e9.dat") + Moved(0, 0, 0, "r9.dat"),
     {1001, 11}, {1001, 11}},
    // Each count has its own cap.
    {"one_count_capped", Moved(0, 0, 0, "e9.dat") + Moved(0, 0, 0, "r1.dat"),
     {1001, 11}, {1001, 10}},
    // A file's own items count against the cap too.
    {"own_items_capped", Repeat("e\n", 5000) + "r\n", {1001, 11}, {1001, 1}},
    {"own_items_and_references_summed",
     Repeat("e\n", 600) + Moved(0, 0, 0, "e3.dat"), {1001, 11}, {1001, 0}},
};

class YieldTest : public testing::TestWithParam<YieldCase> {};

TEST_P(YieldTest, CountsEachUpToItsCap) {
  const YieldCase& c = GetParam();
  MemoryLibrary library;
  library.Add("e.dat", "e\n");
  library.Add("r.dat", "r\n");
  library.AddPowersOfTen("e", "e.dat", 9);
  library.AddPowersOfTen("r", "r.dat", 9);
  StubReader reader;
  SubfileTree tree;
  ASSERT_EQ(Load(tree, c.top, library, reader, c.cap).status,
            LoadStatus::kOk);
  EXPECT_EQ(tree.TopYield().elements, c.yield.elements);
  EXPECT_EQ(tree.TopYield().removed_records, c.yield.removed_records);
  for (const auto& [file, reads] : reader.reads)
    EXPECT_EQ(reads, 1) << "file " << file;
}

VANTREL_CASE_TABLE(YieldTest, YieldCase, kYieldCases);

// ------------------------------------------------------------------ depth

// A chain of files 100,000 deep, each referring to the next, as a hostile
// file could make: loaded, counted and walked level by level. The tree
// keeps its own stacks: one that took a frame of the machine's stack per
// level would overflow it here, at least in the sanitizers' build.
TEST(SubfileTree, DeepChain) {
  constexpr int kDepth = 100000;
  auto name = [](int i) {
    std::string n = "d";
    n += std::to_string(i);
    n += ".dat";
    return n;
  };
  MemoryLibrary library;
  for (int i = 1; i < kDepth; ++i)
    library.Add(name(i), Moved(0, 0, 0, name(i + 1)));
  library.Add(name(kDepth), "e\n");
  StubReader reader;
  SubfileTree tree;
  ASSERT_EQ(Load(tree, Moved(0, 0, 0, "d1.dat"), library, reader).status,
            LoadStatus::kOk);
  EXPECT_EQ(tree.SubfilePaths().size(), static_cast<std::size_t>(kDepth));
  EXPECT_EQ(tree.TopYield().elements, 1u);

  class Counter : public SubfileTree::Visitor {
   public:
    void Items(int file, std::size_t first, std::size_t last) override {
      items.emplace_back(file, last - first);
      deepest = depth;
    }
    void Enter(const SubfileTree::Placement&) override { ++depth; }
    void Leave(const SubfileTree::Placement&) override { --depth; }
    std::vector<std::pair<int, std::size_t>> items;
    int depth = 0, deepest = -1;
  } counter;
  tree.Walk(counter);
  EXPECT_EQ(counter.depth, 0);
  EXPECT_EQ(counter.deepest, kDepth);
  EXPECT_EQ(counter.items,
            (std::vector<std::pair<int, std::size_t>>{{kDepth, 1}}));
}

}  // namespace
