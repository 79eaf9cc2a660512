#include "ldraw/reader.h"

#include <string_view>

#include "ldraw/element.h"
#include "ldraw/record_reader.h"
#include "ldraw/scan.h"

ReadResult ReadSurfaceFile(TextReader& in, SurfaceSet& surfaces,
                           std::size_t limit) {
  RecordReader records(in);
  SurfaceElement element;
  while (records.Next()) {
    std::string_view fields = records.fields();
    int type = 0;
    if (!ScanInt(fields, type)) continue;
    if (type == kTypeReference) {
      ++surfaces.unfollowed_references;
    } else if (ScanSurfaceElement(type, fields, /*reversed=*/false, element)) {
      const auto count = static_cast<std::size_t>(element.count);
      if (surfaces.triangles.size() + count > limit)
        return ReadResult::kLimitExceeded;
      surfaces.triangles.insert(surfaces.triangles.end(), element.triangles,
                                element.triangles + count);
    } else if (type == kTypeTriangle || type == kTypeQuadrilateral) {
      surfaces.unread.Add(records.line_number());
    }
  }
  return in.failed() ? ReadResult::kReadFailed : ReadResult::kOk;
}

ReadResult ReadLineFile(TextReader& in, TextWriter* removed, LineSet& lines,
                        std::size_t limit, ConditionalLines conditional) {
  RecordReader records(in);
  double c[12];
  while (records.Next()) {
    std::string_view fields = records.fields();
    int type = 0;
    const bool scanned = ScanInt(fields, type);
    const bool line_type = scanned && type == kTypeLine;
    const bool conditional_type = scanned && type == kTypeConditionalLine &&
                                  conditional == ConditionalLines::kLines;
    const bool line = line_type && ScanElement(fields, c, 6);
    const bool conditional_line =
        conditional_type && ScanElement(fields, c, 12);
    if ((line_type || conditional_type) && !line && !conditional_line)
      lines.unread.Add(records.line_number());
    if (line || conditional_line) {
      if (lines.lines.size() + 1 > limit) return ReadResult::kLimitExceeded;
      LineRecord record;
      record.segment = {PointAt(c), PointAt(c + 3)};
      if (conditional_line) {
        record.control1 = PointAt(c + 6);
        record.control2 = PointAt(c + 9);
        record.conditional = true;
      }
      lines.lines.push_back(record);
    } else if (removed != nullptr) {
      removed->Write(records.line());
    }
  }
  return in.failed() ? ReadResult::kReadFailed : ReadResult::kOk;
}
