#include "platform/index_batches.h"

IndexBatch BatchOf(std::size_t count, std::size_t batches, std::size_t batch) {
  // The first `count % batches` batches take one index more than the
  // others; batch k starts after k batches of `base` indices and
  // min(k, extra) indices more.
  const std::size_t n = batches, k = batch;
  const std::size_t base = count / n, extra = count % n;
  const std::size_t begin = k * base + (k < extra ? k : extra);
  return {begin, begin + base + (k < extra ? 1 : 0)};
}

std::size_t BatchCount(std::size_t count, int threads) {
  if (threads <= 1) return 1;
  const std::size_t batches = static_cast<std::size_t>(threads) * 8;
  return batches < count ? batches : (count > 0 ? count : 1);
}
