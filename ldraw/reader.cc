#include "ldraw/reader.h"

#include <string_view>

#include "ldraw/record_reader.h"
#include "ldraw/scan.h"

namespace {

// Line types the readers handle.
constexpr int kTypeReference = 1;
constexpr int kTypeLine = 2;
constexpr int kTypeTriangle = 3;
constexpr int kTypeQuadrilateral = 4;
constexpr int kTypeConditionalLine = 5;

}  // namespace

ReadResult ReadSurfaceFile(TextReader& in, SurfaceSet& surfaces,
                           std::size_t limit) {
  RecordReader records(in);
  double c[12];
  while (records.Next()) {
    std::string_view fields = records.fields();
    int type = 0;
    if (!ScanInt(fields, type)) continue;
    if (type == kTypeReference) {
      ++surfaces.unfollowed_references;
    } else if (type == kTypeTriangle && ScanElement(fields, c, 9)) {
      if (surfaces.triangles.size() + 1 > limit)
        return ReadResult::kLimitExceeded;
      surfaces.triangles.push_back({PointAt(c), PointAt(c + 3), PointAt(c + 6)});
    } else if (type == kTypeQuadrilateral && ScanElement(fields, c, 12)) {
      if (surfaces.triangles.size() + 2 > limit)
        return ReadResult::kLimitExceeded;
      const Point3 q1 = PointAt(c), q2 = PointAt(c + 3), q3 = PointAt(c + 6),
                   q4 = PointAt(c + 9);
      surfaces.triangles.push_back({q1, q2, q3});
      surfaces.triangles.push_back({q1, q3, q4});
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
    const bool line = scanned && type == kTypeLine && ScanElement(fields, c, 6);
    const bool conditional_line =
        scanned && type == kTypeConditionalLine &&
        conditional == ConditionalLines::kLines && ScanElement(fields, c, 12);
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
