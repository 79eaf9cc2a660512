#ifndef VANTREL_LDRAW_SETS_H_
#define VANTREL_LDRAW_SETS_H_

#include <cstdint>

#include "geometry/records.h"
#include "platform/page_allocator.h"

/// Most triangles a surface file may yield (a quadrilateral counts two).
inline constexpr int kTriangleLimit = 1000;
/// Most lines a line file may hold (type-2 records, and type-5 records
/// where conditional lines are trimmed).
inline constexpr int kLineLimit = 1000;
/// The limit of either when they are lifted (--no-limits): high enough for
/// the largest real part, low enough that reaching it costs seconds and
/// memory in hundreds of megabytes, not an exhausted machine.
inline constexpr int kLiftedLimit = 10'000'000;

/// The records of a file that have the type of an element the reader takes
/// but are not complete, finite elements (a missing or malformed field,
/// inf, nan): how many, and the text line of the first, counted from 1.
struct UnreadRecords {
  std::int64_t count = 0;
  std::int64_t first_line = 0;

  void Add(std::int64_t line) {
    if (count++ == 0) first_line = line;
  }
};

/// The surface file's triangles in file order; a quadrilateral's two
/// triangles stand one after the other.
struct SurfaceSet {
  LargeVector<Triangle> triangles;
  /// The surface file's own type-3 and type-4 records that give no
  /// triangle (a sub-file's are not counted).
  UnreadRecords unread;
  /// The records of type 1 (sub-file references) read past without being
  /// followed: the surface file read without a library counts them, so that
  /// the user can be told that the surface is not all there. Following
  /// them leaves this 0.
  std::int64_t unfollowed_references = 0;
};

/// The line file's lines in file order.
struct LineSet {
  LargeVector<LineRecord> lines;
  /// The line file's own records of the lines' types that give no line:
  /// type 2, and type 5 where conditional lines are lines (a followed
  /// sub-file's are not counted).
  UnreadRecords unread;
  /// The records of type 1 (sub-file references) read past without being
  /// followed, as SurfaceSet counts them. Following them leaves this 0.
  std::int64_t unfollowed_references = 0;
};

#endif  // VANTREL_LDRAW_SETS_H_
