// Fuzz target: the sub-file reader (ldraw/subfiles.h) on arbitrary files in
// a library held in memory.
//
// The first byte chooses the run: bit 0 the limit (8 or 1000 triangles),
// bits 1-5 which of the library's five files can't be read. The rest is
// cut at each '|' into the surface file and up to five library files,
// named a.dat, b.dat, s/c.dat, 48/d.dat and "e f.dat" (found by any case
// and with '\' for '/', as MemoryLibrary does), so that references such as
// "1 16 0 0 0 1 0 0 0 1 0 0 0 1 S\C.DAT" reach them.
//
// Checked against a plain model of the same rules, written here apart from
// the reader. For the errors, it searches depth first: a file's references
// in order, each name found, not among the files being searched, readable,
// then the file it names searched unless it was already. For the
// triangles, it follows every reference where it stands, recursively,
// reading its file again each time; it keeps the transforms on the way down
// as a list, places each point through them innermost first, and counts
// the reversals (the file's winding, mirrors, INVERTNEXTs) on the way. It
// reads records with the reader's own scanners and places points with its
// Place, which their unit tests check; what it checks here is the rest:
// the search, the order, the orientation, the counting and the limits.
//  - Loading ends with the model's error and subject, or without error when
//    the model finds none.
//  - The count of triangles is the model's, up to limit + 1; producing them
//    fails exactly when the count is over the limit, and otherwise gives
//    the model's triangles, bit for bit, in the same order.
//  - Each library file is read at most once; the sub-file paths listed are
//    distinct.
// The model walks every reference, so a reference bomb (or one of files
// without triangles) would take it forever: it gives up after a budget of
// steps, and then only the checks that don't need it are made. The reader
// itself must stay quick on any input: it counts a bomb, never walks it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ldraw/bfc.h"
#include "ldraw/record_reader.h"
#include "ldraw/reference.h"
#include "ldraw/scan.h"
#include "ldraw/subfiles.h"
#include "platform/text_file.h"
#include "testing/memory_library.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

constexpr const char* kNames[] = {"a.dat", "b.dat", "s/c.dat", "48/d.dat",
                                  "e f.dat"};
constexpr const char* kSurfacePath = "surface.ldr";

// One file's records as the model reads them.
struct ModelItem {
  bool is_reference;
  Triangle triangle;  // as written
  bool reversed;      // by the file's own winding
  Transform transform;
  bool reverses;      // mirrors or inverted, not both
  std::string name;
};

std::vector<ModelItem> ReadItems(const std::string& text) {
  std::vector<ModelItem> items;
  TextReader in{std::string_view(text)};
  RecordReader records(in);
  bool certified = false, clockwise = false, invert = false;
  double c[12];
  while (records.Next()) {
    std::string_view f = records.fields();
    int type = 0;
    if (!ScanInt(f, type)) continue;
    if (type == 0) {
      BfcStatement s;
      if (!ScanBfc(f, s)) continue;
      if (s.certify) certified = true;
      if (s.no_certify) certified = false;
      if (s.sets_winding) clockwise = s.winding == Winding::kClockwise;
      if (s.invert_next) invert = true;
      continue;
    }
    if (type < 1 || type > 5) continue;
    const bool inverted = invert;
    invert = false;
    const bool reversed = certified && clockwise;
    Reference r;
    if (type == 1 && ScanReference(f, r)) {
      ModelItem item{true, {}, false, r.transform, false, std::string(r.name)};
      item.reverses = (Determinant(r.transform) < 0) != inverted;
      items.push_back(item);
    } else if (type == 3 && ScanElement(f, c, 9)) {
      items.push_back({false, {PointAt(c), PointAt(c + 3), PointAt(c + 6)},
                       reversed, {}, false, {}});
    } else if (type == 4 && ScanElement(f, c, 12)) {
      items.push_back({false, {PointAt(c), PointAt(c + 3), PointAt(c + 6)},
                       reversed, {}, false, {}});
      items.push_back({false, {PointAt(c), PointAt(c + 6), PointAt(c + 9)},
                       reversed, {}, false, {}});
    }
  }
  return items;
}

class Model {
 public:
  Model(const MemoryLibrary& library, std::size_t limit)
      : library_(library), limit_(limit) {}

  // False when the model gave up.
  bool Run(const std::string& surface) {
    std::vector<std::string> open = {kSurfacePath};
    std::set<std::string> searched;
    SearchErrors(surface, open, searched);
    if (status == LoadStatus::kOk) {
      std::vector<Step> way;
      Walk(surface, way);
    }
    return steps_ <= kBudget;
  }

  LoadStatus status = LoadStatus::kOk;
  std::string subject;
  std::vector<Triangle> triangles;  // up to limit + 1

 private:
  static constexpr std::size_t kBudget = 100000;

  struct Step {
    Transform transform;
    bool reverses;
  };

  bool OverBudget() { return ++steps_ > kBudget; }

  // `open`: the files being searched, this one last.
  void SearchErrors(const std::string& text, std::vector<std::string>& open,
                    std::set<std::string>& searched) {
    for (const ModelItem& item : ReadItems(text)) {
      if (!item.is_reference) continue;
      if (OverBudget()) return;
      std::string path;
      if (!library_.Locate(item.name, path)) {
        status = LoadStatus::kNotFound;
        subject = item.name;
        return;
      }
      if (searched.count(path) != 0) continue;
      for (const std::string& o : open) {
        if (o == path) {
          status = LoadStatus::kCycle;
          subject = item.name;
          return;
        }
      }
      const std::string* sub = library_.Text(path);
      if (sub == nullptr) {
        status = LoadStatus::kUnreadable;
        subject = path;
        return;
      }
      open.push_back(path);
      SearchErrors(*sub, open, searched);
      open.pop_back();
      if (status != LoadStatus::kOk || steps_ > kBudget) return;
      searched.insert(path);
    }
  }

  void Walk(const std::string& text, std::vector<Step>& way) {
    for (const ModelItem& item : ReadItems(text)) {
      if (triangles.size() > limit_ || OverBudget()) return;
      if (!item.is_reference) {
        Triangle t = item.triangle;
        bool reversed = item.reversed;
        for (std::size_t i = way.size(); i-- > 0;) {
          const Transform& m = way[i].transform;
          t = Triangle{Place(m, t.a), Place(m, t.b), Place(m, t.c)};
          reversed = reversed != way[i].reverses;
        }
        triangles.push_back(reversed ? Triangle{t.a, t.c, t.b} : t);
        continue;
      }
      std::string path;
      library_.Locate(item.name, path);
      way.push_back({item.transform, item.reverses});
      Walk(*library_.Text(path), way);
      way.pop_back();
    }
  }

  const MemoryLibrary& library_;
  std::size_t limit_;
  std::size_t steps_ = 0;
};

bool SameBits(const Point3& a, const Point3& b) {
  return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 &&
         std::memcmp(&a.y, &b.y, sizeof(double)) == 0 &&
         std::memcmp(&a.z, &b.z, sizeof(double)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::size_t limit = (data[0] & 1) ? 1000 : 8;
  std::vector<std::string> parts(1);
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == '|' && parts.size() < 6) {
      parts.emplace_back();
    } else {
      parts.back() += static_cast<char>(data[i]);
    }
  }
  MemoryLibrary library;
  for (std::size_t k = 1; k < parts.size(); ++k) {
    library.Add(kNames[k - 1], parts[k]);
    if ((data[0] >> k) & 1) library.MakeUnreadable(kNames[k - 1]);
  }
  const std::string& surface = parts[0];

  SurfaceFiles files;
  TextReader in{std::string_view(surface)};
  const LoadResult loaded = files.Load(in, kSurfacePath, library, limit);
  SurfaceSet surfaces;
  ReadResult read = ReadResult::kOk;
  if (loaded.status == LoadStatus::kOk) {
    Check(files.TriangleCount() <= limit + 1, "the count stops at limit + 1");
    read = files.Expand(surfaces);
    Check((read == ReadResult::kLimitExceeded) ==
              (files.TriangleCount() > limit),
          "producing fails exactly when the count is over the limit");
    if (read == ReadResult::kOk)
      Check(surfaces.triangles.size() == files.TriangleCount(),
            "as many triangles as counted");
    else
      Check(surfaces.triangles.empty(), "nothing produced past the limit");
    const std::vector<std::string> paths = files.SubfilePaths();
    Check(std::set<std::string>(paths.begin(), paths.end()).size() ==
              paths.size(),
          "sub-file paths are distinct");
  }
  for (const char* name : kNames)
    Check(library.reads(name) <= 1, "each file is read at most once");

  Model model(library, limit);
  if (!model.Run(surface)) return 0;
  Check(loaded.status == model.status, "the model's load status");
  Check(loaded.subject == model.subject, "the model's error subject");
  if (loaded.status != LoadStatus::kOk) return 0;
  Check(files.TriangleCount() == model.triangles.size(),
        "the model's count, up to limit + 1");
  if (read != ReadResult::kOk) return 0;
  for (std::size_t i = 0; i < surfaces.triangles.size(); ++i) {
    const Triangle& got = surfaces.triangles[i];
    const Triangle& want = model.triangles[i];
    Check(SameBits(got.a, want.a) && SameBits(got.b, want.b) &&
              SameBits(got.c, want.c),
          "the model's triangles, bit for bit");
  }
  return 0;
}
