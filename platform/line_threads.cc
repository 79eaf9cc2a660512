#include "platform/line_threads.h"

LineRange RangeOf(std::size_t count, std::size_t parts, std::size_t part) {
  // The first `count % parts` ranges take one line more than the others;
  // range k starts after k ranges of `base` lines and min(k, extra) lines
  // more.
  const std::size_t n = parts, k = part;
  const std::size_t base = count / n, extra = count % n;
  const std::size_t begin = k * base + (k < extra ? k : extra);
  return {begin, begin + base + (k < extra ? 1 : 0)};
}

std::size_t ChunksFor(std::size_t count, int threads) {
  if (threads <= 1) return 1;
  const std::size_t chunks = static_cast<std::size_t>(threads) * 8;
  return chunks < count ? chunks : (count > 0 ? count : 1);
}
