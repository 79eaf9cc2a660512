#ifndef VANTREL_LDRAW_WRITER_H_
#define VANTREL_LDRAW_WRITER_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ldraw/format.h"
#include "ldraw/sets.h"
#include "platform/text_file.h"

/// How the trimmed line file writes its numbers.
enum class NumberStyle {
  kSixDecimals,  // FormatFixed6: 10.000000 -4.500000 0.000000
  kCompact,      // FormatCompact: 10 -4.5 0
};

/// Room for the text WritePoint writes: three numbers and their spaces.
inline constexpr std::size_t kPointBufferSize = 3 * (1 + kFixed6BufferSize);

/// Writes " x y z", the point's coordinates in the style `numbers`, to
/// `out` (room for kPointBufferSize bytes) and returns the end of the text:
/// how every point of a written record is written.
char* WritePoint(char* out, const Point3& point, NumberStyle numbers);

/// Appends the text of WritePoint to `record`.
void AppendPoint(std::string& record, const Point3& point,
                 NumberStyle numbers);

/// Writes the trimmed line file: a header naming the line file, the surface
/// file and this file by the paths given (a CR or LF byte in one as '?'), one record per piece in `pieces`
/// order, and the end line "0". A piece of an edge line is "2 24 x1 y1 z1
/// x2 y2 z2"; a piece of a conditional line is "5 24 ..." with the line's
/// control points after its ends; each coordinate in the style `numbers`.
/// `lines` holds the lines the pieces name. The records are formatted on
/// `threads` threads (ForEachInBatches over the pieces; one: on the
/// calling thread alone), each formatting batches of consecutive pieces,
/// and written in `pieces` order: the same bytes at any number of threads.
void WriteTrimmedLineFile(TextWriter& out, const LineSet& lines,
                          std::span<const LinePiece> pieces,
                          std::string_view surface_path,
                          std::string_view line_path,
                          std::string_view trimmed_path,
                          NumberStyle numbers = NumberStyle::kSixDecimals,
                          int threads = 1);

/// True when `a` and `b` are written as one point: every coordinate of
/// one has the six-decimal text of the same coordinate of the other,
/// "-0.000000" and "0.000000" counting as one text (one number to whoever
/// reads the file). The compact text is the six-decimal one shortened,
/// zeros alike, so this is the same in either number style. The tool's
/// pass compares the points it writes by it: a piece's ends (see
/// WrittenAsOnePoint), and a piece's ends with its line's, so that a line
/// whose one piece is written as the line was is not counted as changed.
bool WrittenAlike(const Point3& a, const Point3& b);

/// True when `segment`'s two ends are written as one point (WrittenAlike).
/// A checker of parts refuses such a line, so the tool's pass drops the
/// pieces of split lines for which this holds.
bool WrittenAsOnePoint(const Segment& segment);

#endif  // VANTREL_LDRAW_WRITER_H_
