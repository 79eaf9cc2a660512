#ifndef VANTREL_LDRAW_SURFACE_FILES_H_
#define VANTREL_LDRAW_SURFACE_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/records.h"
#include "ldraw/reader.h"
#include "ldraw/sets.h"
#include "ldraw/subfile_tree.h"
#include "platform/text_file.h"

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
  // Reads a file's triangles (oriented by the file's own winding) and
  // references, and counts the surface file's records that give none.
  class Reader : public SubfileTree::FileReader {
   public:
    Reader(std::vector<LargeVector<Triangle>>& triangles,
           UnreadRecords& unread, std::size_t limit)
        : triangles_(triangles), unread_(unread), limit_(limit) {}
    bool Read(TextReader& in, int file,
              std::vector<SubfileTree::Placement>& references,
              std::vector<SubfileTree::Name>& names, std::size_t& items,
              Yield& own) override;

   private:
    std::vector<LargeVector<Triangle>>& triangles_;
    UnreadRecords& unread_;
    std::size_t limit_;
  };

  SubfileTree tree_;
  std::vector<LargeVector<Triangle>> triangles_;  // by file, as in tree_
  UnreadRecords unread_;  // the surface file's, up to the triangle that
                          // takes it past the limit
  std::size_t limit_ = 0;
};

#endif  // VANTREL_LDRAW_SURFACE_FILES_H_
