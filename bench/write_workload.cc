// Writes the inputs of a whole run as LDraw files, for timing the whole
// tool (bench/run-vs-cat.sh):
//   vantrel_workload <name> <surface file> <line file>
//     a workload of bench/workloads.h;
//   vantrel_workload --edges <library> <part> <line file> [<file list>]
//     the edge lines of the part <library>/parts/<part> with every
//     sub-file resolved (MakePartEdges); the paths of the part and of every
//     file it refers to go to <file list>, one per line;
//   vantrel_workload --tiled <library> <part> <side> <surface file>
//                    <line file> [<file list>]
//     side x side copies of the part 100 units apart, each with its edges
//     (MakeTiledPart), and the files read as for --edges;
//   vantrel_workload --resolved <library> <part> file|shuffled <surface file>
//     the part's triangles as type-3 records, in file order or shuffled
//     (ResolvedTriangles).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/workloads.h"

namespace {

bool WriteFile(const char* path, const std::string& text) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

int WriteEdges(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: vantrel_workload --edges <library> <part> "
                         "<line file> [<file list>]\n");
    return 1;
  }
  std::string error;
  const PartEdges edges = MakePartEdges(argv[2], argv[3], error);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  std::string list;
  for (const std::string& path : edges.files) list += path + "\n";
  if (!WriteFile(argv[4], edges.lines) ||
      (argc == 6 && !WriteFile(argv[5], list))) {
    std::fprintf(stderr, "can't write the files\n");
    return 2;
  }
  std::fprintf(stderr, "%zu lines from %zu files\n", edges.count,
               edges.files.size());
  return 0;
}

int WriteTiled(int argc, char** argv) {
  const int side = argc >= 5 ? std::atoi(argv[4]) : 0;
  if ((argc != 7 && argc != 8) || side < 1) {
    std::fprintf(stderr, "usage: vantrel_workload --tiled <library> <part> "
                         "<side> <surface file> <line file> [<file list>]\n");
    return 1;
  }
  std::string error;
  // 3001 is 80 by 40 units, and so are smaller parts: 100 apart keeps the
  // copies clear of one another.
  const TiledPart tiled = MakeTiledPart(argv[2], argv[3], side, 100, error);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  std::string list;
  for (const std::string& path : tiled.edges.files) list += path + "\n";
  if (!WriteFile(argv[5], tiled.surface) ||
      !WriteFile(argv[6], tiled.edges.lines) ||
      (argc == 8 && !WriteFile(argv[7], list))) {
    std::fprintf(stderr, "can't write the files\n");
    return 2;
  }
  std::fprintf(stderr, "%d copies, %zu lines\n", side * side,
               tiled.edges.count);
  return 0;
}

int WriteResolved(int argc, char** argv) {
  const std::string_view order = argc == 6 ? argv[4] : "";
  if (order != "file" && order != "shuffled") {
    std::fprintf(stderr, "usage: vantrel_workload --resolved <library> "
                         "<part> file|shuffled <surface file>\n");
    return 1;
  }
  std::string error;
  const std::string surface =
      ResolvedTriangles(argv[2], argv[3], order == "shuffled", error);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!WriteFile(argv[5], surface)) {
    std::fprintf(stderr, "can't write the files\n");
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--edges")
    return WriteEdges(argc, argv);
  if (argc > 1 && std::string_view(argv[1]) == "--tiled")
    return WriteTiled(argc, argv);
  if (argc > 1 && std::string_view(argv[1]) == "--resolved")
    return WriteResolved(argc, argv);
  const Workload workload = argc == 4 ? MakeWorkload(argv[1]) : Workload{};
  if (workload.surface.empty()) {
    std::fprintf(stderr,
                 "usage: vantrel_workload <name> <surface> <lines>\n"
                 "       vantrel_workload --edges <library> <part> <lines> "
                 "[<file list>]\n"
                 "names:");
    for (const char* name : WorkloadNames()) std::fprintf(stderr, " %s", name);
    std::fprintf(stderr, " realistic-x100\n");
    return 1;
  }
  if (!WriteFile(argv[2], workload.surface) || !WriteFile(argv[3], workload.lines)) {
    std::fprintf(stderr, "can't write the files\n");
    return 2;
  }
  return 0;
}
