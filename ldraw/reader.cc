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
  LineRecord line;
  while (records.Next()) {
    std::string_view fields = records.fields();
    int type = 0;
    const bool scanned = ScanInt(fields, type);
    if (scanned && ScanLine(type, fields, conditional, line)) {
      if (lines.lines.size() + 1 > limit) return ReadResult::kLimitExceeded;
      lines.lines.push_back(line);
      continue;
    }
    if (scanned && IsLineType(type, conditional))
      lines.unread.Add(records.line_number());
    if (scanned && type == kTypeReference) ++lines.unfollowed_references;
    if (removed != nullptr) removed->Write(records.line());
  }
  return in.failed() ? ReadResult::kReadFailed : ReadResult::kOk;
}
