#ifndef VANTREL_TRIM_SEARCH_H_
#define VANTREL_TRIM_SEARCH_H_

// The searches for the first triangle that crosses a segment, one per
// operation set that this build has, each the template of
// trim/search_template.h compiled in a file of its own (search_scalar.cc,
// search_sse2.cc, search_avx2.cc, search_avx512.cc, search_neon.cc). The
// trimmer chooses one when it is made (trim/trimmer.h).

#include "geometry/intersect.h"
#include "geometry/records.h"
#include "trim/prepared_triangles.h"

/// Returns the index of the first triangle, from `start` on, that the
/// segment p-q crosses under `rule`, and its crossing in `found`; returns
/// `count` when there is none. `regions` and `count` are those of a
/// PreparedTriangles.
using CrossingSearch = int (*)(const PreparedTriangles::Regions& regions,
                               int count, int start, const Point3& p,
                               const Point3& q, CrossingRule rule,
                               Crossing& found);

/// The triangles' systems (SystemOf and ScreenReciprocal in
/// geometry/crossing_steps.h) as a search computes them from their edges,
/// with its operation set, for PreparedTriangles::kBlock triangles:
/// `edges` holds e1x, e1y, e1z, e2x, e2y and e2z, each for the kBlock
/// triangles in turn, and `systems` gets uu, uv, vv, den and
/// ScreenReciprocal(den) the same way. For the tests, which compare them
/// with PrepareTriangle's.
using BlockSystems = void (*)(const double* edges, double* systems);

/// One triangle at a time, in plain doubles: every build has it.
int FindFirstCrossingScalar(const PreparedTriangles::Regions& regions,
                            int count, int start, const Point3& p,
                            const Point3& q, CrossingRule rule,
                            Crossing& found);
void BlockSystemsScalar(const double* edges, double* systems);
#if defined(VANTREL_SSE2_SEARCH)
/// Two at a time (SSE2, every x86-64 processor).
int FindFirstCrossingSse2(const PreparedTriangles::Regions& regions, int count,
                          int start, const Point3& p, const Point3& q,
                          CrossingRule rule, Crossing& found);
void BlockSystemsSse2(const double* edges, double* systems);
#endif
#if defined(VANTREL_NEON_SEARCH)
/// Two at a time (NEON, every 64-bit ARM processor).
int FindFirstCrossingNeon(const PreparedTriangles::Regions& regions, int count,
                          int start, const Point3& p, const Point3& q,
                          CrossingRule rule, Crossing& found);
void BlockSystemsNeon(const double* edges, double* systems);
#endif
#if defined(VANTREL_AVX_SEARCHES)
/// Four at a time (AVX2), for processors that have it.
int FindFirstCrossingAvx2(const PreparedTriangles::Regions& regions, int count,
                          int start, const Point3& p, const Point3& q,
                          CrossingRule rule, Crossing& found);
void BlockSystemsAvx2(const double* edges, double* systems);
/// Eight at a time (AVX-512 F and DQ), for processors that have it.
int FindFirstCrossingAvx512(const PreparedTriangles::Regions& regions,
                            int count, int start, const Point3& p,
                            const Point3& q, CrossingRule rule,
                            Crossing& found);
void BlockSystemsAvx512(const double* edges, double* systems);
#endif

#endif  // VANTREL_TRIM_SEARCH_H_
