#include "platform/cores.h"

#include <thread>

int UsableCores() {
  const int affinity = AffinityCores();
  if (affinity > 0) return affinity;
  // What the standard library knows: every processor of the machine, or 0
  // when it can't tell.
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}
