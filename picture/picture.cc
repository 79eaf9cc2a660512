#include "picture/picture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "picture/hundredths.h"
#include "picture/layout.h"
#include "picture/outline.h"
#include "picture/scale_bar.h"
#include "picture/xml_text.h"

namespace {

// Every stroke keeps its width on screen however far the picture is
// zoomed, so that zooming in on a dense part shows its detail instead of
// thicker lines; the dots and rings, zero-length strokes with round ends,
// keep their size the same way.
#define VANTREL_NON_SCALING " vector-effect=\"non-scaling-stroke\""

// Surfaces are opaque and drawn from the farthest to the nearest, so that
// each view shows the side of the nearest surface: its front (the side
// its normal (b - a) x (c - a) points to) in a cool grey, its back in a
// sand colour.
constexpr std::string_view kFrontStyle = "fill=\"#d6dee8\"";
constexpr std::string_view kBackStyle = "fill=\"#f3d6a4\"";
// The outline of the surfaces (their borders and folds), seen through
// them; and surfaces seen edge on, which have no area to fill, darker.
constexpr std::string_view kOutlineStyle =
    "fill=\"none\" stroke=\"#8a94a0\" stroke-width=\"0.75\" "
    "stroke-linejoin=\"round\"" VANTREL_NON_SCALING;
constexpr std::string_view kEdgeOnStyle =
    "fill=\"none\" stroke=\"#4f5966\" stroke-width=\"1.5\" "
    "stroke-linecap=\"round\"" VANTREL_NON_SCALING;
// A clear red for what went, black for what was written, wider than the
// red, so that no red fringe shows beside a line written as read.
constexpr std::string_view kReadStyle =
    "fill=\"none\" stroke=\"#e3120b\" stroke-width=\"1\"" VANTREL_NON_SCALING;
constexpr std::string_view kWrittenStyle =
    "fill=\"none\" stroke=\"#000\" stroke-width=\"1.5\"" VANTREL_NON_SCALING;
// A path of zero-length lines with round ends draws a dot at each: a
// translucent blue dot at a cut point, and for a line written as a point
// a black ring, a black dot with a white one in it, around its cut dot.
constexpr std::string_view kCutStyle =
    "fill=\"none\" stroke=\"#0a5cd6\" stroke-opacity=\"0.6\" "
    "stroke-width=\"6\" stroke-linecap=\"round\"" VANTREL_NON_SCALING;
constexpr std::string_view kRingStyle =
    "fill=\"none\" stroke=\"#000\" stroke-width=\"10\" "
    "stroke-linecap=\"round\"" VANTREL_NON_SCALING;
constexpr std::string_view kRingHoleStyle =
    "fill=\"none\" stroke=\"#fff\" stroke-width=\"6\" "
    "stroke-linecap=\"round\"" VANTREL_NON_SCALING;
constexpr std::string_view kFrameStyle =
    "fill=\"none\" stroke=\"#c8ccd2\"" VANTREL_NON_SCALING;
constexpr std::string_view kScaleBarStyle =
    "fill=\"none\" stroke=\"#000\" stroke-width=\"1\"" VANTREL_NON_SCALING;

// A browser's own zoom (Ctrl and the wheel, or pinching) enlarges the
// whole page, strokes with it, non-scaling or not. So the picture zooms
// itself: the wheel over it zooms about the pointer (up to 1000 times),
// dragging moves it, a double click shows it whole. It changes only the
// view box, through which non-scaling strokes keep their width. Viewers
// that run no scripts (an <img>, an editor) show the picture whole.
constexpr std::string_view kZoomScript = R"(<script><![CDATA[
(function () {
  var svg = document.documentElement, box = svg.viewBox.baseVal;
  var whole = [box.x, box.y, box.width, box.height], from = null;
  function scale() { return box.width / svg.getBoundingClientRect().width; }
  svg.addEventListener("wheel", function (e) {
    if (e.ctrlKey) return;
    e.preventDefault();
    var r = svg.getBoundingClientRect(), k = Math.pow(1.002, e.deltaY);
    k = Math.min(Math.max(box.width * k, whole[2] / 1000), whole[2]) / box.width;
    var x = box.x + (e.clientX - r.left) * scale();
    var y = box.y + (e.clientY - r.top) * scale();
    box.x = x - (x - box.x) * k; box.y = y - (y - box.y) * k;
    box.width *= k; box.height *= k;
  }, {passive: false});
  svg.addEventListener("mousedown", function (e) {
    from = [e.clientX, e.clientY]; e.preventDefault();
  });
  window.addEventListener("mousemove", function (e) {
    if (!from) return;
    box.x -= (e.clientX - from[0]) * scale();
    box.y -= (e.clientY - from[1]) * scale();
    from = [e.clientX, e.clientY];
  });
  window.addEventListener("mouseup", function () { from = null; });
  svg.addEventListener("dblclick", function () {
    box.x = whole[0]; box.y = whole[1]; box.width = whole[2];
    box.height = whole[3];
  });
})();
]]></script>
)";

// The caption's text: 13-pixel type, a line every 18 pixels; a character
// of it is taken as 7.5 pixels wide at most, to make the picture wide
// enough for it.
constexpr double kCaptionLinePixels = 18.0;
constexpr double kCaptionCharPixels = 7.5;
// A key's sample is 16 pixels wide and its label stands 6 pixels after
// it; 18 pixels part one entry from the next.
constexpr std::int64_t kSampleWidth = 1600;
constexpr std::int64_t kLabelGap = 600;
constexpr std::int64_t kEntryGap = 1800;
// A scale bar is at least this long, in pixels.
constexpr double kScaleBarPixels = 60.0;

constexpr std::string_view kViewTitles[kViewCount] = {"Front", "Top",
                                                      "Right"};
constexpr std::string_view kAxisNames[3] = {"x", "y", "z"};

// A line of a view, its ends in order, so that the same line drawn either
// way round is one.
struct GridSegment {
  GridPoint a, b;

  friend auto operator<=>(const GridSegment&, const GridSegment&) = default;
};

// A triangle of a view, its corners in order, so that the same triangle
// however its corners are listed is one.
struct GridTriangle {
  GridPoint a, b, c;

  friend auto operator<=>(const GridTriangle&, const GridTriangle&) = default;
};

// A triangle of a view with its depth (larger: nearer the viewer) and the
// side it shows.
struct Face {
  double nearness = 0.0;
  bool front = false;
  GridTriangle corners;
};

template <class T>
void SortUnique(std::vector<T>& items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

// `from` without the items of `drop`; both sorted.
std::vector<GridSegment> Without(const std::vector<GridSegment>& from,
                                 const std::vector<GridSegment>& drop) {
  std::vector<GridSegment> out;
  std::set_difference(from.begin(), from.end(), drop.begin(), drop.end(),
                      std::back_inserter(out));
  return out;
}

// Path data: a command letter and its numbers (in hundredths), separated
// by a space, or by nothing where a minus sign does it. The path's
// commands after the first point are relative ("l"), so that the numbers
// are the short steps along a small part's lines, not long positions.
void AppendCommand(std::string& d, char command,
                   std::initializer_list<std::int64_t> numbers) {
  d.push_back(command);
  bool first = true;
  for (const std::int64_t n : numbers) {
    if (!first && n >= 0) d.push_back(' ');
    AppendHundredths(d, n);
    first = false;
  }
}

// Appends ` name="value"` with the value in pixels.
void AppendAttribute(std::string& out, std::string_view name,
                     std::int64_t hundredths) {
  out.append(" ").append(name).append("=\"");
  AppendHundredths(out, hundredths);
  out.push_back('"');
}

void AppendPath(std::string& out, std::string_view style,
                const std::string& d) {
  if (d.empty()) return;
  out.append("<path ").append(style).append(" d=\"").append(d).append(
      "\"/>\n");
}

void AppendText(std::string& out, std::int64_t x, std::int64_t y,
                std::string_view text) {
  out.append("<text");
  AppendAttribute(out, "x", x);
  AppendAttribute(out, "y", y);
  out.append(">");
  AppendXmlText(out, text);
  out.append("</text>\n");
}

// The view's lines, each once, sorted; lines seen end on, which project to
// a point, are left out.
std::vector<GridSegment> ProjectSegments(const Layout& layout, View view,
                                         std::span<const Segment> segments) {
  std::vector<GridSegment> out;
  out.reserve(segments.size());
  for (const Segment& s : segments) {
    GridPoint a = Project(layout, view, s.p1);
    GridPoint b = Project(layout, view, s.p2);
    if (a == b) continue;
    if (b < a) std::swap(a, b);
    out.push_back({a, b});
  }
  SortUnique(out);
  return out;
}

std::vector<GridPoint> ProjectPoints(const Layout& layout, View view,
                                     std::span<const Point3> points) {
  std::vector<GridPoint> out;
  out.reserve(points.size());
  for (const Point3& p : points) out.push_back(Project(layout, view, p));
  SortUnique(out);
  return out;
}

std::string SegmentsPath(const std::vector<GridSegment>& lines) {
  std::string d;
  for (const GridSegment& s : lines) {
    AppendCommand(d, 'M', {s.a.x, s.a.y});
    AppendCommand(d, 'l', {s.b.x - s.a.x, s.b.y - s.a.y});
  }
  return d;
}

std::string DotsPath(const std::vector<GridPoint>& points) {
  std::string d;
  for (const GridPoint& p : points) {
    AppendCommand(d, 'M', {p.x, p.y});
    d.append("h0");
  }
  return d;
}

// How near `p` is to the viewer of `view`: the front view looks from -z,
// the top from -y, the right from +x. Quarters, so that the sum of three
// can't overflow.
double Nearness(View view, const Point3& p) {
  return view == kFront ? -p.z * 0.25 : view == kTop ? -p.y * 0.25 : p.x * 0.25;
}

// The view's surfaces: the faces it sees, each once (the nearest of those
// that fall on one place), from the farthest to the nearest; and the
// surfaces it sees edge on as lines. A triangle thinner than a pixel on
// the page is seen edge on; one seen as a point is not drawn.
struct ViewSurfaces {
  std::vector<Face> faces;
  std::vector<GridSegment> edges_on;
};

ViewSurfaces ProjectSurfaces(const Layout& layout, View view,
                             std::span<const Triangle> triangles) {
  ViewSurfaces out;
  out.faces.reserve(triangles.size());
  for (const Triangle& t : triangles) {
    GridPoint p[3] = {Project(layout, view, t.a), Project(layout, view, t.b),
                      Project(layout, view, t.c)};
    // Twice the signed area. Each view maps LDraw's axes onto the page
    // (y down) so that a triangle wound counter-clockwise as its viewer
    // sees it, which faces the viewer, has a negative area here. The
    // products stay far below 2^63: positions lie within the views, a few
    // hundred thousand hundredths.
    const std::int64_t cross = (p[1].x - p[0].x) * (p[2].y - p[0].y) -
                               (p[1].y - p[0].y) * (p[2].x - p[0].x);
    std::sort(p, p + 3);
    if (p[0] == p[2]) continue;  // seen as a point
    // Thinner than a pixel (100 hundredths): |cross| / longest side <
    // 100, squared. The longest side of a thin triangle runs between its
    // first and last corners in x, then y, order. Doubles: the squares
    // pass 2^63.
    const auto dx = static_cast<double>(p[2].x - p[0].x);
    const auto dy = static_cast<double>(p[2].y - p[0].y);
    const auto c = static_cast<double>(cross);
    if (c * c < 10000.0 * (dx * dx + dy * dy)) {
      out.edges_on.push_back({p[0], p[2]});
      continue;
    }
    // One winding for every face, so that one face however its corners
    // are listed is one.
    const std::int64_t sorted_cross = (p[1].x - p[0].x) * (p[2].y - p[0].y) -
                                      (p[1].y - p[0].y) * (p[2].x - p[0].x);
    if (sorted_cross < 0) std::swap(p[1], p[2]);
    const double nearness =
        Nearness(view, t.a) + Nearness(view, t.b) + Nearness(view, t.c);
    out.faces.push_back({nearness, cross < 0, {p[0], p[1], p[2]}});
  }
  // Of the faces on one place, the nearest, and of those the front.
  std::sort(out.faces.begin(), out.faces.end(),
            [](const Face& f, const Face& g) {
              if (f.corners != g.corners) return f.corners < g.corners;
              if (f.nearness != g.nearness) return f.nearness > g.nearness;
              return f.front > g.front;
            });
  out.faces.erase(std::unique(out.faces.begin(), out.faces.end(),
                              [](const Face& f, const Face& g) {
                                return f.corners == g.corners;
                              }),
                  out.faces.end());
  std::sort(out.faces.begin(), out.faces.end(),
            [](const Face& f, const Face& g) {
              if (f.nearness != g.nearness) return f.nearness < g.nearness;
              if (f.front != g.front) return g.front;
              return f.corners < g.corners;
            });
  SortUnique(out.edges_on);
  return out;
}

// The faces in drawing order, one path for each run of faces that show
// the same side.
void AppendFaces(std::string& out, const std::vector<Face>& faces) {
  for (std::size_t i = 0; i < faces.size();) {
    const bool front = faces[i].front;
    std::string d;
    for (; i < faces.size() && faces[i].front == front; ++i) {
      const GridTriangle& t = faces[i].corners;
      AppendCommand(d, 'M', {t.a.x, t.a.y});
      AppendCommand(d, 'l', {t.b.x - t.a.x, t.b.y - t.a.y, t.c.x - t.b.x,
                             t.c.y - t.b.y});
      d.push_back('z');
    }
    AppendPath(out, front ? kFrontStyle : kBackStyle, d);
  }
}

// " (y x7.74)": the factor of each of the view's axes drawn longer than
// the views' scale.
std::string StretchNote(const Layout& layout, View view) {
  std::string note;
  for (const int axis : {AcrossAxis(view), DownAxis(view)}) {
    const double s = layout.axis_scale[static_cast<std::size_t>(axis)];
    if (s == layout.scale) continue;
    note.append(note.empty() ? " (" : ", ").append(kAxisNames[axis]);
    note.append(" \xC3\x97");  // U+00D7, the multiplication sign
    AppendHundredths(note, ToHundredths(s / layout.scale));
  }
  if (!note.empty()) note.push_back(')');
  return note;
}

// The run's lines as segments, as the views draw them.
struct RunSegments {
  std::vector<Segment> lines;    // as read
  std::vector<Segment> written;  // every piece written
  std::vector<Point3> cuts;      // the pieces' cut points
};

RunSegments SegmentsOf(const PictureInput& input) {
  RunSegments run;
  run.lines.reserve(input.lines.size());
  for (const LineRecord& line : input.lines) run.lines.push_back(line.segment);
  run.written.reserve(input.pieces.size());
  for (const LinePiece& piece : input.pieces) {
    run.written.push_back(piece.segment);
    if (piece.p1_cut) run.cuts.push_back(piece.segment.p1);
    if (piece.p2_cut) run.cuts.push_back(piece.segment.p2);
  }
  return run;
}

struct ViewInput {
  const PictureInput& input;
  const RunSegments& run;
  std::span<const Segment> outline;
  std::span<const Point3> points;  // lines written as a point
};

void AppendView(std::string& out, const Layout& layout, View view,
                const ViewInput& in) {
  const ViewPlace& place = layout.views[view];
  // The title's baseline stands 6 pixels above the frame.
  AppendText(out, place.frame.x, place.frame.y - 600,
             std::string(kViewTitles[view]) + StretchNote(layout, view));
  out.append("<rect");
  AppendAttribute(out, "x", place.frame.x);
  AppendAttribute(out, "y", place.frame.y);
  AppendAttribute(out, "width", place.frame_width);
  AppendAttribute(out, "height", place.frame_height);
  out.append(" ").append(kFrameStyle).append("/>\n");

  out.append("<g transform=\"translate(");
  AppendHundredths(out, place.origin.x);
  out.push_back(' ');
  AppendHundredths(out, place.origin.y);
  out.append(")\">\n");
  const ViewSurfaces surfaces =
      ProjectSurfaces(layout, view, in.input.triangles);
  AppendFaces(out, surfaces.faces);
  const std::vector<GridSegment> written =
      ProjectSegments(layout, view, in.run.written);
  const std::vector<GridSegment> read =
      ProjectSegments(layout, view, in.run.lines);
  // What a line or a darker edge covers exactly is not drawn again.
  const std::vector<GridSegment> edges_on =
      Without(Without(surfaces.edges_on, read), written);
  const std::vector<GridSegment> outline = Without(
      Without(Without(ProjectSegments(layout, view, in.outline), read),
              written),
      surfaces.edges_on);
  AppendPath(out, kOutlineStyle, SegmentsPath(outline));
  AppendPath(out, kEdgeOnStyle, SegmentsPath(edges_on));
  // Rings, then the cut points' dots, under the lines, so that where lines
  // are dense the lines still show and where they are sparse a dot stands
  // around each cut.
  const std::string rings =
      DotsPath(ProjectPoints(layout, view, in.points));
  AppendPath(out, kRingStyle, rings);
  AppendPath(out, kRingHoleStyle, rings);
  AppendPath(out, kCutStyle,
             DotsPath(ProjectPoints(layout, view, in.run.cuts)));
  // Red where a black line lies exactly over it would not show.
  AppendPath(out, kReadStyle, SegmentsPath(Without(read, written)));
  AppendPath(out, kWrittenStyle, SegmentsPath(written));
  out.append("</g>\n");
}

std::string Count(std::int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n).append(" ").append(n == 1 ? one : many);
}

// The caption's lines, as plain text.
std::vector<std::string> CaptionLines(const PictureInput& input) {
  std::vector<std::string> lines;
  lines.push_back(std::string("Surfaces: ").append(input.surface_path));
  lines.push_back(std::string("Lines: ").append(input.line_path));
  const auto line_count = static_cast<std::int64_t>(input.lines.size());
  const auto written_count = static_cast<std::int64_t>(input.pieces.size());
  lines.push_back(Count(input.triangle_count, "triangle", "triangles") + ", " +
                  Count(line_count, "line", "lines") + ", " +
                  Count(input.trims, "trim", "trims") + ", " +
                  Count(written_count, "line", "lines") + " written");
  lines.push_back(std::string("Options: ")
                      .append(input.options.empty() ? "none" : input.options));
  const auto drawn = static_cast<std::int64_t>(input.triangles.size());
  if (drawn < input.triangle_count) {
    lines.push_back("More than " + std::to_string(kPictureAllTrianglesUpTo) +
                    " triangles: only the " + std::to_string(drawn) +
                    " that cross a line are drawn");
  }
  return lines;
}

// Characters, not bytes: UTF-8 continuation bytes don't count.
std::int64_t TextWidth(std::string_view text) {
  const auto chars = std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  return ToHundredths(kCaptionCharPixels * static_cast<double>(chars));
}

// One line of the key: samples, each with its label, and plain text, from
// the left margin, on the baseline `baseline` (hundredths). Drawn into
// `out` when it is not null; either way, returns the right end of the
// line.
class KeyLine {
 public:
  KeyLine(std::string* out, std::int64_t baseline)
      : out_(out), baseline_(baseline) {}

  // A sample drawn by `d_after_start` from the left end of its middle.
  void Sample(std::string_view style, std::string_view d_after_start) {
    if (out_ != nullptr) {
      std::string d;
      AppendCommand(d, 'M', {x_, baseline_ - 450});  // half a capital's height
      d.append(d_after_start);
      AppendPath(*out_, style, d);
    }
  }
  // A label after its sample.
  void Label(std::string_view text) {
    x_ += kSampleWidth + kLabelGap;
    Text(text);
  }
  void Text(std::string_view text) {
    if (out_ != nullptr) AppendText(*out_, x_, baseline_, text);
    x_ += TextWidth(text) + kEntryGap;
  }
  void Skip(std::int64_t hundredths) { x_ += hundredths; }
  std::int64_t end() const { return x_; }

 private:
  std::string* out_;
  std::int64_t baseline_;
  std::int64_t x_ = ToHundredths(kMarginPixels);
};

void SurfaceKey(KeyLine& key, DroppedSide dropped) {
  key.Sample(kFrontStyle, "v-6h16v12h-16z");
  key.Label("front of a surface");
  key.Sample(kBackStyle, "v-6h16v12h-16z");
  key.Label("back");
  key.Sample(kEdgeOnStyle, "h16");
  key.Label("surface seen edge on");
  key.Text(dropped == DroppedSide::kBehind
               ? "Dropped: what lies behind a surface (--behind)"
               : "Dropped: what lies in front of a surface");
}

void LineKey(KeyLine& key) {
  key.Sample(kReadStyle, "h16");
  key.Label("trimmed away");
  key.Sample(kWrittenStyle, "h16");
  key.Label("written");
  key.Sample(kCutStyle, "m8 0h0");
  key.Label("cut point");
  key.Sample(kRingStyle, "m8 0h0");
  key.Sample(kRingHoleStyle, "m8 0h0");
  key.Sample(kCutStyle, "m8 0h0");
  key.Label("line written as a point");
}

// A scale bar of `length` hundredths of a unit at `pixels_per_unit`, with
// its label.
void ScaleBar(KeyLine& key, double pixels_per_unit, std::int64_t length,
              std::string_view what) {
  const std::int64_t bar =
      ToHundredths(static_cast<double>(length) / 100.0 * pixels_per_unit);
  std::string d("m0-4v8m0-4");
  AppendCommand(d, 'h', {bar});
  d.append("m0-4v8");
  key.Sample(kScaleBarStyle, d);
  key.Skip(bar - kSampleWidth);
  std::string label;
  AppendHundredths(label, length);
  label.append(" LDU").append(what);
  key.Label(label);
}

// The scale bars: the views' scale, and each axis drawn longer.
bool ScaleKey(KeyLine& key, const Layout& layout) {
  const std::int64_t common =
      ScaleBarHundredths(layout.scale * 0.5, kScaleBarPixels);
  if (common == 0) return false;
  ScaleBar(key, layout.scale * 0.5, common, "");
  for (int axis = 0; axis < 3; ++axis) {
    const double s = layout.axis_scale[static_cast<std::size_t>(axis)];
    if (s == layout.scale) continue;
    const std::int64_t length = ScaleBarHundredths(s * 0.5, kScaleBarPixels);
    if (length == 0) continue;
    std::string what(" along ");
    what.append(kAxisNames[axis]).append(", drawn ");
    AppendHundredths(what, ToHundredths(s / layout.scale));
    what.append(" times as long in ");
    bool first = true;
    for (const View view : {kFront, kTop, kRight}) {
      if (AcrossAxis(view) != axis && DownAxis(view) != axis) continue;
      what.append(first ? "" : " and ").append(kViewTitles[view]);
      first = false;
    }
    ScaleBar(key, s * 0.5, length, what);
  }
  return true;
}

// The key's lines below the caption, from `baseline` down; returns the
// width they take, and the number of lines in `lines`.
std::int64_t AppendKey(std::string* out, std::int64_t baseline,
                       const Layout& layout, DroppedSide dropped, int& lines) {
  const std::int64_t step = ToHundredths(kCaptionLinePixels);
  KeyLine surfaces(out, baseline);
  SurfaceKey(surfaces, dropped);
  KeyLine line_marks(out, baseline + step);
  LineKey(line_marks);
  KeyLine scale(out, baseline + 2 * step);
  lines = ScaleKey(scale, layout) ? 3 : 2;
  return std::max({surfaces.end(), line_marks.end(), scale.end()});
}

}  // namespace

void WritePicture(const PictureInput& input, std::string& out) {
  Bounds bounds;
  for (const Triangle& t : input.triangles) {
    bounds.Add(t.a);
    bounds.Add(t.b);
    bounds.Add(t.c);
  }
  const RunSegments run = SegmentsOf(input);
  for (const Segment& s : run.lines) {
    bounds.Add(s.p1);
    bounds.Add(s.p2);
  }
  // Written lines lie on lines as read, but a crossing point may stray from
  // its line by a rounding, and must stay inside the views too.
  for (const Segment& s : run.written) {
    bounds.Add(s.p1);
    bounds.Add(s.p2);
  }
  const Layout layout = MakeLayout(bounds);
  const std::vector<Segment> outline = OutlineEdges(input.triangles);
  std::vector<Point3> points;
  for (const Segment& s : run.written)
    if (s.p1.x == s.p2.x && s.p1.y == s.p2.y && s.p1.z == s.p2.z)
      points.push_back(s.p1);

  const std::vector<std::string> caption = CaptionLines(input);
  std::int64_t text_width = 0;
  for (const std::string& line : caption)
    text_width = std::max(text_width, ToHundredths(kMarginPixels) +
                                          TextWidth(line));
  int key_lines = 0;
  text_width =
      std::max(text_width, AppendKey(nullptr, 0, layout, input.dropped, key_lines));
  const std::int64_t width =
      std::max(layout.width, text_width + ToHundredths(kMarginPixels));
  // A margin, the caption's lines and the key's, and a margin.
  const auto text_lines = static_cast<double>(caption.size()) + key_lines;
  const std::int64_t height =
      layout.height +
      ToHundredths(2 * kMarginPixels + text_lines * kCaptionLinePixels);

  out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  out.append("<svg xmlns=\"http://www.w3.org/2000/svg\"");
  AppendAttribute(out, "width", width);
  AppendAttribute(out, "height", height);
  out.append(" viewBox=\"0 0 ");
  AppendHundredths(out, width);
  out.push_back(' ');
  AppendHundredths(out, height);
  out.append("\" font-family=\"sans-serif\" font-size=\"13\">\n");
  out.append("<title>vantrel: ");
  AppendXmlText(out, input.line_path);
  out.append(" trimmed by ");
  AppendXmlText(out, input.surface_path);
  out.append("</title>\n");
  out.append(kZoomScript);
  out.append("<rect");
  AppendAttribute(out, "width", width);
  AppendAttribute(out, "height", height);
  out.append(" fill=\"#fff\"/>\n");

  const ViewInput view_input{input, run, outline, points};
  for (const View view : {kFront, kTop, kRight})
    AppendView(out, layout, view, view_input);

  std::int64_t baseline = layout.height + ToHundredths(kMarginPixels);
  for (const std::string& line : caption) {
    baseline += ToHundredths(kCaptionLinePixels);
    AppendText(out, ToHundredths(kMarginPixels), baseline, line);
  }
  AppendKey(&out, baseline + ToHundredths(kCaptionLinePixels), layout,
            input.dropped, key_lines);
  out.append("</svg>\n");
}
