/*
 * Reads a line file record by record, storing each record that scans as a line in the LineSet and
 * copying every other record, whole, to the optional removed writer.
 */
#include "ldraw/reader.h"

#include <string_view>

#include "ldraw/element.h"
#include "ldraw/record_reader.h"
#include "ldraw/scan.h"

ReadResult ReadLineFile(TextReader& in, TextWriter* removed, LineSet& lines,
                        std::size_t limit, ConditionalLines conditional) {
  RecordReader records(in);
  LineRecord line;
  while (records.Next()) {
    std::string_view fields = records.fields();
    int type = 0;
    const bool scanned = ScanInt(fields, type);
    if (scanned && ScanLine(type, fields, conditional, line)) {
      // Checked before storing: with limit 3, the fourth line returns kLimitExceeded with three
      // kept and later records not copied.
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
