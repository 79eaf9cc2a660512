#include "ldraw/writer.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ldraw/format.h"
#include "ldraw/format_compact.h"

// Every number of a record goes through here. The compact text is never
// longer than the six-decimal one.
void AppendPoint(std::string& record, const Point3& point,
                 NumberStyle numbers) {
  char text[kFixed6BufferSize];
  for (const double value : {point.x, point.y, point.z}) {
    record.push_back(' ');
    record.append(text, numbers == NumberStyle::kCompact
                            ? FormatCompact(value, text)
                            : FormatFixed6(value, text));
  }
}

namespace {

// Appends a path to a header record. A CR or LF byte in it (a file name
// may hold one) would end the record and begin another, which the next run
// would read as geometry: it is written as '?'. Every other byte goes as
// it is.
void AppendPath(std::string& record, std::string_view path) {
  for (const char c : path) record.push_back(c == '\r' || c == '\n' ? '?' : c);
}

// The six-decimal text of `value` in `text`, without the sign of a value
// that rounds to zero: "-0.000000" is the same point as "0.000000".
std::string_view SixDecimals(double value, char* text) {
  std::string_view written(text, FormatFixed6(value, text));
  if (written == "-0.000000") written.remove_prefix(1);
  return written;
}

}  // namespace

bool WrittenAsOnePoint(const Segment& segment) {
  const Point3& a = segment.p1;
  const Point3& b = segment.p2;
  char text_a[kFixed6BufferSize];
  char text_b[kFixed6BufferSize];
  for (const auto& [u, v] : {std::pair{a.x, b.x}, std::pair{a.y, b.y},
                             std::pair{a.z, b.z}}) {
    // Equal values (0 and -0 among them) have one text.
    if (u != v && SixDecimals(u, text_a) != SixDecimals(v, text_b))
      return false;
  }
  return true;
}

void DropPointPieces(LargeVector<LinePiece>& pieces) {
  std::erase_if(pieces, [](const LinePiece& piece) {
    return WrittenAsOnePoint(piece.segment);
  });
}

void WriteTrimmedLineFile(TextWriter& out, const LineSet& lines,
                          std::span<const LinePiece> pieces,
                          std::string_view surface_path,
                          std::string_view line_path,
                          std::string_view trimmed_path,
                          NumberStyle numbers) {
  std::string header;
  header.append("0 Lines ");
  AppendPath(header, line_path);
  header.append(" trimmed by ");
  AppendPath(header, surface_path);
  header.append("\n0 Name: ");
  AppendPath(header, trimmed_path);
  header.append("\n");
  header.append("0 Author: Kolvane\n0\n");
  out.Write(header);

  std::string record;
  for (const LinePiece& piece : pieces) {
    const LineRecord& line = lines.lines[piece.line];
    record.assign(line.conditional ? "5 24" : "2 24");
    AppendPoint(record, piece.segment.p1, numbers);
    AppendPoint(record, piece.segment.p2, numbers);
    if (line.conditional) {
      AppendPoint(record, line.control1, numbers);
      AppendPoint(record, line.control2, numbers);
    }
    record.push_back('\n');
    out.Write(record);
  }
  out.Write("0\n");
}
