#include "ldraw/line_files.h"

#include <utility>

#include "ldraw/bfc.h"
#include "ldraw/document.h"
#include "ldraw/record_reader.h"
#include "ldraw/reference.h"
#include "ldraw/scan.h"

namespace {

using Kind = LineFiles::Item::Kind;

// The points an item of each kind has.
int PointCount(Kind kind) {
  switch (kind) {
    case Kind::kLine:
      return 2;
    case Kind::kTriangle:
      return 3;
    case Kind::kConditionalLine:
    case Kind::kQuadrilateral:
    case Kind::kOptionalLine:
      return 4;
    case Kind::kText:
      break;
  }
  return 0;
}

bool IsLine(Kind kind) {
  return kind == Kind::kLine || kind == Kind::kConditionalLine;
}

// Colour 16 is the colour of the reference to its file.
bool InheritsColour(std::string_view text) {
  int value = 0;
  return ScanInt(text, value) && text.empty() && value == 16;
}

}  // namespace

std::uint32_t LineFiles::Colour(std::string_view text) {
  const auto [it, added] = colour_index_.emplace(
      std::string(text), static_cast<std::uint32_t>(colours_.size()));
  if (added) {
    colours_.emplace_back(text);
    inherits_.push_back(InheritsColour(text));
  }
  return it->second;
}

// Reads one file's records: in the line file, its lines, its followed
// references and, as read, every other record; in a followed file, its
// lines, references and other elements. The BFC statements apply as in
// the surface's files (ldraw/surface_files.cc). The lines and the other
// elements are counted in full and stored until either count is past the
// limit.
class LineFiles::Reader : public SubfileTree::FileReader {
 public:
  explicit Reader(LineFiles& files) : files_(files) {}

  bool Read(TextReader& in, int file,
            std::vector<SubfileTree::Placement>& references,
            std::vector<SubfileTree::Name>& names, std::size_t& item_count,
            Yield& own) override {
    const auto index = static_cast<std::size_t>(file);
    if (files_.items_.size() <= index) files_.items_.resize(index + 1);
    items_ = &files_.items_[index];
    references_ = &references;
    names_ = &names;
    top_ = file == 0;
    bfc_ = BfcState();
    lines_ = others_ = 0;
    invert_items_.clear();
    Document* document = top_ ? files_.document_ : nullptr;
    RecordReader records(in);
    while (records.Next()) {
      if (document != nullptr && document->Take(records)) continue;
      if (!TakeRecord(records)) KeepText(records);
    }
    item_count = items_->size();
    own = Yield{lines_, others_};
    return !in.failed();
  }

 private:
  bool Full() const {
    return lines_ > files_.limit_ || others_ > files_.limit_;
  }

  // Takes a record as a statement, a reference, a line or another element.
  // False for a record that is none of these, or a statement: in the line
  // file, one to be written as read.
  bool TakeRecord(const RecordReader& records) {
    std::string_view fields = records.fields();
    int type = 0;
    if (!ScanInt(fields, type)) return false;
    if (type == kTypeComment) {
      TakeStatement(fields);
      return false;
    }
    if (type < kTypeReference || type > kTypeConditionalLine) return false;
    const bool inverted = bfc_.TakeInvertNext();
    const std::vector<std::size_t> spent = std::move(invert_items_);
    invert_items_.clear();
    if (type == kTypeReference &&
        TakeReference(fields, inverted, spent, records.line_number()))
      return true;
    if (TakeLine(type, fields)) return true;
    if (top_) {
      // Of a line's type but not a line: the line file's own are told of.
      if (IsLineType(type, files_.conditional_))
        files_.unread_.Add(records.line_number());
      return false;
    }
    TakeOtherElement(type, fields);
    return true;
  }

  // A record of the line file, kept to be written as read; nothing in a
  // followed file.
  void KeepText(const RecordReader& records) {
    if (!top_ || Full()) return;
    const std::string_view line = records.line();
    Item item;
    item.index = static_cast<std::uint32_t>(files_.text_spans_.size());
    files_.text_spans_.emplace_back(files_.texts_.size(), line.size());
    files_.texts_.append(line);
    items_->push_back(item);
  }

  // A type-0 record: a BFC statement applies to the records after it. An
  // INVERTNEXT of the line file is remembered where it stands, so that a
  // followed reference that spends it can take it out.
  void TakeStatement(std::string_view fields) {
    BfcStatement s;
    if (!ScanBfc(fields, s)) return;
    bfc_.Apply(s);
    if (s.invert_next && top_ && !Full())
      invert_items_.push_back(items_->size());
  }

  // A well-formed reference, followed; false for any other record.
  bool TakeReference(std::string_view fields, bool inverted,
                     const std::vector<std::size_t>& spent, std::int64_t line) {
    Reference r;
    if (!ScanReference(fields, r)) return false;
    // The INVERTNEXT it spends is applied here, not written.
    for (auto it = spent.rbegin(); it != spent.rend(); ++it)
      items_->erase(items_->begin() + static_cast<std::ptrdiff_t>(*it));
    const bool mirrors = Determinant(r.transform) < 0.0;
    SubfileTree::Placement p;
    p.transform = r.transform;
    p.position = items_->size();
    // Read under the line file's winding where it stands.
    p.reverses = (mirrors != inverted) != (top_ && bfc_.ReversesHere());
    p.tag = static_cast<std::uint32_t>(files_.vias_.size());
    double c[12];
    std::string_view colour;
    ScanElement(fields, c, 12, &colour);
    const bool certified = bfc_.Certified();
    files_.vias_.push_back(Via{files_.Colour(colour), certified,
                               top_ && certified && bfc_.Clipping()});
    references_->push_back(p);
    names_->push_back({std::string(r.name), line});
    return true;
  }

  // A line of the run; false for any other record.
  bool TakeLine(int type, std::string_view fields) {
    LineRecord line;
    if (!ScanLine(type, fields, files_.conditional_, line)) return false;
    ++lines_;
    if (Full()) return true;
    Item item;
    item.kind = line.conditional ? Kind::kConditionalLine : Kind::kLine;
    item.points[0] = line.segment.p1;
    item.points[1] = line.segment.p2;
    item.points[2] = line.control1;
    item.points[3] = line.control2;
    items_->push_back(item);
    return true;
  }

  // Another element of a followed file, facing as its file winds there.
  void TakeOtherElement(int type, std::string_view fields) {
    Item item;
    int count = 0;
    if (type == kTypeTriangle) {
      item.kind = Kind::kTriangle;
      count = 9;
    } else if (type == kTypeQuadrilateral) {
      item.kind = Kind::kQuadrilateral;
      count = 12;
    } else if (type == kTypeConditionalLine) {
      item.kind = Kind::kOptionalLine;
      count = 12;
    } else {
      return;  // a malformed reference or line
    }
    double c[12];
    std::string_view colour;
    if (!ScanElement(fields, c, count, &colour)) return;
    ++others_;
    if (Full()) return;
    for (int i = 0; i < count / 3; ++i) item.points[i] = PointAt(c + 3 * i);
    item.index = files_.Colour(colour);
    item.reversed = bfc_.ReversesHere();
    item.facing_known = bfc_.Certified();
    items_->push_back(item);
  }

  LineFiles& files_;
  // The file being read.
  std::vector<Item>* items_ = nullptr;
  std::vector<SubfileTree::Placement>* references_ = nullptr;
  std::vector<SubfileTree::Name>* names_ = nullptr;
  bool top_ = false;
  BfcState bfc_;
  std::uint64_t lines_ = 0, others_ = 0;
  std::vector<std::size_t> invert_items_;  // the line file's INVERTNEXT
                                           // records not yet spent
};

LoadResult LineFiles::Load(TextReader& line_file, std::string_view line_path,
                           SubfileSource& source, std::size_t limit,
                           ConditionalLines conditional) {
  *this = LineFiles();
  limit_ = limit;
  conditional_ = conditional;
  document_ = source.document();
  Reader reader(*this);
  const std::uint64_t cap = static_cast<std::uint64_t>(limit) + 1;
  return tree_.Load(line_file, line_path, source, reader, Yield{cap, cap});
}

std::vector<std::string> LineFiles::SubfilePaths() const {
  return tree_.SubfilePaths();
}

std::size_t LineFiles::LineCount() const {
  return static_cast<std::size_t>(tree_.TopYield().elements);
}

// Produces the items depth first, as the surface's triangles are produced
// (ldraw/surface_files.cc): the items below a reference are placed by its
// transform when all of them stand there, the innermost transform first.
// The lines go to the run's lines, the rest to the removed-line file.
class LineFiles::Producer : public SubfileTree::Visitor {
 public:
  Producer(const LineFiles& files, LargeVector<LineRecord>& lines)
      : files_(files), lines_(lines) {}

  void Items(int file, std::size_t first, std::size_t last) override {
    const std::vector<Item>& items =
        files_.items_[static_cast<std::size_t>(file)];
    for (std::size_t i = first; i < last; ++i) {
      const Item& item = items[i];
      if (IsLine(item.kind)) {
        LineRecord line;
        line.segment = {item.points[0], item.points[1]};
        if (item.kind == Kind::kConditionalLine) {
          line.control1 = item.points[2];
          line.control2 = item.points[3];
          line.conditional = true;
        }
        lines_.push_back(line);
      } else {
        rest_.push_back(item);
      }
    }
  }

  void Enter(const SubfileTree::Placement&) override {
    marks_.push_back({lines_.size(), rest_.size()});
  }

  void Leave(const SubfileTree::Placement& p) override {
    const Via& via = files_.vias_[p.tag];
    const auto [line_mark, rest_mark] = marks_.back();
    marks_.pop_back();
    for (std::size_t i = line_mark; i < lines_.size(); ++i) {
      LineRecord& line = lines_[i];
      line.segment.p1 = Place(p.transform, line.segment.p1);
      line.segment.p2 = Place(p.transform, line.segment.p2);
      if (line.conditional) {
        line.control1 = Place(p.transform, line.control1);
        line.control2 = Place(p.transform, line.control2);
      }
    }
    const bool top = marks_.empty();
    for (std::size_t i = rest_mark; i < rest_.size(); ++i) {
      Item& item = rest_[i];
      PlaceItem(p, item);
      item.reversed = item.reversed != p.reverses;
      if (files_.inherits_[item.index]) item.index = via.colour;
      if (!via.certified) item.facing_known = false;
      // Only a certified line file that clips says anything of facing.
      if (top && !via.brackets) item.facing_known = true;
    }
  }

  const std::vector<Item>& rest() const { return rest_; }

 private:
  static void PlaceItem(const SubfileTree::Placement& p, Item& item) {
    for (int i = 0; i < PointCount(item.kind); ++i)
      item.points[i] = Place(p.transform, item.points[i]);
  }

  const LineFiles& files_;
  LargeVector<LineRecord>& lines_;
  std::vector<Item> rest_;
  std::vector<std::pair<std::size_t, std::size_t>> marks_;
};

ReadResult LineFiles::Expand(LineSet& lines, TextWriter* removed,
                             NumberStyle numbers) const {
  const Yield yield = tree_.TopYield();
  if (yield.elements > limit_) return ReadResult::kLimitExceeded;
  if (yield.removed_records > limit_) return ReadResult::kRecordLimitExceeded;
  lines.lines.reserve(lines.lines.size() +
                      static_cast<std::size_t>(yield.elements));
  lines.unread = unread_;
  Producer producer(*this, lines.lines);
  tree_.Walk(producer);
  if (removed == nullptr) return ReadResult::kOk;

  // The elements whose facing is unknown stand between NOCLIP and CLIP, a
  // run of them in one bracket.
  bool unclipped = false;
  std::string record;
  for (const Item& item : producer.rest()) {
    if (unclipped && (item.kind == Kind::kText || item.facing_known)) {
      removed->Write("0 BFC CLIP\n");
      unclipped = false;
    }
    if (item.kind == Kind::kText) {
      const auto [first, size] = text_spans_[item.index];
      removed->Write(std::string_view(texts_).substr(first, size));
      continue;
    }
    if (!unclipped && !item.facing_known) {
      removed->Write("0 BFC NOCLIP\n");
      unclipped = true;
    }
    // Reversed, (A, B, C) is written (A, C, B) and (q1, q2, q3, q4)
    // (q1, q4, q3, q2): the same corners, the other way round.
    static constexpr int kInOrder[4] = {0, 1, 2, 3};
    static constexpr int kTriangleReversed[4] = {0, 2, 1, 3};
    static constexpr int kQuadrilateralReversed[4] = {0, 3, 2, 1};
    const int* order = kInOrder;
    char type = '5';
    if (item.kind == Kind::kTriangle) {
      type = '3';
      if (item.reversed) order = kTriangleReversed;
    } else if (item.kind == Kind::kQuadrilateral) {
      type = '4';
      if (item.reversed) order = kQuadrilateralReversed;
    }
    record.assign(1, type);
    record.push_back(' ');
    record.append(colours_[item.index]);
    for (int i = 0; i < PointCount(item.kind); ++i)
      AppendPoint(record, item.points[order[i]], numbers);
    record.push_back('\n');
    removed->Write(record);
  }
  if (unclipped) removed->Write("0 BFC CLIP\n");
  return ReadResult::kOk;
}
