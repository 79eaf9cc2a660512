#include "platform/page_allocator.h"

#ifdef __linux__
#include <sys/mman.h>

#include <cstdint>

namespace {

// What a request of `bytes` maps: whole huge pages, so that its last part
// is on a huge page too.
std::size_t MappedBytes(std::size_t bytes) {
  return (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
}

}  // namespace

void* AllocatePages(std::size_t bytes) {
  // MappedBytes and the extra huge page below must not wrap around.
  if (bytes > std::numeric_limits<std::size_t>::max() - 2 * kLargePageBytes)
    return nullptr;
  const std::size_t length = MappedBytes(bytes);
  // mmap places a mapping on a page boundary only: map a huge page more
  // than needed, and unmap what lies before the first 2 MB boundary in it
  // and after the length from there (never nothing, since the extra page
  // is a whole huge page).
  const std::size_t mapped = length + kLargePageBytes;
  void* const raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned =
      (start + kLargePageBytes - 1) & ~std::uintptr_t{kLargePageBytes - 1};
  const std::size_t before = aligned - start;
  if (before != 0) munmap(raw, before);
  munmap(reinterpret_cast<void*>(aligned + length), kLargePageBytes - before);
  void* const pages = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  // Advice: where the kernel has no transparent huge pages or they are
  // turned off, it fails or does nothing, and the memory is the same on
  // small pages. So its result is of no concern.
  (void)madvise(pages, length, MADV_HUGEPAGE);
#endif
  return pages;
}

void FreePages(void* pages, std::size_t bytes) noexcept {
  munmap(pages, MappedBytes(bytes));
}

#endif  // __linux__
