/*
 * Runs every pair of a segment and a triangle through IntersectSegmentTriangle one at a time, in
 * triangle order. PlainCut gives PlainTrim and PlainCrossings to CutLine as its trimming and
 * crossing callbacks.
 */
#include "trim/plain_pass.h"

#include <optional>

int PlainTrim(std::span<const Triangle> triangles, Segment& segment,
              CrossingRule rule) {
  int trims = 0;
  for (const Triangle& t : triangles) {
    if (const std::optional<Crossing> crossing = IntersectSegmentTriangle(
            t.a, t.b, t.c, segment.p1, segment.p2, rule)) {
      (crossing->end == kTrimP1 ? segment.p1 : segment.p2) = crossing->point;
      ++trims;
    }
  }
  return trims;
}

void PlainCrossings(std::span<const Triangle> triangles, const Segment& line,
                    CrossingRule rule, std::vector<Crossing>& crossings) {
  for (const Triangle& t : triangles) {
    // The line never changes here, so every triangle is tested against the whole line.
    if (const std::optional<Crossing> crossing =
            IntersectSegmentTriangle(t.a, t.b, t.c, line.p1, line.p2, rule))
      crossings.push_back(*crossing);
  }
}

int PlainCut(std::span<const Triangle> triangles, const Segment& line,
             CutMode mode, CrossingRule rule, LineCut& cut) {
  return CutLine(
      line, mode, cut,
      [&](Segment& segment) { return PlainTrim(triangles, segment, rule); },
      [&](const Segment& l, std::vector<Crossing>& crossings) {
        PlainCrossings(triangles, l, rule, crossings);
      });
}
