/*
 * Splits a multi-part file into named blocks as its records arrive one at a time through Take.
 * Take runs a small state machine from the first non-blank record onward. Blocks keep their raw
 * text and the line they start on, so Find can look one up by a normalised key and Text can
 * rebuild it with its original line numbers.
 */
#include "ldraw/document.h"

#include <cstddef>

#include "ldraw/subfile_tree.h"
#include "ldraw/words.h"

namespace {

enum class Meta { kNone, kFile, kNoFile };

// Whether the record is "0 FILE <name>" (setting `name`, the rest of the
// record without the white space around it) or "0 NOFILE". A "0 FILE"
// without a name starts no block.
Meta ScanMeta(std::string_view fields, std::string_view& name) {
  if (NextWord(fields) != "0") return Meta::kNone;
  const std::string_view word = NextWord(fields);
  // "0 NOFILE" with anything after it counts as neither kind.
  if (word == "NOFILE" && TrimmedWords(fields).empty()) return Meta::kNoFile;
  if (word != "FILE") return Meta::kNone;
  name = TrimmedWords(fields);
  return name.empty() ? Meta::kNone : Meta::kFile;
}

}  // namespace

bool Document::Take(const RecordReader& records) {
  if (state_ == State::kNotDocument) return false;
  std::string_view name;
  const Meta meta = ScanMeta(records.fields(), name);
  // Blank records before the first leave the state at kStart, so a "0 FILE" after them still makes
  // a document.
  if (state_ == State::kStart) {
    if (TrimmedWords(records.fields()).empty()) return false;
    if (meta != Meta::kFile) {
      state_ = State::kNotDocument;
      return false;
    }
    // Block 0's text is never kept; the file reads those records itself.
    blocks_.push_back({std::string(name), SubfileNameKey(name), 1, {}});
    state_ = State::kFirstBlock;
    return false;
  }
  if (meta == Meta::kFile) {
    blocks_.push_back(
        {std::string(name), SubfileNameKey(name), records.line_number(), {}});
    state_ = State::kInBlock;
  } else if (meta == Meta::kNoFile) {
    state_ = State::kNoBlock;
  }
  switch (state_) {
    case State::kFirstBlock:
      return false;
    case State::kInBlock:
      blocks_.back().text.append(records.line());
      return true;
    default:
      return true;  // after a 0 NOFILE: in no block
  }
}

int Document::Find(std::string_view name) const {
  const std::string key = SubfileNameKey(name);
  for (std::size_t b = 0; b < blocks_.size(); ++b)
    if (blocks_[b].key == key) return static_cast<int>(b);
  return -1;
}

void Document::Text(int block, std::string& bytes) const {
  const Block& b = blocks_[static_cast<std::size_t>(block)];
  bytes.assign(static_cast<std::size_t>(b.first_line - 1), '\n');
  bytes.append(b.text);
}
