#ifndef VANTREL_LDRAW_FORMAT_COMPACT_H_
#define VANTREL_LDRAW_FORMAT_COMPACT_H_

#include <cstddef>

/// Writes `value` as part authors write numbers (`10`, `-4.5`, `0.007813`)
/// to `out` (no terminating NUL) and returns its length, at most that of
/// FormatFixed6, so kFixed6BufferSize is room enough.
///
/// The text is FormatFixed6's with the zeros at the end of its decimals
/// removed, then the point if no decimal is left; a negative value that
/// rounds to zero ("-0.000000") becomes "0". So the number the text reads
/// as is the six-decimal text's, only written shorter. "inf", "-inf" and
/// "nan" are kept as they are.
std::size_t FormatCompact(double value, char* out);

#endif  // VANTREL_LDRAW_FORMAT_COMPACT_H_
