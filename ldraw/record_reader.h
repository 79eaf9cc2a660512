#ifndef VANTREL_LDRAW_RECORD_READER_H_
#define VANTREL_LDRAW_RECORD_READER_H_

#include <cstdint>
#include <string_view>

#include "geometry/records.h"
#include "platform/text_file.h"

/// Reads an input line by line and gives each record's text for scanning:
/// the line up to its first NUL (fields end there, as in a C string), without
/// the byte-order mark that may open the file.
class RecordReader {
 public:
  explicit RecordReader(TextReader& in) : in_(in) {}

  /// Moves to the next record; false at the end of the input.
  bool Next();

  /// The whole line as read, its line end included; valid until the next
  /// call of Next().
  std::string_view line() const { return line_; }
  /// The text that fields are scanned from.
  std::string_view fields() const { return fields_; }
  /// The record's text line in the input, counted from 1 (a CR LF that the
  /// platform reads as one line end counts once).
  std::int64_t line_number() const { return line_number_; }

 private:
  TextReader& in_;
  std::string_view line_;
  std::string_view fields_;
  std::int64_t line_number_ = 0;
};

/// Reads the colour and then `count` coordinates from `fields`, which then
/// holds what follows them. True only when every field converts and every
/// coordinate is finite: a record that fails is not an element. `colour`,
/// when not null, is set to the colour's text as written.
bool ScanElement(std::string_view& fields, double* coordinates, int count,
                 std::string_view* colour = nullptr);

inline Point3 PointAt(const double* c) { return Point3{c[0], c[1], c[2]}; }

#endif  // VANTREL_LDRAW_RECORD_READER_H_
