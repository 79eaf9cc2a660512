// Writes the inputs of a whole run as LDraw files, for timing the whole
// tool (bench/run-vs-cat.sh):
//   vantrel_workload <name> <surface file> <line file>
//     a workload of bench/workloads.h;
//   vantrel_workload --edges <library> <part> <line file> [<file list>]
//     the edge lines (type-2 records) of the part <library>/parts/<part>
//     with every sub-file resolved, as the tool resolves a surface file's
//     triangles: each file's lines and, at each type-1 record, the named
//     file's lines placed by its transform, in file order, depth first,
//     nested transforms applied the innermost first. The paths of the part
//     and of every file it refers to go to <file list>, one per line.

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/workloads.h"
#include "geometry/records.h"
#include "ldraw/format.h"
#include "ldraw/library_folders.h"
#include "ldraw/record_reader.h"
#include "ldraw/reference.h"
#include "ldraw/scan.h"
#include "platform/text_file.h"

namespace {

bool WriteFile(const char* path, const std::string& text) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

// The edge lines of a part, its sub-files read through a library.
class EdgeLines {
 public:
  explicit EdgeLines(LibraryFolders& library) : library_(library) {}

  // Appends the lines of the file at `path` (its bytes in `bytes`), placed
  // by `placements` (the outermost first), to `text`. False when a
  // reference names no file or a file can't be read.
  bool Add(const std::string& path, const std::string& bytes,
           std::vector<Transform>& placements) {
    if (placements.size() > 64) {
      std::fprintf(stderr, "%s: nested too deep\n", path.c_str());
      return false;
    }
    TextReader in{std::string_view(bytes)};
    RecordReader records(in);
    while (records.Next()) {
      std::string_view fields = records.fields();
      int type = 0;
      if (!ScanInt(fields, type)) continue;
      if (type == 2) {
        double c[6];
        if (!ScanElement(fields, c, 6)) continue;
        Line(Placed(placements, PointAt(c)), Placed(placements, PointAt(c + 3)));
      } else if (type == 1) {
        Reference reference;
        if (!ScanReference(fields, reference)) continue;
        std::string found;
        if (!library_.Find(reference.name, found)) {
          std::fprintf(stderr, "%s: can't find %.*s\n", path.c_str(),
                       static_cast<int>(reference.name.size()),
                       reference.name.data());
          return false;
        }
        auto cached = files_.find(found);
        if (cached == files_.end()) {
          std::string sub_bytes;
          if (!library_.Read(found, sub_bytes)) {
            std::fprintf(stderr, "can't read %s\n", found.c_str());
            return false;
          }
          cached = files_.emplace(found, std::move(sub_bytes)).first;
          paths_.push_back(found);
        }
        placements.push_back(reference.transform);
        const bool added = Add(found, cached->second, placements);
        placements.pop_back();
        if (!added) return false;
      }
    }
    return true;
  }

  const std::string& text() const { return text_; }
  std::size_t count() const { return count_; }
  // The sub-files read, in the order they were first read.
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  // The innermost transform first, as the tool places triangles.
  static Point3 Placed(const std::vector<Transform>& placements, Point3 p) {
    for (auto t = placements.rbegin(); t != placements.rend(); ++t)
      p = Place(*t, p);
    return p;
  }

  void Line(const Point3& p, const Point3& q) {
    text_ += "2 24";
    for (const double v : {p.x, p.y, p.z, q.x, q.y, q.z}) {
      char buffer[kFixed6BufferSize];
      text_ += ' ';
      text_.append(buffer, FormatFixed6(v, buffer));
    }
    text_ += '\n';
    ++count_;
  }

  LibraryFolders& library_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> paths_;
  std::string text_;
  std::size_t count_ = 0;
};

int WriteEdges(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: vantrel_workload --edges <library> <part> "
                         "<line file> [<file list>]\n");
    return 1;
  }
  const std::string library = argv[2];
  const std::string part = library + "/parts/" + argv[3];
  LibraryFolders folders(part, library);
  std::string bytes;
  if (!folders.Read(part, bytes)) {
    std::fprintf(stderr, "can't read %s\n", part.c_str());
    return 2;
  }
  EdgeLines edges(folders);
  std::vector<Transform> placements;
  if (!edges.Add(part, bytes, placements)) return 2;
  std::string header = "0 Edge lines of " + std::string(argv[3]) +
                       " with every sub-file resolved\n";
  std::string list = part + "\n";
  for (const std::string& path : edges.paths()) list += path + "\n";
  if (!WriteFile(argv[4], header + edges.text()) ||
      (argc == 6 && !WriteFile(argv[5], list))) {
    std::fprintf(stderr, "can't write the files\n");
    return 2;
  }
  std::fprintf(stderr, "%zu lines from %zu files\n", edges.count(),
               edges.paths().size() + 1);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--edges")
    return WriteEdges(argc, argv);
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
