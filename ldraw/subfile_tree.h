#ifndef VANTREL_LDRAW_SUBFILE_TREE_H_
#define VANTREL_LDRAW_SUBFILE_TREE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ldraw/reference.h"
#include "platform/text_file.h"

class Document;

/// The key a sub-file's name is known by: names that differ only in the
/// case of ASCII letters, or in '\' for '/', name one file.
std::string SubfileNameKey(std::string_view name);

/// Where sub-files come from: an LDraw library's folders on disk for the
/// tool (ldraw/library_folders.h), memory for tests.
class SubfileSource {
 public:
  virtual ~SubfileSource() = default;

  /// Where the records of the file the tree starts from go first, when the
  /// source looks names up among the blocks of a multi-part document
  /// (ldraw/document.h) before anything else; null when it doesn't, and
  /// then every record of that file is its own.
  virtual Document* document() { return nullptr; }

  /// Finds the file that a type-1 record names (`name` as written). Sets
  /// `path` to the path that identifies it and returns true, or returns
  /// false when there is none.
  virtual bool Find(std::string_view name, std::string& path) = 0;

  /// Replaces `bytes` with the content of the file at `path`, as Find gave
  /// it. False when it can't be read.
  virtual bool Read(const std::string& path, std::string& bytes) = 0;
};

enum class LoadStatus {
  kOk,
  kNotFound,       // a reference names no file; subject: the name
  kCycle,          // a reference leads back to a file being read;
                   // subject: the name
  kUnreadable,     // a sub-file can't be read; subject: its path
  kTopUnreadable,  // the file the tree starts from can't be read to its end
};

struct LoadResult {
  LoadStatus status = LoadStatus::kOk;
  std::string subject;
  /// kNotFound: the file whose reference names no file (the top file's
  /// path as given, or a sub-file's as found) and the reference's text line
  /// in it, counted from 1.
  std::string referrer = "";
  std::int64_t line = 0;
};

/// How much a file yields, its references' yields included, each count
/// saturating at a cap, so that a reference bomb is counted, never walked.
struct Yield {
  /// The elements the run takes from the files: a surface's triangles, a
  /// line file's lines.
  std::uint64_t elements = 0;
  /// The records the files give the removed-line file: the other elements
  /// of the files a line file refers to (none from a surface).
  std::uint64_t removed_records = 0;
};

/// A file and every file it refers to, directly or not, each read once:
/// the machinery behind following sub-files, whatever the files give.
///
/// Each file holds items, kept by its reader (triangles; lines and other
/// records), and references that stand between them. Walking the tree
/// visits a file's items in file order and, at each reference, the whole
/// tree below it, depth first: what a reference stands for is the items of
/// its file and of the files below, in their order, which its transform
/// then places.
class SubfileTree {
 public:
  /// A reference that yields something.
  struct Placement {
    Transform transform;
    std::size_t position = 0;  // the items of its file that stand before it
    bool reverses = false;     // mirrors or inverted, but not both
    std::uint32_t tag = 0;     // the reader's own, for placing
    int file = -1;             // the file it names; set by Load
  };

  /// The name a reference gives, as written, and its text line in its
  /// file, counted from 1.
  struct Name {
    std::string name;
    std::int64_t line = 0;
  };

  /// Reads the files of a tree: what they hold is the reader's.
  class FileReader {
   public:
    virtual ~FileReader() = default;

    /// Reads the records of the tree's file number `file` (0 the file the
    /// tree starts from, the others in the order first referred to) from
    /// `in`. Appends each reference to `references` and its name and line
    /// to `names`, in file order; sets `items` to the number of its
    /// items and `own` to what they yield. False when `in` can't be read to
    /// its end.
    virtual bool Read(TextReader& in, int file,
                      std::vector<Placement>& references,
                      std::vector<Name>& names, std::size_t& items,
                      Yield& own) = 0;
  };

  /// Told, in order, what a walk meets.
  class Visitor {
   public:
    virtual ~Visitor() = default;
    /// The items [first, last) of file `file`.
    virtual void Items(int file, std::size_t first, std::size_t last) = 0;
    /// A reference, before the items below it.
    virtual void Enter(const Placement& reference) = 0;
    /// The same reference, after every item below it.
    virtual void Leave(const Placement& reference) = 0;
  };

  /// Reads the file `top` (whose path is `top_path`) and, through `source`,
  /// every file it refers to, depth first in file order, each distinct file
  /// once, each by `reader`. Stops at the first reference that names no
  /// file, leads back to a file being read (a file referring to itself,
  /// directly or not), or names a file that can't be read. Each count of a
  /// file's yield saturates at its count in `cap`.
  LoadResult Load(TextReader& top, std::string_view top_path,
                  SubfileSource& source, FileReader& reader, Yield cap);

  /// The paths of the sub-files read, in the order they were read.
  std::vector<std::string> SubfilePaths() const;

  /// What the top file yields, each count at most its cap.
  Yield TopYield() const;

  /// Walks the tree from the top file. References whose files yield
  /// nothing are passed over.
  void Walk(Visitor& visitor) const;

 private:
  struct File {
    std::string path;
    std::size_t items = 0;
    std::vector<Placement> references;
    Yield yield;  // with its references, each count at most its cap
    enum class State { kUnread, kReading, kRead } state = State::kUnread;
  };

  std::vector<File> files_;  // the top file first
};

#endif  // VANTREL_LDRAW_SUBFILE_TREE_H_
