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

/// The surface file, read one way whether or not its sub-file references
/// are followed.
///
/// Each file's type-3 and type-4 records are its triangles: a triangle
/// A B C gives (A, B, C), a quadrilateral q1 q2 q3 q4 gives (q1, q2, q3),
/// then (q1, q3, q4). Every other record is ignored, but for BFC statements
/// and, where references are followed, type-1 records. A type-3 or type-4
/// record of the surface file that is not a complete, finite element is
/// counted in SurfaceSet::unread (a sub-file's are not).
///
/// With a source, the references are followed, and where the source looks
/// names up among the blocks of a multi-part document (SubfileSource::
/// document), the surface file's own records are those of its first block:
/// a reference to another block is followed as one to a file. The
/// references are followed: the surface file and every
/// file it refers to, directly or not, are read once, when loaded, and kept
/// as their triangles and references, so that the surface's triangles can
/// then be produced without reading anything. They are each file's
/// triangles and, at each reference, the referenced file's triangles placed
/// by its transform, in file order, depth first. A triangle (A, B, C) is
/// reversed to (A, C, B) when an odd number of these hold: its file is
/// certified (0 BFC CERTIFY) and the winding where it stands is clockwise;
/// each reference on the way to it whose determinant is negative; each
/// reference on the way that follows 0 BFC INVERTNEXT.
///
/// Without a source, nothing is read when loaded: the surface file is read
/// as its triangles are produced, straight into the set, and its type-1
/// records are counted in SurfaceSet::unfollowed_references, well-formed
/// or not. Its triangles keep their corners' order: the orientation is
/// that of a followed surface.
class SurfaceFiles {
 public:
  /// Takes the surface file from `surface` (whose path is `surface_path`),
  /// `limit` being the most triangles the surface may yield.
  ///
  /// With `source`, reads the surface file and, through `source`, every
  /// file it refers to, depth first in file order, each distinct file once.
  /// Stops at the first reference that names no file, leads back to a file
  /// being read (a file referring to itself, directly or not), or names a
  /// file that can't be read; and fails when the surface file can't be read
  /// to its end. A file is stored only up to the triangle that takes it
  /// past the limit.
  ///
  /// Without `source` (null), reads nothing and can't fail: `surface` is
  /// read by Expand, and must last until then.
  LoadResult Load(TextReader& surface, std::string_view surface_path,
                  SubfileSource* source, std::size_t limit);

  /// The paths of the sub-files read, in the order they were read; none
  /// without a source.
  std::vector<std::string> SubfilePaths() const;

  /// With a source, how many triangles the surface yields; limit + 1 when
  /// it is more. 0 without a source, where they are counted as read.
  std::size_t TriangleCount() const;

  /// Appends the surface's triangles to `surfaces`, and the surface file's
  /// records of type 3 or 4 that give no triangle to `surfaces.unread`.
  /// When they are more than the limit, returns kLimitExceeded: with a
  /// source, having appended nothing; without, having read and appended
  /// them up to the one that takes the count past the limit. Without a
  /// source, returns kReadFailed when the surface file can't be read to
  /// its end.
  ReadResult Expand(SurfaceSet& surfaces);

 private:
  class Reader;

  TextReader* unfollowed_ = nullptr;  // the surface file, without a source
  SubfileTree tree_;
  std::vector<LargeVector<Triangle>> triangles_;  // by file, as in tree_
  UnreadRecords unread_;  // the surface file's, up to the triangle that
                          // takes it past the limit
  std::size_t limit_ = 0;
  Document* document_ = nullptr;  // the source's, for the surface file
};

#endif  // VANTREL_LDRAW_SURFACE_FILES_H_
