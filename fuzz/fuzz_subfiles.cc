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
// as a list and places each point through them innermost first. Its
// orientation is the README's statement, written here on its own: it
// counts the reasons to reverse a triangle (its file certified and
// clockwise where it stands; each reference on the way that mirrors; each
// reference on the way that follows 0 BFC INVERTNEXT) and reverses on an
// odd count. It reads the BFC statements by its own list of the statements
// there are (ldraw/bfc.h), not by the reader's ScanBfc. It reads the other
// records with the reader's own scanners, and places points and takes
// determinants with its Place and Determinant, which their unit tests
// check; what it checks here is the rest: the search, the order, the
// orientation, the counting and the limits.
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
  Triangle triangle;        // as written
  bool certified_cw;        // its file certified and clockwise where it stands
  Transform transform;
  bool mirrors;             // a negative determinant
  bool follows_invertnext;  // the record after 0 BFC INVERTNEXT
  std::string name;
};

// What a BFC statement sets, in the model's terms.
struct ModelBfc {
  enum Certification { kKeep, kCertify, kNoCertify } certification = kKeep;
  enum Winding { kSame, kCcw, kCw } winding = kSame;
  bool invert_next = false;
};

// The statements there are: the words after "0 BFC", separated by white
// space. Anything else says nothing.
bool ReadModelBfc(std::string_view fields, ModelBfc& bfc) {
  std::vector<std::string> words;
  std::string word;
  for (const char ch : fields) {
    if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' ||
        ch == '\r') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words.push_back(word);
  if (words.empty() || words[0] != "BFC") return false;
  words.erase(words.begin());
  using W = ModelBfc;
  struct Statement {
    std::vector<std::string> words;
    W::Certification certification;
    W::Winding winding;
    bool invert_next;
  };
  static const Statement kStatements[] = {
      {{"CERTIFY"}, W::kCertify, W::kCcw, false},
      {{"CERTIFY", "CCW"}, W::kCertify, W::kCcw, false},
      {{"CERTIFY", "CW"}, W::kCertify, W::kCw, false},
      {{"NOCERTIFY"}, W::kNoCertify, W::kSame, false},
      {{"INVERTNEXT"}, W::kKeep, W::kSame, true},
      {{"CCW"}, W::kKeep, W::kCcw, false},
      {{"CW"}, W::kKeep, W::kCw, false},
      {{"CCW", "CLIP"}, W::kKeep, W::kCcw, false},
      {{"CW", "CLIP"}, W::kKeep, W::kCw, false},
      {{"CCW", "NOCLIP"}, W::kKeep, W::kCcw, false},
      {{"CW", "NOCLIP"}, W::kKeep, W::kCw, false},
      {{"CLIP"}, W::kKeep, W::kSame, false},
      {{"NOCLIP"}, W::kKeep, W::kSame, false},
      {{"CLIP", "CCW"}, W::kKeep, W::kCcw, false},
      {{"CLIP", "CW"}, W::kKeep, W::kCw, false},
      {{"NOCLIP", "CCW"}, W::kKeep, W::kCcw, false},
      {{"NOCLIP", "CW"}, W::kKeep, W::kCw, false},
  };
  for (const Statement& st : kStatements) {
    if (st.words == words) {
      bfc = ModelBfc{st.certification, st.winding, st.invert_next};
      return true;
    }
  }
  return false;
}

std::vector<ModelItem> ReadItems(const std::string& text) {
  std::vector<ModelItem> items;
  TextReader in{std::string_view(text)};
  RecordReader records(in);
  bool certified = false, clockwise = false, invert_next = false;
  double c[12];
  while (records.Next()) {
    std::string_view f = records.fields();
    int type = 0;
    if (!ScanInt(f, type)) continue;
    if (type == 0) {
      ModelBfc bfc;
      if (!ReadModelBfc(f, bfc)) continue;
      if (bfc.certification == ModelBfc::kCertify) certified = true;
      if (bfc.certification == ModelBfc::kNoCertify) certified = false;
      if (bfc.winding != ModelBfc::kSame)
        clockwise = bfc.winding == ModelBfc::kCw;
      if (bfc.invert_next) invert_next = true;
      continue;
    }
    // INVERTNEXT belongs to the next record that draws or places something
    // (types 1 to 5), which spends it whatever it turns out to be.
    if (type < 1 || type > 5) continue;
    const bool follows_invertnext = invert_next;
    invert_next = false;
    Reference r;
    if (type == 1 && ScanReference(f, r)) {
      items.push_back({true, {}, false, r.transform,
                       Determinant(r.transform) < 0, follows_invertnext,
                       std::string(r.name)});
      continue;
    }
    const bool certified_cw = certified && clockwise;
    if (type == 3 && ScanElement(f, c, 9)) {
      items.push_back({false, {PointAt(c), PointAt(c + 3), PointAt(c + 6)},
                       certified_cw, {}, false, false, {}});
    } else if (type == 4 && ScanElement(f, c, 12)) {
      items.push_back({false, {PointAt(c), PointAt(c + 3), PointAt(c + 6)},
                       certified_cw, {}, false, false, {}});
      items.push_back({false, {PointAt(c), PointAt(c + 6), PointAt(c + 9)},
                       certified_cw, {}, false, false, {}});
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
    int reasons;  // to reverse: mirrors, follows INVERTNEXT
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
        int reasons = item.certified_cw ? 1 : 0;
        for (std::size_t i = way.size(); i-- > 0;) {
          const Transform& m = way[i].transform;
          t = Triangle{Place(m, t.a), Place(m, t.b), Place(m, t.c)};
          reasons += way[i].reasons;
        }
        triangles.push_back(reasons % 2 == 1 ? Triangle{t.a, t.c, t.b} : t);
        continue;
      }
      std::string path;
      library_.Locate(item.name, path);
      way.push_back({item.transform, (item.mirrors ? 1 : 0) +
                                         (item.follows_invertnext ? 1 : 0)});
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
