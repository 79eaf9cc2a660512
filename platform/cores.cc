#include "platform/cores.h"

#include <thread>

#ifdef _WIN32
#include <windows.h>

#include <bit>
#else
#include <sched.h>

#include <cerrno>
#include <cstddef>
#endif

namespace {

// What the standard library knows: every processor of the machine, or 0
// when it can't tell.
int AllCores() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

}  // namespace

#ifdef _WIN32

int UsableCores() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) &&
      process != 0) {
    return std::popcount(static_cast<unsigned long long>(process));
  }
  // A process that spans several processor groups has no one mask (the
  // call above gives 0): it may run on every active processor.
  const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return active != 0 ? static_cast<int>(active) : AllCores();
}

#else

int UsableCores() {
  // The kernel refuses a set smaller than its own (EINVAL): start with the
  // C library's default size and double it until the set is large enough.
  for (int cpus = CPU_SETSIZE; cpus <= (1 << 20); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    const int got = sched_getaffinity(0, size, set);
    const int count = got == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (got == 0) return count > 0 ? count : AllCores();
    if (errno != EINVAL) break;
  }
  return AllCores();
}

#endif
