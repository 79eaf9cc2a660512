#ifndef VANTREL_LDRAW_WRITER_H_
#define VANTREL_LDRAW_WRITER_H_

#include <string_view>

#include "ldraw/sets.h"
#include "platform/text_file.h"

/// How the trimmed line file writes its numbers.
enum class NumberStyle {
  kSixDecimals,  // FormatFixed6: 10.000000 -4.500000 0.000000
  kCompact,      // FormatCompact: 10 -4.5 0
};

/// Writes the trimmed line file: a header naming the line file, the surface
/// file and this file by the paths given, one "2 24 ..." record per segment
/// in `lines` order (each coordinate in the style `numbers`), and the end
/// line "0".
void WriteTrimmedLineFile(TextWriter& out, const LineSet& lines,
                          std::string_view surface_path,
                          std::string_view line_path,
                          std::string_view trimmed_path,
                          NumberStyle numbers = NumberStyle::kSixDecimals);

#endif  // VANTREL_LDRAW_WRITER_H_
