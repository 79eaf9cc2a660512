#include "ldraw/record_reader.h"

#include <cmath>
#include <cstring>

#include "ldraw/scan.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool RecordReader::Next() {
  if (!in_.ReadLine(line_)) return false;
  fields_ = std::string_view(line_.data(), std::strlen(line_.c_str()));
  if (++line_number_ == 1) {
    if (fields_.substr(0, kByteOrderMark.size()) == kByteOrderMark)
      fields_.remove_prefix(kByteOrderMark.size());
  }
  return true;
}

bool ScanElement(std::string_view& fields, double* coordinates, int count) {
  if (!ScanColour(fields)) return false;
  for (int i = 0; i < count; ++i) {
    if (!ScanDouble(fields, coordinates[i]) || !std::isfinite(coordinates[i]))
      return false;
  }
  return true;
}
