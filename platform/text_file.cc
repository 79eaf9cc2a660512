/*
 * Reads whole files, splits input into lines and writes lines out, doing the CR LF translation
 * over blocks of kBlockSize bytes. TextReader keeps a window pos_..end_ over either its own block,
 * which Fill refills from the file, or the caller's text, which has no file and is never refilled.
 * ReadLine copies each line; NextLine gives views into the window where it can and falls back to
 * ReadLine. TextWriter appends straight to a string, or fills a block that Drain writes to the
 * file when full and Flush sends at the end or on destruction.
 */
#include "platform/text_file.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kBlockSize = kTextFileBlockSize;

// Ends a file when read in CR LF text mode.
constexpr char kEndOfFileMark = '\x1a';

}  // namespace

bool ReadWholeFile(const char* path, std::string& bytes) {
  bytes.clear();
  std::FILE* file = OpenFile(path, /*for_writing=*/false);
  if (file == nullptr) return false;
  const std::uint64_t size = FileSize(file);
  // A size of 0 (empty or unknown) reserves nothing and the string grows block by block; the
  // max_size check keeps reserve from throwing on a size the string can't hold.
  if (size != 0 && size < bytes.max_size())
    bytes.reserve(static_cast<std::size_t>(size));
  char block[kBlockSize];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, file)) != 0)
    bytes.append(block, n);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

TextReader::TextReader(std::FILE* file, LineEnds line_ends)
    : file_(file), line_ends_(line_ends), block_(new char[kBlockSize]) {}

TextReader::TextReader(std::string_view text, LineEnds line_ends)
    : line_ends_(line_ends),
      pos_(text.data()),
      end_(text.data() + text.size()) {}

bool TextReader::Fill() {
  if (file_ == nullptr || at_end_ || failed_) return false;
  const std::size_t n = std::fread(block_.get(), 1, kBlockSize, file_);
  // A short read means end or error: at_end_ makes every later Fill return false without reading.
  if (n < kBlockSize) {
    if (std::ferror(file_)) failed_ = true;
    at_end_ = true;
  }
  pos_ = block_.get();
  end_ = pos_ + n;
  return n != 0 && !failed_;
}

bool TextReader::Prime() {
  if (pos_ == end_) Fill();
  return !failed_;
}

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  if (failed_) return false;
  for (;;) {
    // At the end of the input, a last line without a line end is still returned, and an empty one
    // ends the reading.
    if (pos_ == end_ && !Fill()) return !failed_ && !line.empty();
    if (line_ends_ == LineEnds::kLf) {
      const void* lf = std::memchr(pos_, '\n', end_ - pos_);
      const char* stop = lf ? static_cast<const char*>(lf) + 1 : end_;
      line.append(pos_, stop);
      pos_ = stop;
      // No LF in this block: the partial line is kept and the next block is read.
      if (!lf) continue;
      // The CR of a CR LF may have come in the block before the LF's.
      if (line.size() >= 2 && line[line.size() - 2] == '\r') {
        line.erase(line.size() - 2, 1);
      }
      return true;
    }
    // CR LF text mode: copy up to the next byte that needs a decision.
    const char* p = pos_;
    while (p != end_ && *p != '\n' && *p != '\r' && *p != kEndOfFileMark) ++p;
    line.append(pos_, p);
    pos_ = p;
    if (p == end_) continue;
    // Clearing pos_, end_ and file_ makes every later Fill and ReadLine return false, whatever
    // bytes follow in the file.
    if (*p == kEndOfFileMark) {
      at_end_ = true;
      pos_ = end_ = nullptr;
      file_ = nullptr;
      return !line.empty();
    }
    ++pos_;
    if (*p == '\n') {
      line.push_back('\n');
      return true;
    }
    // A CR: a line end when an LF follows (possibly in the next block),
    // else an ordinary byte.
    if (pos_ == end_ && !Fill()) {
      line.push_back('\r');
      return !failed_;
    }
    // For "a\r\r\nb" the first CR is kept as a byte and the second ends the line: "a\r\n".
    if (*pos_ == '\n') {
      ++pos_;
      line.push_back('\n');
      return true;
    }
    line.push_back('\r');
  }
}

bool TextReader::NextLine(std::string_view& line) {
  // Only the LF mode with a whole line in the block is served as a view; lines across blocks, CR
  // LF mode and the end go through ReadLine into spill_.
  if (line_ends_ == LineEnds::kLf && pos_ != end_ && !failed_) {
    const void* lf = std::memchr(pos_, '\n', end_ - pos_);
    if (lf != nullptr) {
      const char* stop = static_cast<const char*>(lf) + 1;
      const char* start = pos_;
      pos_ = stop;
      // "x\r\n" comes out as "x\n", the same text ReadLine gives.
      if (stop - start >= 2 && stop[-2] == '\r') {
        // A CR LF line end: the line without its CR, as a copy.
        spill_.assign(start, stop - 2);
        spill_.push_back('\n');
        line = spill_;
      } else {
        line = std::string_view(start, stop - start);
      }
      return true;
    }
  }
  if (!ReadLine(spill_)) return false;
  line = spill_;
  return true;
}

TextWriter::TextWriter(std::FILE* file, LineEnds line_ends)
    : file_(file), line_ends_(line_ends), buffer_(new char[kBlockSize]) {}

TextWriter::TextWriter(std::string* text, LineEnds line_ends)
    : text_(text), line_ends_(line_ends) {}

TextWriter::~TextWriter() { Flush(); }

void TextWriter::Write(std::string_view text) {
  if (line_ends_ == LineEnds::kLf) {
    Put(text.data(), text.size());
    return;
  }
  for (;;) {
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      Put(text.data(), text.size());
      return;
    }
    Put(text.data(), lf);
    Put("\r\n", 2);
    // For "a\nb" this puts "a", then "\r\n", then "b".
    text.remove_prefix(lf + 1);
  }
}

void TextWriter::Put(const char* data, std::size_t size) {
  if (text_ != nullptr) {
    text_->append(data, size);
    return;
  }
  while (size != 0) {
    // The buffer is written only when full and more bytes are waiting, so the last block waits for
    // Flush.
    if (used_ == kBlockSize) Drain();
    const std::size_t n = std::min(size, kBlockSize - used_);
    std::memcpy(buffer_.get() + used_, data, n);
    used_ += n;
    data += n;
    size -= n;
  }
}

void TextWriter::Drain() {
  // After a failure the buffer is still emptied but not written, so writing goes on and Flush
  // reports false.
  if (used_ != 0 && !failed_ &&
      std::fwrite(buffer_.get(), 1, used_, file_) != used_) {
    failed_ = true;
  }
  used_ = 0;
}

bool TextWriter::Flush() {
  if (file_ == nullptr) return true;
  Drain();
  if (std::fflush(file_) != 0 || std::ferror(file_)) failed_ = true;
  return !failed_;
}
