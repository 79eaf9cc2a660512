#ifndef VANTREL_BENCH_WORKLOADS_H_
#define VANTREL_BENCH_WORKLOADS_H_

#include <cstddef>
#include <span>
#include <string>
#include <vector>

/// A full-size run as LDraw text: 1000 triangles and 1000 edge lines. The
/// same name always gives the same bytes, on every platform.
struct Workload {
  const char* name;
  std::string surface;  // the surface file (type-3 and type-4 records)
  std::string lines;    // the line file (type-2 records, and a header)
};

/// "realistic": a 2 x 4 brick (walls, top, studs, bottom tubes) with its
///   edge lines, and short lines around it, a few of them through it. Most
///   triangles lie far from most lines, and most of the rest have both ends
///   of a line on one side.
/// "all-cross": every line crosses the plane of every triangle, near the
///   triangle but outside it, so every pair runs the whole test: no
///   triangle lies far enough from a line to be passed over.
/// "cascade": vertical lines through a stack of horizontal faces that cut
///   each line again at every face below its top: half the pairs trim.
/// "all-cross-far": like all-cross, with the triangles 100 to 200 units
///   from the lines, which the pass passes over.
std::span<const char* const> WorkloadNames();

/// The workload of that name; an unknown name gives an empty workload.
/// Besides those of WorkloadNames() it makes "realistic-x100": 100 of the
/// bricks of "realistic" side by side, each with its lines, 100,000 lines
/// against 100,000 triangles, as many near each line as around one brick.
Workload MakeWorkload(const std::string& name);

/// The edge lines of a real part, for trimming the part by itself.
struct PartEdges {
  std::string lines;  // a line file: a comment, then the type-2 records
  std::size_t count = 0;           // of lines
  std::vector<std::string> files;  // the part's path, then its sub-files'
};

/// The edge lines (type-2 records) of the part `library`/parts/`part`
/// with every sub-file resolved through the LDraw library in `library`,
/// as the tool resolves a surface file's triangles: each file's lines and,
/// at each type-1 record, the named file's lines placed by its transform,
/// in file order, depth first, nested transforms applied the innermost
/// first. Each coordinate is written with six decimals. On failure (a
/// file that is not found or can't be read) `error` says why.
PartEdges MakePartEdges(const std::string& library, const std::string& part,
                        std::string& error);

/// `side` x `side` copies of the part `library`/parts/`part` side by
/// side, `spacing` units apart along x and z, each with its own edges: the
/// work around each copy is the same however many there are.
struct TiledPart {
  std::string surface;  // a type-1 record for each copy, row after row
  PartEdges edges;      // the edges of every copy, in the same order
};
TiledPart MakeTiledPart(const std::string& library, const std::string& part,
                        int side, double spacing, std::string& error);

/// The triangles of the part `library`/parts/`part`, its sub-files
/// resolved as the tool resolves them with --library, written as type-3
/// records with six decimals: in file order, or shuffled (the same order
/// on every run), a part whose file order has no locality at all.
std::string ResolvedTriangles(const std::string& library,
                              const std::string& part, bool shuffled,
                              std::string& error);

#endif  // VANTREL_BENCH_WORKLOADS_H_
