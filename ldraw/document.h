#ifndef VANTREL_LDRAW_DOCUMENT_H_
#define VANTREL_LDRAW_DOCUMENT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ldraw/record_reader.h"

/// The files of a multi-part document: a file whose first record (blank
/// lines aside) is "0 FILE <name>" is made of blocks, each starting at a
/// "0 FILE <name>" record and running up to the next one; the first block
/// is the file itself. "0 NOFILE" ends a block early: it and the records
/// after it, up to the next "0 FILE", are in no block.
///
/// The records of the file the sub-file tree starts from pass through
/// Take as they are read, so that the file's own are only those of its
/// first block and the other blocks are kept, in memory, to be found by
/// name as sub-files are.
class Document {
 public:
  /// Takes the next record of the file. False for a record of the file's
  /// own: every record of a file that is not a document, and those of a
  /// document's first block. True for any other, which the document keeps
  /// when it is in a block.
  bool Take(const RecordReader& records);

  /// The block named `name` (case of ASCII letters ignored, '\' and '/'
  /// alike), the first of that name: 0 for the file itself, -1 for none.
  /// Always -1 for a file that is not a document.
  int Find(std::string_view name) const;

  /// The name of block `block` as its "0 FILE" record writes it.
  const std::string& Name(int block) const {
    return blocks_[static_cast<std::size_t>(block)].name;
  }

  /// Replaces `bytes` with the text of block `block` (1 or more) as it was
  /// read, behind as many empty lines as stand before it in the file, so
  /// that its records are counted as the file's lines.
  void Text(int block, std::string& bytes) const;

 private:
  struct Block {
    std::string name;
    std::string key;  // the name, lower case, '/' between folders
    std::int64_t first_line = 0;
    std::string text;
  };

  enum class State {
    kStart,        // no record yet but blank lines
    kNotDocument,  // every record the file's own
    kFirstBlock,
    kInBlock,      // in blocks_.back()
    kNoBlock,      // after a 0 NOFILE
  };

  State state_ = State::kStart;
  std::vector<Block> blocks_;
};

#endif  // VANTREL_LDRAW_DOCUMENT_H_
