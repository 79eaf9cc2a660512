#ifndef VANTREL_TOOL_PICTURE_FILE_H_
#define VANTREL_TOOL_PICTURE_FILE_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "geometry/records.h"
#include "ldraw/sets.h"
#include "platform/text_file.h"
#include "trim/trimmer.h"

/// What a run hands its picture (--picture).
struct RunPicture {
  std::span<const Triangle> triangles;  // every triangle of the run
  std::span<const LineRecord> lines;    // every line as read
  std::span<const LinePiece> pieces;    // every piece written, in order,
                                        // its cut points marked
  std::int64_t trims = 0;
  std::string_view surface_path;
  std::string_view line_path;
  std::string_view options;             // OptionsInEffect
  bool behind = false;                  // --behind: the key says so
};

/// Draws the run (picture/picture.h) to `out`, with the cut points that
/// the pieces mark. Up to kPictureAllTrianglesUpTo triangles, all are
/// drawn; past it, only those that cross a line as read, found by
/// `trimmer`, the run's own, with the triangles it has prepared: a picture
/// prepares none.
void WriteRunPicture(TextWriter& out, const Trimmer& trimmer,
                     const RunPicture& run);

#endif  // VANTREL_TOOL_PICTURE_FILE_H_
