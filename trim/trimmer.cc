#include "trim/trimmer.h"

// The C library's record of the processor's features (glibc 2.33 and
// later); its header is C, which GCC's C++ accepts and Clang's doesn't.
#if defined(VANTREL_AVX_SEARCHES) && !defined(__clang__) && \
    __has_include(<sys/platform/x86.h>)
#define VANTREL_LIBC_CPU_FEATURES 1
#include <sys/platform/x86.h>
#endif

#include "geometry/crossing_steps.h"
#include "geometry/intersect.h"
#include "trim/search_template.h"

namespace {

// Tests one prepared triangle: whether the segment p-q crosses it, and
// where.
bool CrossesOne(const TriangleView& triangle, const Point3& p, const Point3& q,
                CrossingRule rule, Crossing& found) {
  Crossings<ScalarOps> out{};
  if (!CrossingSteps<ScalarOps>(triangle, p, q, true, rule, out)) return false;
  found.point = Point3{out.x, out.y, out.z};
  found.end = out.p_goes ? kTrimP1 : kTrimP2;
  return true;
}

// The scan behind Trim and AppendCrossings: every crossing of `segment`
// with the triangles, in their order, each handed to take(crossing, p1,
// p2) as it is found, with the segment's ends as they stand. The search
// stops at each crossing and goes on from the next triangle with the ends
// as `take` left them: moved (a trim) or as they were (the line as read).
// Returns the number of crossings.
//
// One crossing often brings more: a quadrilateral's second half crosses
// again at the shared diagonal, a stack of parallel faces at each face. A
// search would then use one lane of each vector, so the triangles after a
// crossing are tested one at a time until one isn't crossed.
template <class Take>
int Scan(const PreparedTriangles& triangles, CrossingSearch search,
         CrossingRule rule, Segment& segment, const Take& take) {
  const PreparedTriangles::Regions regions = triangles.regions();
  const int count = triangles.kept_count();
  Point3 p = segment.p1, q = segment.p2;
  int crossings = 0;
  int next = 0;
  while (next < count) {
    Crossing found;
    const int hit = search(regions, count, next, p, q, rule, found);
    if (hit == count) break;
    take(found, p, q);
    ++crossings;
    next = hit + 1;
    while (next < count &&
           CrossesOne(ViewAt(regions, next++), p, q, rule, found)) {
      take(found, p, q);
      ++crossings;
    }
  }
  segment.p1 = p;
  segment.p2 = q;
  return crossings;
}

// The searches this processor runs, widest first, and their widths.
struct Searches {
  std::array<int, Trimmer::kWidths.size()> widths{};
  std::array<CrossingSearch, Trimmer::kWidths.size()> finds{};
  std::array<BlockSystems, Trimmer::kWidths.size()> systems{};
  std::size_t count = 0;

  void Add(int width, CrossingSearch find, BlockSystems block_systems) {
    widths[count] = width;
    finds[count] = find;
    systems[count] = block_systems;
    ++count;
  }
};

#if defined(VANTREL_AVX_SEARCHES)
// Whether the processor and the operating system support the wider
// vectors. The C library knows already, having looked when the program
// started; asking it again costs nothing, while asking the processor
// (CPUID) costs microseconds under a hypervisor.
#if defined(VANTREL_LIBC_CPU_FEATURES)
bool HasAvx512() {
  return CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512DQ);
}
bool HasAvx2() { return CPU_FEATURE_ACTIVE(AVX2); }
#else
bool HasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") &&
         __builtin_cpu_supports("avx512dq");
}
bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif
#endif

const Searches& AvailableSearches() {
  static const Searches searches = [] {
    Searches s;
#if defined(VANTREL_AVX_SEARCHES)
    if (HasAvx512()) s.Add(8, FindFirstCrossingAvx512, BlockSystemsAvx512);
    if (HasAvx2()) s.Add(4, FindFirstCrossingAvx2, BlockSystemsAvx2);
#endif
#if defined(VANTREL_SSE2_SEARCH)
    s.Add(2, FindFirstCrossingSse2, BlockSystemsSse2);
#endif
#if defined(VANTREL_NEON_SEARCH)
    s.Add(2, FindFirstCrossingNeon, BlockSystemsNeon);
#endif
    s.Add(1, FindFirstCrossingScalar, BlockSystemsScalar);
    return s;
  }();
  return searches;
}

}  // namespace

std::span<const int> Trimmer::AvailableWidths() {
  const Searches& searches = AvailableSearches();
  return std::span<const int>(searches.widths.data(), searches.count);
}

BlockSystems Trimmer::SystemsWithWidth(int width) {
  const Searches& searches = AvailableSearches();
  for (std::size_t i = 0; i < searches.count; ++i) {
    if (searches.widths[i] == width) return searches.systems[i];
  }
  return nullptr;
}

Trimmer::Trimmer(int width, CrossingSearch search,
                 std::span<const Triangle> triangles, CrossingRule rule,
                 DroppedSide dropped, int threads)
    : triangles_(triangles, dropped, threads),
      search_(search),
      width_(width),
      rule_(rule) {}

Trimmer::Trimmer(std::span<const Triangle> triangles, CrossingRule rule,
                 DroppedSide dropped, int threads)
    : Trimmer(AvailableSearches().widths[0], AvailableSearches().finds[0],
              triangles, rule, dropped, threads) {}

std::optional<Trimmer> Trimmer::WithWidth(int width,
                                          std::span<const Triangle> triangles,
                                          CrossingRule rule,
                                          DroppedSide dropped, int threads) {
  const Searches& searches = AvailableSearches();
  for (std::size_t i = 0; i < searches.count; ++i) {
    if (searches.widths[i] == width)
      return Trimmer(width, searches.finds[i], triangles, rule, dropped,
                     threads);
  }
  return std::nullopt;
}

// After a trim the scan goes on from the next triangle, so every triangle
// sees the segment as the ones before it left it.
int Trimmer::Trim(Segment& segment) const {
  return Scan(triangles_, search_, rule_, segment,
              [](const Crossing& found, Point3& p, Point3& q) {
                (found.end == kTrimP1 ? p : q) = found.point;
              });
}

int Trimmer::FirstCrossedIndex(const Segment& segment, int start) const {
  const int count = triangles_.kept_count();
  if (start >= count) return count;
  Crossing found;
  return search_(triangles_.regions(), count, start, segment.p1, segment.p2,
                 rule_, found);
}

void Trimmer::AppendCrossings(const Segment& line,
                              std::vector<Crossing>& crossings) const {
  Segment as_read = line;
  Scan(triangles_, search_, rule_, as_read,
       [&crossings](const Crossing& found, Point3&, Point3&) {
         crossings.push_back(found);
       });
}

int Trimmer::Cut(const Segment& line, CutMode mode, LineCut& cut) const {
  return CutLine(
      line, mode, cut, [this](Segment& segment) { return Trim(segment); },
      [this](const Segment& l, std::vector<Crossing>& crossings) {
        AppendCrossings(l, crossings);
      });
}
