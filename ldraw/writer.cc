#include "ldraw/writer.h"

#include <string>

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

void WriteTrimmedLineFile(TextWriter& out, const LineSet& lines,
                          std::span<const LinePiece> pieces,
                          std::string_view surface_path,
                          std::string_view line_path,
                          std::string_view trimmed_path,
                          NumberStyle numbers) {
  std::string header;
  header.append("0 Lines ").append(line_path);
  header.append(" trimmed by ").append(surface_path).append("\n");
  header.append("0 Name: ").append(trimmed_path).append("\n");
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
