#ifndef VANTREL_LDRAW_SUBFILES_H_
#define VANTREL_LDRAW_SUBFILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/records.h"
#include "ldraw/reader.h"
#include "ldraw/reference.h"
#include "ldraw/sets.h"
#include "platform/text_file.h"

/// Where sub-files come from: an LDraw library's folders on disk for the
/// tool (ldraw/library_folders.h), memory for tests.
class SubfileSource {
 public:
  virtual ~SubfileSource() = default;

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
  kNotFound,           // a reference names no file; subject: the name
  kCycle,              // a reference leads back to a file being read;
                       // subject: the name
  kUnreadable,         // a sub-file can't be read; subject: its path
  kSurfaceUnreadable,  // the surface file can't be read to its end
};

struct LoadResult {
  LoadStatus status = LoadStatus::kOk;
  std::string subject;
  /// kNotFound: the file whose reference names no file (the surface file's
  /// path as given, or a sub-file's as found) and the reference's text line
  /// in it, counted from 1.
  std::string referrer = "";
  std::int64_t line = 0;
};

/// The surface file with every file it refers to, directly or not: each
/// file read once and kept as its triangles and references, so that the
/// surface's triangles can then be produced without reading anything.
///
/// The triangles a surface yields: each file's triangles (a quadrilateral
/// q1 q2 q3 q4 giving (q1, q2, q3), (q1, q3, q4)) and, at each reference,
/// the referenced file's triangles placed by its transform, in file order,
/// depth first. A triangle (A, B, C) is reversed to (A, C, B) when an odd
/// number of these hold: its file is certified (0 BFC CERTIFY) and the
/// winding where it stands is clockwise; each reference on the way to it
/// whose determinant is negative; each reference on the way that follows
/// 0 BFC INVERTNEXT.
class SurfaceFiles {
 public:
  /// Reads the surface file from `surface` and, through `source`, every
  /// file it refers to, depth first in file order, each distinct file once.
  /// Stops at the first reference that names no file, leads back to a file
  /// being read (a file referring to itself, directly or not), or names a
  /// file that can't be read. `limit` is the most triangles the surface may
  /// yield: a file is stored only up to the triangle that takes it past that.
  LoadResult Load(TextReader& surface, std::string_view surface_path,
                  SubfileSource& source, std::size_t limit);

  /// The paths of the sub-files read, in the order they were read.
  std::vector<std::string> SubfilePaths() const;

  /// How many triangles the surface yields; limit + 1 when it is more.
  std::size_t TriangleCount() const;

  /// Appends the surface's triangles to `surfaces`, or, when they are more
  /// than the limit, appends nothing and returns kLimitExceeded. Sets
  /// `surfaces.unread` to the surface file's own records of type 3 or 4
  /// that give no triangle.
  ReadResult Expand(SurfaceSet& surfaces) const;

 private:
  // A reference to a file that yields triangles.
  struct Placement {
    Transform transform;
    std::size_t position;  // the triangles of its file that stand before it
    int file;              // index in files_
    bool reverses;         // mirrors or inverted, but not both
  };

  struct File {
    std::string path;
    std::vector<Triangle> triangles;  // oriented by the file's own winding
    std::vector<Placement> references;
    UnreadRecords unread;  // up to the triangle that takes it past the limit
    std::uint64_t yield = 0;  // triangles with its references, at most cap
    enum class State { kUnread, kReading, kRead } state = State::kUnread;
  };

  // The name a reference gives, and its text line.
  struct Name {
    std::string name;
    std::int64_t line;
  };

  bool Parse(TextReader& in, File& file, std::vector<Name>& names);

  std::vector<File> files_;  // the surface file first
  std::uint64_t limit_ = 0;
};

#endif  // VANTREL_LDRAW_SUBFILES_H_
