#ifndef VANTREL_LDRAW_READER_H_
#define VANTREL_LDRAW_READER_H_

#include <cstddef>

#include "ldraw/element.h"
#include "ldraw/sets.h"
#include "platform/text_file.h"

// The line file read as it stands, its references not followed (with
// them followed: ldraw/line_files.h), and what reading a file can end in.
// The surface file is read by ldraw/surface_files.h, either way.

enum class ReadResult {
  kOk,
  kLimitExceeded,  // more triangles or lines than the limit
  kRecordLimitExceeded,  // more records from sub-files for the removed-line
                         // file than the limit
  kReadFailed,     // the input could not be read to its end
};

/// What the readers take from a run's settings: the most triangles and
/// lines an input may yield, and what its type-5 records are.
struct ReaderSettings {
  std::size_t triangle_limit = kTriangleLimit;
  std::size_t line_limit = kLineLimit;
  ConditionalLines conditional_lines = ConditionalLines::kRemoved;

  /// Whether the limits are the lifted ones (--no-limits).
  bool LimitsLifted() const {
    return triangle_limit == static_cast<std::size_t>(kLiftedLimit);
  }
};

/// Appends the lines of the line file's type-2 records to `lines` (and
/// those of its type-5 records, with `conditional` kLines: a colour and
/// twelve coordinates, the last six the control points), and copies every
/// other record, whole and in order, to `removed` (when not null). A record
/// of a line's type that is not a complete, finite line is one of those,
/// and is counted in `lines.unread` too. Stops at the record that takes the
/// count past `limit`. Type-1 records (sub-file references) are counted in
/// `lines.unfollowed_references`.
ReadResult ReadLineFile(TextReader& in, TextWriter* removed, LineSet& lines,
                        std::size_t limit = kLineLimit,
                        ConditionalLines conditional =
                            ConditionalLines::kRemoved);

#endif  // VANTREL_LDRAW_READER_H_
