#include "ldraw/format_compact.h"

#include "ldraw/format.h"

std::size_t FormatCompact(double value, char* out) {
  std::size_t length = FormatFixed6(value, out);
  // A finite value's text has a point before its six decimals, so the zeros
  // at its end are decimals and stop at the point; "inf" and "nan" end in
  // neither.
  while (out[length - 1] == '0') --length;
  if (out[length - 1] == '.') --length;
  // What is left of "-0.000000" is "-0"; zero is written without a sign.
  if (length == 2 && out[0] == '-' && out[1] == '0') {
    out[0] = '0';
    length = 1;
  }
  return length;
}
