#include "ldraw/document.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ldraw/record_reader.h"
#include "platform/text_file.h"
#include "testing/case_table.h"

namespace {

struct SplitCase {
  const char* name;
  const char* text;
  const char* own;  // the records Take leaves to the file, one after another
  // Each later block's name and its text as Text gives it.
  std::vector<std::pair<std::string, std::string>> blocks;
};

const SplitCase kSplitCases[] = {
    {"not_a_document", "2 24 0 0 0 1 1 1\n0 FILE a.ldr\n2 24 1 1 1 2 2 2\n",
     "2 24 0 0 0 1 1 1\n0 FILE a.ldr\n2 24 1 1 1 2 2 2\n", {}},
    {"comment_before_file", "0 model\n0 FILE a.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.ldr\n",
     "0 model\n0 FILE a.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.ldr\n", {}},
    {"one_block", "0 FILE a.ldr\n2 24 0 0 0 1 1 1\n",
     "0 FILE a.ldr\n2 24 0 0 0 1 1 1\n", {}},
    // Blank lines before the first record don't count; a later block's
    // text stands behind as many empty lines as there were before it.
    {"three_blocks",
     "\n  \n0 FILE Main.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 wing.dat\n"
     "0 FILE wing.dat\n3 4 0 0 0 1 0 0 0 1 0\n\n0  FILE  sub\\Tail.dat \n"
     "2 24 0 0 0 0 0 1",
     "\n  \n0 FILE Main.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 wing.dat\n",
     {{"wing.dat", "\n\n\n\n0 FILE wing.dat\n3 4 0 0 0 1 0 0 0 1 0\n\n"},
      {"sub\\Tail.dat",
       "\n\n\n\n\n\n\n0  FILE  sub\\Tail.dat \n2 24 0 0 0 0 0 1"}}},
    // 0 NOFILE ends a block: it and what follows, up to the next 0 FILE,
    // are no block's, the first block's no more than another's.
    {"nofile",
     "0 FILE a.ldr\n2 24 0 0 0 1 1 1\n0 NOFILE\n2 24 5 5 5 6 6 6\n"
     "0 FILE b.dat\n2 24 1 1 1 2 2 2\n0 NOFILE\n0 trailer\n",
     "0 FILE a.ldr\n2 24 0 0 0 1 1 1\n",
     {{"b.dat", "\n\n\n\n0 FILE b.dat\n2 24 1 1 1 2 2 2\n"}}},
    // A "0 FILE" with no name starts no block; "0 FILES" is another word.
    {"file_without_name",
     "0 FILE a.ldr\n0 FILE\n0 FILES x\n0 FILE b.dat\n0 FILE \n",
     "0 FILE a.ldr\n0 FILE\n0 FILES x\n",
     {{"b.dat", "\n\n\n0 FILE b.dat\n0 FILE \n"}}},
};

class DocumentSplitTest : public testing::TestWithParam<SplitCase> {};

VANTREL_CASE_TABLE(DocumentSplitTest, SplitCase, kSplitCases);

TEST_P(DocumentSplitTest, KeepsTheFirstBlockAsTheFilesOwn) {
  const SplitCase& c = GetParam();
  TextReader in{std::string_view(c.text), LineEnds::kLf};
  RecordReader records(in);
  Document document;
  std::string own;
  while (records.Next())
    if (!document.Take(records)) own.append(records.line());
  EXPECT_EQ(own, c.own);
  for (std::size_t b = 0; b < c.blocks.size(); ++b) {
    const int block = static_cast<int>(b) + 1;
    ASSERT_EQ(document.Find(c.blocks[b].first), block);
    EXPECT_EQ(document.Name(block), c.blocks[b].first);
    std::string bytes = "unchanged";
    document.Text(block, bytes);
    EXPECT_EQ(bytes, c.blocks[b].second);
  }
}

// Names are found whatever the case of their letters and with '\' or '/'
// between folders; the first block of a name wins; the file itself is
// block 0.
TEST(Document, FindsBlocksByName) {
  const std::string text =
      "0 FILE Main.ldr\n0 FILE Sub\\Wing.DAT\n2 24 0 0 0 1 1 1\n"
      "0 FILE sub/wing.dat\n2 24 9 9 9 8 8 8\n";
  TextReader in{std::string_view(text), LineEnds::kLf};
  RecordReader records(in);
  Document document;
  while (records.Next()) document.Take(records);
  EXPECT_EQ(document.Find("main.LDR"), 0);
  EXPECT_EQ(document.Find("sub/wing.dat"), 1);
  EXPECT_EQ(document.Find("SUB\\WING.dat"), 1);
  EXPECT_EQ(document.Find("wing.dat"), -1);
  EXPECT_EQ(document.Find("Main"), -1);
}

TEST(Document, NotADocumentFindsNothing) {
  const std::string text = "0 part\n0 FILE a.dat\n";
  TextReader in{std::string_view(text), LineEnds::kLf};
  RecordReader records(in);
  Document document;
  while (records.Next()) EXPECT_FALSE(document.Take(records));
  EXPECT_EQ(document.Find("a.dat"), -1);
}

}  // namespace
