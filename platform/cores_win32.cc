#include "platform/cores.h"

#include <windows.h>

#include <bit>

int AffinityCores() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) &&
      process != 0) {
    return std::popcount(static_cast<unsigned long long>(process));
  }
  // A process that spans several processor groups has no one mask (the
  // call above gives 0): it may run on every active processor.
  return static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
}
