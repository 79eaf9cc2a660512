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
                CrossingRule rule, FoundCrossing& found) {
  Crossings<ScalarOps> out{};
  if (!CrossingSteps<ScalarOps>(triangle, p, q, true, rule, out)) return false;
  found.point = Point3{out.x, out.y, out.z};
  found.p_goes = out.p_goes;
  return true;
}

// Tests one prepared triangle and, when the segment p-q crosses it,
// replaces the end that goes.
bool TrimByOne(const TriangleView& triangle, Point3& p, Point3& q,
               CrossingRule rule) {
  FoundCrossing found;
  if (!CrossesOne(triangle, p, q, rule, found)) return false;
  (found.p_goes ? p : q) = found.point;
  return true;
}

// The searches this processor runs, widest first, and their widths.
struct Searches {
  std::array<int, Trimmer::kWidths.size()> widths{};
  std::array<CrossingSearch, Trimmer::kWidths.size()> finds{};
  std::size_t count = 0;

  void Add(int width, CrossingSearch find) {
    widths[count] = width;
    finds[count] = find;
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
    if (HasAvx512()) s.Add(8, FindFirstCrossingAvx512);
    if (HasAvx2()) s.Add(4, FindFirstCrossingAvx2);
#endif
#if defined(VANTREL_SSE2_SEARCH)
    s.Add(2, FindFirstCrossingSse2);
#endif
#if defined(VANTREL_NEON_SEARCH)
    s.Add(2, FindFirstCrossingNeon);
#endif
    s.Add(1, FindFirstCrossingScalar);
    return s;
  }();
  return searches;
}

}  // namespace

std::span<const int> Trimmer::AvailableWidths() {
  const Searches& searches = AvailableSearches();
  return std::span<const int>(searches.widths.data(), searches.count);
}

Trimmer::Trimmer(int width, CrossingSearch search,
                 std::span<const Triangle> triangles, CrossingRule rule,
                 DroppedSide dropped)
    : triangles_(triangles, dropped),
      search_(search),
      width_(width),
      rule_(rule) {}

Trimmer::Trimmer(std::span<const Triangle> triangles, CrossingRule rule,
                 DroppedSide dropped)
    : Trimmer(AvailableSearches().widths[0], AvailableSearches().finds[0],
              triangles, rule, dropped) {}

std::optional<Trimmer> Trimmer::WithWidth(int width,
                                          std::span<const Triangle> triangles,
                                          CrossingRule rule,
                                          DroppedSide dropped) {
  const Searches& searches = AvailableSearches();
  for (std::size_t i = 0; i < searches.count; ++i) {
    if (searches.widths[i] == width)
      return Trimmer(width, searches.finds[i], triangles, rule, dropped);
  }
  return std::nullopt;
}

// The search stops at the first triangle that crosses; after the trim it
// starts again at the next one, so every triangle sees the segment as the
// ones before it left it.
int Trimmer::Trim(Segment& segment) const {
  const PreparedTriangles::Regions regions = triangles_.regions();
  const int count = triangles_.size();
  Point3 p = segment.p1, q = segment.p2;
  int trims = 0;
  int next = 0;
  while (next < count) {
    FoundCrossing found;
    const int hit = search_(regions, count, next, p, q, rule_, found);
    if (hit == count) break;
    (found.p_goes ? p : q) = found.point;
    ++trims;
    next = hit + 1;

    // One trim often brings more: a quadrilateral's second half cuts again
    // at the shared diagonal, a stack of parallel faces cuts at each face. A
    // search would then use one lane of each vector, so the triangles after
    // a trim are tested one at a time until one doesn't cut.
    bool trimmed = true;
    while (trimmed && next < count) {
      trimmed = TrimByOne(ViewAt(regions, next), p, q, rule_);
      trims += trimmed;
      ++next;
    }
  }
  segment.p1 = p;
  segment.p2 = q;
  return trims;
}

int Trimmer::FindCrossing(const Segment& segment, int start) const {
  const int count = triangles_.size();
  if (start >= count) return count;
  FoundCrossing found;
  return search_(triangles_.regions(), count, start, segment.p1, segment.p2,
                 rule_, found);
}

// The search stops at each crossing and goes on from the next triangle,
// with the line as it was read.
void Trimmer::FindCrossings(const Segment& line,
                            std::vector<FoundCrossing>& crossings) const {
  const PreparedTriangles::Regions regions = triangles_.regions();
  const int count = triangles_.size();
  int next = 0;
  while (next < count) {
    FoundCrossing found;
    const int hit =
        search_(regions, count, next, line.p1, line.p2, rule_, found);
    if (hit == count) break;
    crossings.push_back(found);
    next = hit + 1;

    // Crossings come in runs as trims do (see Trim): the triangles after
    // one are tested one at a time until one isn't crossed.
    bool crossed = true;
    while (crossed && next < count) {
      crossed = CrossesOne(ViewAt(regions, next), line.p1, line.p2, rule_,
                           found);
      if (crossed) crossings.push_back(found);
      ++next;
    }
  }
}

int Trimmer::Cut(const Segment& line, CutMode mode, LineCut& cut) const {
  cut.pieces.clear();
  if (mode == CutMode::kShorten) {
    Segment piece = line;
    const int trims = Trim(piece);
    cut.pieces.push_back(piece);
    return trims;
  }
  cut.crossings.clear();
  FindCrossings(line, cut.crossings);
  KeepPieces(line, cut.crossings, cut.order, cut.pieces);
  return static_cast<int>(cut.crossings.size());
}

int PlainTrim(std::span<const Triangle> triangles, Segment& segment,
              CrossingRule rule) {
  int trims = 0;
  for (const Triangle& t : triangles) {
    Point3 crossing;
    TrimEnd end = kTrimP2;
    if (IntersectSegmentTriangle(t.a, t.b, t.c, segment.p1, segment.p2,
                                 crossing, end, rule) == 1) {
      (end == kTrimP1 ? segment.p1 : segment.p2) = crossing;
      ++trims;
    }
  }
  return trims;
}

void PlainCrossings(std::span<const Triangle> triangles, const Segment& line,
                    CrossingRule rule, std::vector<FoundCrossing>& crossings) {
  for (const Triangle& t : triangles) {
    Point3 crossing;
    TrimEnd end = kTrimP2;
    if (IntersectSegmentTriangle(t.a, t.b, t.c, line.p1, line.p2, crossing,
                                 end, rule) == 1)
      crossings.push_back({crossing, end == kTrimP1});
  }
}

int PlainCut(std::span<const Triangle> triangles, const Segment& line,
             CutMode mode, CrossingRule rule, LineCut& cut) {
  cut.pieces.clear();
  if (mode == CutMode::kShorten) {
    Segment piece = line;
    const int trims = PlainTrim(triangles, piece, rule);
    cut.pieces.push_back(piece);
    return trims;
  }
  cut.crossings.clear();
  PlainCrossings(triangles, line, rule, cut.crossings);
  KeepPieces(line, cut.crossings, cut.order, cut.pieces);
  return static_cast<int>(cut.crossings.size());
}
