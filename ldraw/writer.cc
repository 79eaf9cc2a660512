#include "ldraw/writer.h"

#include <string>
#include <string_view>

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

}  // namespace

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
