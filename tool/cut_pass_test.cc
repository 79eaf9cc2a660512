// The pass over every line on any number of threads against the plain pass
// over the lines one after the other (PlainCut): the same pieces, to the
// bit, in the same order, the same count of trims and one dot per line, in
// both modes under both crossing rules, at 1, 2 and 3 threads and at more
// threads than lines.

#include "tool/cut_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cores.h"
#include "testing/case_table.h"
#include "testing/splitmix64.h"

namespace {

struct Scene {
  std::vector<Triangle> triangles;
  LineSet lines;
};

// Triangles and lines in one 20-unit box, on a grid of quarter units, so
// that many lines cross several triangles, some touch them, and a good
// share of the lines is cut into several pieces.
Scene RandomScene(std::uint64_t seed, int triangles, int lines) {
  SplitMix64 random(seed);
  auto coordinate = [&random] {
    return static_cast<double>(static_cast<int>(random.Next() % 81) - 40) / 4;
  };
  auto point = [&] {
    const double x = coordinate(), y = coordinate();
    return Point3{x, y, coordinate()};
  };
  Scene scene;
  for (int i = 0; i < triangles; ++i) {
    const Point3 a = point(), b = point();
    scene.triangles.push_back({a, b, point()});
  }
  for (int i = 0; i < lines; ++i) {
    LineRecord line;
    line.segment.p1 = point();
    line.segment.p2 = point();
    scene.lines.lines.push_back(line);
  }
  return scene;
}

bool SameBits(const Point3& a, const Point3& b) {
  return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
         std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
         std::bit_cast<std::uint64_t>(a.z) == std::bit_cast<std::uint64_t>(b.z);
}

struct ThreadsCase {
  const char* name;
  CutMode mode;
  CrossingRule rule;
};

const ThreadsCase kThreadsCases[] = {
    {"shorten_cross_or_touch", CutMode::kShorten, CrossingRule::kCrossOrTouch},
    {"shorten_cross_only", CutMode::kShorten, CrossingRule::kCrossOnly},
    {"split_cross_or_touch", CutMode::kSplit, CrossingRule::kCrossOrTouch},
    {"split_cross_only", CutMode::kSplit, CrossingRule::kCrossOnly},
};

class CutEveryLineTest : public testing::TestWithParam<ThreadsCase> {};

TEST_P(CutEveryLineTest, SameAsThePlainPassAtAnyThreadCount) {
  const ThreadsCase& c = GetParam();
  for (const std::uint64_t seed : {1u, 2u, 3u}) {
    const Scene scene = RandomScene(seed, 60, 101);
    const std::size_t count = scene.lines.lines.size();

    // The plain pass, line after line.
    std::vector<LinePiece> want;
    std::int64_t want_trims = 0;
    LineCut cut;
    for (std::size_t i = 0; i < count; ++i) {
      want_trims += PlainCut(scene.triangles, scene.lines.lines[i].segment,
                             c.mode, c.rule, cut);
      for (const Segment& piece : cut.pieces) want.push_back({piece, i});
    }
    // The scenes must cut: lines kept whole, dropped and (split) cut in two.
    ASSERT_GT(want_trims, 20) << "seed " << seed;

    const Trimmer trimmer(scene.triangles, c.rule);
    for (const int threads : {1, 2, 3, static_cast<int>(count) + 5}) {
      std::string printed;
      Console console(&printed);
      std::vector<LinePiece> got;
      const std::int64_t trims = CutEveryLine(trimmer, scene.lines, c.mode,
                                              threads, console, got);
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " +
                   std::to_string(threads) + " threads");
      EXPECT_EQ(trims, want_trims);
      EXPECT_EQ(printed, std::string(count, '.'));
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].line, want[k].line) << "piece " << k;
        EXPECT_TRUE(SameBits(got[k].segment.p1, want[k].segment.p1) &&
                    SameBits(got[k].segment.p2, want[k].segment.p2))
            << "piece " << k;
      }
    }
  }
}

VANTREL_CASE_TABLE(CutEveryLineTest, ThreadsCase, kThreadsCases);

struct PassThreadsCase {
  const char* name;
  int jobs;
  std::size_t lines;
  std::size_t triangles;
  int threads;  // 0: every usable core, at most one per 1000 lines
};

const PassThreadsCase kPassThreadsCases[] = {
    {"asked_for", 3, 10, 5, 3},
    {"asked_for_more_than_lines", 8, 3, 5, 3},
    {"asked_for_no_lines", 4, 0, 5, 1},
    {"default_small", 0, 1000, 1000, 1},
    {"default_just_below", 0, 3999, 1000, 1},
    {"default_large", 0, 4000, 1000, 0},
    {"default_large_few_lines", 0, 2000, 1'000'000, 0},
    {"default_large_too_few_lines", 0, 999, 1'000'000, 1},
};

class PassThreadsTest : public testing::TestWithParam<PassThreadsCase> {};

TEST_P(PassThreadsTest, ThreadCount) {
  const PassThreadsCase& c = GetParam();
  // Every usable core, at most one per 1000 lines.
  const int want =
      c.threads != 0
          ? c.threads
          : static_cast<int>(std::min<std::size_t>(
                static_cast<std::size_t>(UsableCores()), c.lines / 1000));
  EXPECT_EQ(PassThreads(c.jobs, c.lines, c.triangles), want);
}

VANTREL_CASE_TABLE(PassThreadsTest, PassThreadsCase, kPassThreadsCases);

}  // namespace
