#include "trim/line_threads.h"

LineRange RangeOf(std::size_t count, int parts, int part) {
  // The first `count % parts` ranges take one line more than the others;
  // range k starts after k ranges of `base` lines and min(k, extra) lines
  // more.
  const std::size_t n = static_cast<std::size_t>(parts);
  const std::size_t k = static_cast<std::size_t>(part);
  const std::size_t base = count / n, extra = count % n;
  const std::size_t begin = k * base + (k < extra ? k : extra);
  return {begin, begin + base + (k < extra ? 1 : 0)};
}
