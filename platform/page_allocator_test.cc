#include "platform/page_allocator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

struct alignas(64) CacheLine {
  double values[8];
};
struct alignas(4096) Page {
  unsigned char bytes[4096];
};

std::uintptr_t Address(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

#ifdef __linux__
// How many pages of [begin, begin + bytes) are mapped: mincore fails with
// ENOMEM on a page that is not.
std::size_t MappedPages(const void* begin, std::size_t bytes) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::size_t mapped = 0;
  unsigned char resident[1];
  for (std::size_t at = 0; at < bytes; at += page) {
    if (mincore(const_cast<char*>(static_cast<const char*>(begin)) + at, 1,
                resident) == 0)
      ++mapped;
    else
      EXPECT_EQ(errno, ENOMEM);
  }
  return mapped;
}
#endif

// Allocates `n` of T, writes every byte of them, and checks the alignment:
// T's own, and on Linux a whole huge page's from kLargePageBytes on.
template <class T>
void CheckRequest(std::size_t n) {
  SCOPED_TRACE(testing::Message() << n << " of " << sizeof(T) << " bytes");
  PageAllocator<T> allocator;
  T* const p = allocator.allocate(n);
  ASSERT_NE(p, nullptr);
  const std::size_t bytes = n * sizeof(T);
  EXPECT_EQ(Address(p) % alignof(T), 0u);
  const bool large = kPagesFromSystem && bytes >= kLargePageBytes;
  if (large) {
    EXPECT_EQ(Address(p) % kLargePageBytes, 0u);
  }
  std::memset(static_cast<void*>(p), 0xA5, bytes);
#ifdef __linux__
  // Pages of its own: all of them, up to the last huge page's end, are
  // mapped while they are held and gone once they are given back.
  const std::size_t rounded =
      (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (large) {
    EXPECT_EQ(MappedPages(p, rounded), rounded / page);
  }
  allocator.deallocate(p, n);
  if (large) {
    EXPECT_EQ(MappedPages(p, rounded), 0u);
  }
#else
  allocator.deallocate(p, n);
#endif
}

TEST(PageAllocatorTest, RequestsOfEverySizeAreAlignedAndUsable) {
  for (const std::size_t bytes :
       {std::size_t{8}, std::size_t{4096}, kLargePageBytes - 8,
        kLargePageBytes, kLargePageBytes + 8, 3 * kLargePageBytes - 8,
        5 * kLargePageBytes}) {
    CheckRequest<double>(bytes / sizeof(double));
    CheckRequest<CacheLine>((bytes + 63) / 64);
    CheckRequest<Page>((bytes + 4095) / 4096);
  }
  CheckRequest<char>(1);
  CheckRequest<char>(kLargePageBytes - 1);
  CheckRequest<char>(kLargePageBytes + 1);
}

// Several small over-aligned requests at once, so that one landing on the
// boundary by chance doesn't hide memory that is only 16-byte aligned.
TEST(PageAllocatorTest, SmallOverAlignedRequestsKeepTheirAlignment) {
  PageAllocator<CacheLine> lines;
  PageAllocator<Page> pages;
  CacheLine* held_lines[8];
  Page* held_pages[8];
  for (int i = 0; i < 8; ++i) {
    held_lines[i] = lines.allocate(static_cast<std::size_t>(i) + 1);
    held_pages[i] = pages.allocate(1);
  }
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Address(held_lines[i]) % 64, 0u) << i;
    EXPECT_EQ(Address(held_pages[i]) % 4096, 0u) << i;
    lines.deallocate(held_lines[i], static_cast<std::size_t>(i) + 1);
    pages.deallocate(held_pages[i], 1);
  }
}

TEST(PageAllocatorTest, ZeroSizeRequestsAndEmptyVectors) {
  PageAllocator<double> allocator;
  double* const p = allocator.allocate(0);
  allocator.deallocate(p, 0);

  LargeVector<CacheLine> empty;
  empty.reserve(0);
  EXPECT_TRUE(empty.empty());
  empty.shrink_to_fit();
  EXPECT_EQ(empty.capacity(), 0u);
}

// A vector that grows one element at a time from nothing to past three
// huge pages moves its contents from small memory to pages of their own
// and between those; then, shrunk, back to small memory.
TEST(PageAllocatorTest, VectorKeepsItsContentsAcrossTheThreshold) {
  const std::size_t count = 3 * kLargePageBytes / sizeof(std::uint64_t) + 5;
  auto value = [](std::size_t i) {
    return static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15u;
  };
  LargeVector<std::uint64_t> v;
  for (std::size_t i = 0; i < count; ++i) v.push_back(value(i));
  if (kPagesFromSystem) {
    EXPECT_EQ(Address(v.data()) % kLargePageBytes, 0u);
  }
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < count; ++i) wrong += v[i] != value(i);
  EXPECT_EQ(wrong, 0u);

  v.resize(100);
  v.shrink_to_fit();
  ASSERT_EQ(v.size(), 100u);
  for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(v[i], value(i)) << i;
}

TEST(PageAllocatorTest, AllAllocatorsAreEqualSoVectorsMoveTheirStorage) {
  EXPECT_TRUE(PageAllocator<int>() == PageAllocator<int>());
  EXPECT_TRUE(PageAllocator<int>() == PageAllocator<CacheLine>());
  EXPECT_FALSE(PageAllocator<int>() != PageAllocator<double>());

  LargeVector<double> from(kLargePageBytes / sizeof(double) + 1, 2.5);
  const double* const storage = from.data();
  LargeVector<double> to;
  to = std::move(from);
  EXPECT_EQ(to.data(), storage);
  LargeVector<double> other(3, 1.0);
  other.swap(to);
  EXPECT_EQ(other.data(), storage);
  EXPECT_EQ(other.back(), 2.5);
}

// More than memory can hold fails as std::allocator fails: with
// std::bad_alloc, whether the count overflows the bytes or the system
// refuses the bytes.
TEST(PageAllocatorTest, RequestsBeyondMemoryThrowBadAlloc) {
  PageAllocator<CacheLine> allocator;
  EXPECT_THROW((void)allocator.allocate(SIZE_MAX / 32), std::bad_alloc);
#ifdef __linux__
  // 2^60 bytes are beyond the address space of every 64-bit processor the
  // tool runs on. Elsewhere ::operator new takes the request, and its
  // failure is the standard library's own.
  EXPECT_THROW((void)allocator.allocate((std::size_t{1} << 60) / 64),
               std::bad_alloc);
#endif
}

}  // namespace
