#ifndef VANTREL_PLATFORM_PAGE_ALLOCATOR_H_
#define VANTREL_PLATFORM_PAGE_ALLOCATOR_H_

// Storage for the arrays that grow with the input. Touching fresh memory
// costs a page fault per page, and with the 4 KB pages that the standard
// library's memory comes in, those faults cost a large run more than its
// arithmetic: on Linux the large arrays are asked for on huge pages, one
// fault per 2 MB.

#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

/// The least request, in bytes, that is taken from the system as whole
/// pages, and the boundary those start on: 2 MB, a huge page on x86-64 and
/// on 64-bit ARM with 4 KB pages (with 16 or 64 KB pages a huge page is
/// larger; 2 MB is still a multiple of the page, so the memory is the same,
/// only on smaller pages). Below it no huge page fits, so pages of its own
/// would cost system calls for nothing; and a full-size run (1000
/// triangles, 1000 lines) never asks for this much, so its memory comes
/// from the standard library as ever.
inline constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

/// Whether requests of kLargePageBytes and more are taken from the system.
/// Only on Linux: Windows gives large pages only to a user who holds the
/// privilege to lock memory, which users don't; there, and elsewhere,
/// every request goes to ::operator new.
#ifdef __linux__
inline constexpr bool kPagesFromSystem = true;
#else
inline constexpr bool kPagesFromSystem = false;
#endif

/// `bytes` (at least 1), rounded up to whole multiples of kLargePageBytes,
/// of zeroed memory starting on a multiple of kLargePageBytes, mapped
/// privately and asked to be on huge pages; null when the system has no
/// room for it. Defined only where kPagesFromSystem.
void* AllocatePages(std::size_t bytes);

/// Gives back what AllocatePages(bytes) returned, for the same `bytes`.
void FreePages(void* pages, std::size_t bytes) noexcept;

/// A standard allocator (for std::vector and the like) that takes requests
/// of kLargePageBytes and more from AllocatePages where kPagesFromSystem,
/// and all others from ::operator new with the alignment of T. It holds no
/// state: any two compare equal. Running out of memory throws
/// std::bad_alloc, as std::allocator does.
template <class T>
class PageAllocator {
 public:
  using value_type = T;
  using is_always_equal = std::true_type;

  static_assert(alignof(T) <= kLargePageBytes);

  PageAllocator() noexcept = default;
  template <class U>
  PageAllocator(const PageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
      throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    if constexpr (kPagesFromSystem) {
      if (bytes >= kLargePageBytes) {
        void* pages = AllocatePages(bytes);
        if (pages == nullptr) throw std::bad_alloc();
        return static_cast<T*>(pages);
      }
    }
    if constexpr (kOverAligned)
      return static_cast<T*>(
          ::operator new(bytes, std::align_val_t{alignof(T)}));
    else
      return static_cast<T*>(::operator new(bytes));
  }

  void deallocate(T* p, std::size_t n) noexcept {
    [[maybe_unused]] const std::size_t bytes = n * sizeof(T);
    if constexpr (kPagesFromSystem) {
      if (bytes >= kLargePageBytes) {
        FreePages(p, bytes);
        return;
      }
    }
    // The unsized forms: every compiler has them, where the sized ones
    // need clang's -fsized-deallocation.
    if constexpr (kOverAligned)
      ::operator delete(p, std::align_val_t{alignof(T)});
    else
      ::operator delete(p);
  }

  template <class U>
  bool operator==(const PageAllocator<U>&) const noexcept {
    return true;
  }

 private:
  // Beyond what ::operator new aligns to without being told.
  static constexpr bool kOverAligned =
      alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;
};

/// A vector whose storage, once it reaches kLargePageBytes, is on pages of
/// its own (PageAllocator).
template <class T>
using LargeVector = std::vector<T, PageAllocator<T>>;

#endif  // VANTREL_PLATFORM_PAGE_ALLOCATOR_H_
