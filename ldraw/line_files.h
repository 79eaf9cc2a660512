#ifndef VANTREL_LDRAW_LINE_FILES_H_
#define VANTREL_LDRAW_LINE_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geometry/records.h"
#include "ldraw/element.h"
#include "ldraw/reader.h"
#include "ldraw/sets.h"
#include "ldraw/subfile_tree.h"
#include "ldraw/writer.h"
#include "platform/text_file.h"

/// The line file with every file it refers to, directly or not (--inline):
/// each file read once, so that the line file's lines, and the records of
/// the removed-line file, can then be produced without reading anything.
///
/// What the line file yields, in file order, depth first through its
/// references as the surface file's triangles (ldraw/surface_files.h):
/// - lines: its own and those of every followed file (type 2, and type 5
///   with conditional lines), each point placed as a surface's points are;
/// - for the removed-line file: its own records that are not lines and not
///   followed references, unchanged; and the other elements of the followed
///   files (types 3 and 4, and type 5 without conditional lines), placed and
///   written in the trimmed file's number style. Colour 16 in a followed
///   file is the colour of the reference to it. A triangle or quadrilateral
///   is written the other way round when an odd number of these hold: its
///   file is certified and winds clockwise where it stands; a reference on
///   its way mirrors; a reference on its way follows 0 BFC INVERTNEXT; the
///   line file is certified and winds clockwise where the reference stands.
///   Where the line file is certified and clips, the elements of a file
///   that is not certified, and of every file below one, stand between
///   "0 BFC NOCLIP" and "0 BFC CLIP". The type-1 records followed, the
///   line file's INVERTNEXT statements spent by them, and the type-0
///   records of followed files are not written.
/// Where the source looks names up among the blocks of a multi-part
/// document (SubfileSource::document), the line file's own records are
/// those of its first block: the other blocks are files to follow, and
/// their records are written only as a followed file's, where a reference
/// to them stands.
class LineFiles {
 public:
  /// Reads the line file from `line_file` and, through `source`, every file
  /// it refers to, with the errors of SurfaceFiles::Load. `limit` is the
  /// most lines the line file may yield, and the most records the followed
  /// files may give the removed-line file.
  LoadResult Load(TextReader& line_file, std::string_view line_path,
                  SubfileSource& source, std::size_t limit,
                  ConditionalLines conditional);

  /// The paths of the sub-files read, in the order they were read.
  std::vector<std::string> SubfilePaths() const;

  /// How many lines the line file yields; limit + 1 when it is more.
  std::size_t LineCount() const;

  /// Appends the lines to `lines` and writes the removed-line file's
  /// records to `removed` (when not null). Sets `lines.unread` to the line
  /// file's own records of a line's type that give no line (a followed
  /// file's are not counted). When there are more lines than
  /// the limit, or more records from the followed files, does neither and
  /// returns kLimitExceeded or kRecordLimitExceeded.
  ReadResult Expand(LineSet& lines, TextWriter* removed,
                    NumberStyle numbers) const;

  /// What a file holds, in file order: a line, another element, or a
  /// record of the line file written as read.
  struct Item {
    enum class Kind : std::uint8_t {
      kLine,             // points: the ends
      kConditionalLine,  // points: the ends, the control points
      kTriangle,
      kQuadrilateral,
      kOptionalLine,  // a type-5 record that is not a line of the run
      kText,          // a record of the line file, written as read
    };
    Kind kind = Kind::kText;
    bool reversed = false;      // a surface written the other way round
    bool facing_known = true;   // every file on its way certified
    std::uint32_t index = 0;    // the colour in colours_, or the text
    Point3 points[4];
  };


 private:
  // A reference's own, beside its placement.
  struct Via {
    std::uint32_t colour;  // in colours_
    bool certified;        // its file certified where it stands
    bool brackets;         // in the line file: certified and clipping there
  };

  class Reader;
  class Producer;

  std::uint32_t Colour(std::string_view text);

  SubfileTree tree_;
  std::vector<std::vector<Item>> items_;  // by file, as in tree_
  std::vector<Via> vias_;                 // by placement tag
  std::vector<std::string> colours_;      // each colour's text as written
  std::vector<bool> inherits_;            // by colour: colour 16
  std::unordered_map<std::string, std::uint32_t> colour_index_;
  std::string texts_;  // the line file's records written as read, one after
                       // the other
  std::vector<std::pair<std::size_t, std::size_t>> text_spans_;  // in texts_
  UnreadRecords unread_;  // the line file's own
  std::size_t limit_ = 0;
  ConditionalLines conditional_ = ConditionalLines::kRemoved;
  Document* document_ = nullptr;  // the source's, for the line file
};

#endif  // VANTREL_LDRAW_LINE_FILES_H_
