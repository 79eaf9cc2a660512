/*
 * Splits input into records and scans an element's colour and coordinates from a record's fields.
 * Next keeps each text line whole for copying, while its fields stop at the first NUL and, on the
 * first line only, skip a UTF-8 byte-order mark.
 */
#include "ldraw/record_reader.h"

#include <cmath>

#include "ldraw/scan.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The white space of the "C" locale.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

}  // namespace

bool RecordReader::Next() {
  if (!in_.NextLine(line_)) return false;
  fields_ = line_.substr(0, line_.find('\0'));
  if (++line_number_ == 1) {
    if (fields_.substr(0, kByteOrderMark.size()) == kByteOrderMark)
      fields_.remove_prefix(kByteOrderMark.size());
  }
  return true;
}

bool ScanElement(std::string_view& fields, double* coordinates, int count,
                 std::string_view* colour) {
  const std::string_view before = fields;
  if (!ScanColour(fields)) return false;
  if (colour != nullptr) {
    // The colour is what the scan took, without the white space before it.
    std::string_view taken = before.substr(0, before.size() - fields.size());
    while (!taken.empty() && IsSpace(taken.front())) taken.remove_prefix(1);
    *colour = taken;
  }
  for (int i = 0; i < count; ++i) {
    // A NaN or infinite coordinate fails the element, so the record is not read as a line.
    if (!ScanDouble(fields, coordinates[i]) || !std::isfinite(coordinates[i]))
      return false;
  }
  return true;
}
