// Fuzz target: the surface file's reader following sub-files
// (ldraw/surface_files.h) on arbitrary files in a library held in memory.
//
// The first byte chooses the run: bit 0 the limit (8 or 1000 triangles,
// lines and other records), bits 1-5 which of the library's five files
// can't be read, bit 6 whether type-5 records are lines (--conditional-lines)
// where the first file is read as the line file. The rest is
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
// The same first file is then read as the line file (ldraw/line_files.h),
// against a model of its own written the same way: it follows every
// reference where it stands, places lines and the other elements through
// the transforms innermost first, decides each element's facing by
// counting the reasons (its file certified and clockwise; a mirror or an
// INVERTNEXT on the way; the line file certified and clockwise where the
// reference stands), its colour by going out through the references while
// it is 16, and whether it is bracketed by NOCLIP/CLIP (the line file
// certified and clipping there, and a file on the way, or its own, not
// certified). It writes the removed-line file's text itself, with the
// writer's AppendPoint for the numbers.
//  - The same load status and subject as the surface's model.
//  - The count of lines up to limit + 1; "too many lines" exactly past the
//    limit, else "too many records" exactly when the other elements of the
//    followed files are more than the limit; otherwise the model's lines,
//    bit for bit, and the model's removed-line file, byte for byte.
// The model walks every reference, so a reference bomb (or one of files
// without triangles) would take it forever: it gives up after a budget of
// steps, and then only the checks that don't need it are made. The reader
// itself must stay quick on any input: it counts a bomb, never walks it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ldraw/line_files.h"
#include "ldraw/record_reader.h"
#include "ldraw/reference.h"
#include "ldraw/scan.h"
#include "ldraw/surface_files.h"
#include "ldraw/writer.h"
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
  enum Clip { kClipSame, kClip, kNoClip } clip = kClipSame;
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
    W::Clip clip = W::kClipSame;
  };
  static const Statement kStatements[] = {
      {{"CERTIFY"}, W::kCertify, W::kCcw, false},
      {{"CERTIFY", "CCW"}, W::kCertify, W::kCcw, false},
      {{"CERTIFY", "CW"}, W::kCertify, W::kCw, false},
      {{"NOCERTIFY"}, W::kNoCertify, W::kSame, false},
      {{"INVERTNEXT"}, W::kKeep, W::kSame, true},
      {{"CCW"}, W::kKeep, W::kCcw, false},
      {{"CW"}, W::kKeep, W::kCw, false},
      {{"CCW", "CLIP"}, W::kKeep, W::kCcw, false, W::kClip},
      {{"CW", "CLIP"}, W::kKeep, W::kCw, false, W::kClip},
      {{"CCW", "NOCLIP"}, W::kKeep, W::kCcw, false, W::kNoClip},
      {{"CW", "NOCLIP"}, W::kKeep, W::kCw, false, W::kNoClip},
      {{"CLIP"}, W::kKeep, W::kSame, false, W::kClip},
      {{"NOCLIP"}, W::kKeep, W::kSame, false, W::kNoClip},
      {{"CLIP", "CCW"}, W::kKeep, W::kCcw, false, W::kClip},
      {{"CLIP", "CW"}, W::kKeep, W::kCw, false, W::kClip},
      {{"NOCLIP", "CCW"}, W::kKeep, W::kCcw, false, W::kNoClip},
      {{"NOCLIP", "CW"}, W::kKeep, W::kCw, false, W::kNoClip},
  };
  for (const Statement& st : kStatements) {
    if (st.words == words) {
      bfc = ModelBfc{st.certification, st.winding, st.invert_next, st.clip};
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

// One record of a file read as the line file or as a file it refers to.
struct LineItem {
  enum Kind { kReference, kLine, kElement, kText } kind = kText;
  int type = 0;             // of an element: 3, 4 or 5
  std::string colour;       // as written
  Point3 points[4] = {};    // a line: the ends, then the control points
  int point_count = 0;
  bool conditional = false;     // a line from a type-5 record
  bool certified = false;       // its file certified where it stands
  bool certified_cw = false;    // and clockwise
  bool clip = true;             // its file clipping where it stands
  Transform transform;
  bool mirrors = false;
  bool follows_invertnext = false;
  std::string name;
  std::string text;             // a record of the line file, as read
  bool is_invertnext = false;   // that text is 0 BFC INVERTNEXT
  bool spends = false;          // that text has a type from 1 to 5
};

bool IsSixteen(const std::string& colour) {
  if (colour.empty()) return false;
  std::size_t i = colour[0] == '+' ? 1 : 0;
  while (i + 1 < colour.size() && colour[i] == '0') ++i;
  return colour.substr(i) == "16";
}

std::vector<LineItem> ReadLineItems(const std::string& text, bool top,
                                    bool conditional) {
  std::vector<LineItem> items;
  TextReader in{std::string_view(text)};
  RecordReader records(in);
  bool certified = false, clockwise = false, clip = true, invert_next = false;
  double c[12];
  auto as_text = [&](bool is_invertnext = false, bool spends = false) {
    if (!top) return;
    LineItem item;
    item.text = records.line();
    item.is_invertnext = is_invertnext;
    item.spends = spends;
    items.push_back(item);
  };
  while (records.Next()) {
    std::string_view f = records.fields();
    int type = 0;
    if (!ScanInt(f, type)) {
      as_text();
      continue;
    }
    if (type == 0) {
      ModelBfc bfc;
      bool invertnext_statement = false;
      if (ReadModelBfc(f, bfc)) {
        if (bfc.certification == ModelBfc::kCertify) certified = true;
        if (bfc.certification == ModelBfc::kNoCertify) certified = false;
        if (bfc.winding != ModelBfc::kSame)
          clockwise = bfc.winding == ModelBfc::kCw;
        if (bfc.clip != ModelBfc::kClipSame) clip = bfc.clip == ModelBfc::kClip;
        if (bfc.invert_next) invert_next = invertnext_statement = true;
      }
      as_text(invertnext_statement);
      continue;
    }
    if (type < 1 || type > 5) {
      as_text();
      continue;
    }
    const bool follows_invertnext = invert_next;
    invert_next = false;
    LineItem item;
    item.kind = LineItem::kElement;
    item.certified = certified;
    item.certified_cw = certified && clockwise;
    item.clip = clip;
    Reference r;
    if (type == 1 && ScanReference(f, r)) {
      // The INVERTNEXT statements it spends, back to the record before
      // that spends one, are applied, not written.
      for (std::size_t i = items.size(); i-- > 0;) {
        if (items[i].kind != LineItem::kText || items[i].spends) break;
        if (items[i].is_invertnext) items.erase(items.begin() + i);
      }
      item.kind = LineItem::kReference;
      item.transform = r.transform;
      item.mirrors = Determinant(r.transform) < 0;
      item.follows_invertnext = follows_invertnext;
      item.name = std::string(r.name);
      std::string_view g = f, colour;
      ScanElement(g, c, 12, &colour);
      item.colour = std::string(colour);
      items.push_back(item);
      continue;
    }
    std::string_view g = f, colour;
    if ((type == 2 && ScanElement(g, c, 6)) ||
        (type == 5 && conditional && ScanElement(g, c, 12))) {
      item.kind = LineItem::kLine;
      item.conditional = type == 5;
      item.point_count = type == 2 ? 2 : 4;
    } else if (!top && ((type == 3 && ScanElement(g, c, 9, &colour)) ||
                        ((type == 4 || type == 5) &&
                         ScanElement(g, c, 12, &colour)))) {
      item.type = type;
      item.point_count = type == 3 ? 3 : 4;
      item.colour = std::string(colour);
    } else {
      as_text(false, true);
      continue;
    }
    for (int i = 0; i < item.point_count; ++i) item.points[i] = PointAt(c + 3 * i);
    items.push_back(item);
  }
  return items;
}

class LineModel {
 public:
  LineModel(const MemoryLibrary& library, std::size_t limit, bool conditional)
      : library_(library), limit_(limit), conditional_(conditional) {}

  // False when the model gave up. Call only where loading succeeds.
  bool Run(const std::string& line_file) {
    std::vector<Step> way;
    Walk(line_file, true, way);
    if (steps_ > kBudget) return false;
    if (unclipped_) removed += "0 BFC CLIP\n";
    return true;
  }

  std::vector<LineRecord> lines;
  std::size_t others = 0;  // elements of followed files
  std::string removed;

 private:
  static constexpr std::size_t kBudget = 100000;

  struct Step {
    Transform transform;
    int reasons;  // to reverse
    std::string colour;      // of the reference
    bool certified;          // the referring file certified there
    bool bracketed;          // in the line file: certified and clipping there
  };

  bool Done() const { return lines.size() > limit_ && others > limit_; }

  void Write(const LineItem& item, const std::vector<Step>& way) {
    Point3 p[4];
    for (int i = 0; i < item.point_count; ++i) {
      p[i] = item.points[i];
      for (std::size_t k = way.size(); k-- > 0;)
        p[i] = Place(way[k].transform, p[i]);
    }
    if (item.kind == LineItem::kLine) {
      LineRecord line;
      line.segment = {p[0], p[1]};
      if (item.conditional) {
        line.control1 = p[2];
        line.control2 = p[3];
        line.conditional = true;
      }
      lines.push_back(line);
      return;
    }
    ++others;
    int reasons = item.certified_cw ? 1 : 0;
    bool known = item.certified;
    std::string colour = item.colour;
    for (std::size_t k = way.size(); k-- > 0;) {
      reasons += way[k].reasons;
      if (k > 0 && !way[k].certified) known = false;
      if (IsSixteen(colour)) colour = way[k].colour;
    }
    const bool bracket = !known && way[0].bracketed;
    if (bracket && !unclipped_) removed += "0 BFC NOCLIP\n";
    if (!bracket && unclipped_) removed += "0 BFC CLIP\n";
    unclipped_ = bracket;
    if (reasons % 2 == 1 && item.type == 3) std::swap(p[1], p[2]);
    if (reasons % 2 == 1 && item.type == 4) std::swap(p[1], p[3]);
    std::string record = std::to_string(item.type) + " " + colour;
    for (int i = 0; i < item.point_count; ++i)
      AppendPoint(record, p[i], NumberStyle::kSixDecimals);
    removed += record + "\n";
  }

  void Walk(const std::string& text, bool top, std::vector<Step>& way) {
    const std::vector<LineItem> items = ReadLineItems(text, top, conditional_);
    for (const LineItem& item : items) {
      if (Done() || ++steps_ > kBudget) return;
      if (item.kind == LineItem::kText) {
        if (unclipped_) removed += "0 BFC CLIP\n";
        unclipped_ = false;
        removed += item.text;
        continue;
      }
      if (item.kind != LineItem::kReference) {
        Write(item, way);
        continue;
      }
      std::string path;
      library_.Locate(item.name, path);
      const int reasons = (item.mirrors ? 1 : 0) +
                          (item.follows_invertnext ? 1 : 0) +
                          (top && item.certified_cw ? 1 : 0);
      way.push_back({item.transform, reasons, item.colour, item.certified,
                     top && item.certified && item.clip});
      Walk(*library_.Text(path), false, way);
      way.pop_back();
    }
  }

  const MemoryLibrary& library_;
  std::size_t limit_;
  bool conditional_;
  std::size_t steps_ = 0;
  bool unclipped_ = false;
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
  const LoadResult loaded = files.Load(in, kSurfacePath, &library, limit);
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
  if (read == ReadResult::kOk) {
    for (std::size_t i = 0; i < surfaces.triangles.size(); ++i) {
      const Triangle& got = surfaces.triangles[i];
      const Triangle& want = model.triangles[i];
      Check(SameBits(got.a, want.a) && SameBits(got.b, want.b) &&
                SameBits(got.c, want.c),
            "the model's triangles, bit for bit");
    }
  }

  // The first file as the line file, through the same library.
  const bool conditional = (data[0] >> 6) & 1;
  LineFiles line_files;
  TextReader line_in{std::string_view(surface)};
  const LoadResult line_loaded = line_files.Load(
      line_in, kSurfacePath, library, limit,
      conditional ? ConditionalLines::kLines : ConditionalLines::kRemoved);
  Check(line_loaded.status == model.status, "the line file's load status");
  Check(line_loaded.subject == model.subject, "the line file's error subject");
  for (const char* name : kNames)
    Check(library.reads(name) <= 2, "each file is read at most once a file");
  if (line_loaded.status != LoadStatus::kOk) return 0;
  LineSet lines;
  std::string removed;
  TextWriter removed_out(&removed, LineEnds::kLf);
  const ReadResult line_read =
      line_files.Expand(lines, &removed_out, NumberStyle::kSixDecimals);
  removed_out.Flush();
  LineModel line_model(library, limit, conditional);
  if (!line_model.Run(surface)) return 0;
  Check(line_files.LineCount() == std::min(line_model.lines.size(), limit + 1),
        "the model's count of lines, up to limit + 1");
  const ReadResult want = line_model.lines.size() > limit
                              ? ReadResult::kLimitExceeded
                          : line_model.others > limit
                              ? ReadResult::kRecordLimitExceeded
                              : ReadResult::kOk;
  Check(line_read == want, "too many lines or records exactly past the limit");
  if (line_read != ReadResult::kOk) {
    Check(lines.lines.empty() && removed.empty(),
          "nothing produced past the limit");
    return 0;
  }
  Check(lines.lines.size() == line_model.lines.size(), "the model's lines");
  for (std::size_t i = 0; i < lines.lines.size(); ++i) {
    const LineRecord& got = lines.lines[i];
    const LineRecord& want_line = line_model.lines[i];
    Check(got.conditional == want_line.conditional &&
              SameBits(got.segment.p1, want_line.segment.p1) &&
              SameBits(got.segment.p2, want_line.segment.p2) &&
              SameBits(got.control1, want_line.control1) &&
              SameBits(got.control2, want_line.control2),
          "the model's lines, bit for bit");
  }
  Check(removed == line_model.removed,
        "the model's removed-line file, byte for byte");
  return 0;
}
