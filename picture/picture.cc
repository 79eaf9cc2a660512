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
#include "picture/xml_text.h"

namespace {

// The colours: a light grey for surfaces, outlined so that a surface seen
// edge on still shows, a clear red for what went, black for what was
// written, and a translucent blue dot around a cut point, under the lines.
constexpr std::string_view kSurfaceStyle =
    "fill=\"#7d8590\" fill-opacity=\"0.2\" stroke=\"#7d8590\" "
    "stroke-opacity=\"0.35\" stroke-width=\"0.5\" "
    "stroke-linejoin=\"round\"";
constexpr std::string_view kReadStyle =
    "fill=\"none\" stroke=\"#e3120b\" stroke-width=\"1\"";
// Wider than the red line, so that no red fringe shows beside a line that
// was written as read.
constexpr std::string_view kWrittenStyle =
    "fill=\"none\" stroke=\"#000\" stroke-width=\"1.5\"";
// A path of zero-length lines with round ends draws a dot at each.
constexpr std::string_view kCutStyle =
    "fill=\"none\" stroke=\"#0a5cd6\" stroke-opacity=\"0.6\" "
    "stroke-width=\"6\" stroke-linecap=\"round\"";

// The caption's text: 13-pixel type, a line every 18 pixels; a character
// of it is taken as 7.5 pixels wide at most, to make the picture wide
// enough for it.
constexpr double kCaptionLinePixels = 18.0;
constexpr double kCaptionCharPixels = 7.5;
constexpr double kMarginPixels = 20.0;

constexpr std::string_view kViewTitles[kViewCount] = {"Front", "Top",
                                                      "Right"};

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

template <class T>
void SortUnique(std::vector<T>& items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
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

std::string SegmentsPath(const std::vector<GridSegment>& lines) {
  std::string d;
  for (const GridSegment& s : lines) {
    AppendCommand(d, 'M', {s.a.x, s.a.y});
    AppendCommand(d, 'l', {s.b.x - s.a.x, s.b.y - s.a.y});
  }
  return d;
}

// The view's triangles, each once, as one path. All are wound the same
// way, so that under the nonzero rule the path fills their union once:
// the grey is the same wherever there is surface, however many lie behind
// each other. A triangle seen edge on is a line, drawn by the outline; the
// two of a quadrilateral seen edge on are one line.
std::string TrianglesPath(const Layout& layout, View view,
                          std::span<const Triangle> triangles) {
  std::vector<GridTriangle> faces;
  std::vector<GridSegment> edges_on;
  faces.reserve(triangles.size());
  for (const Triangle& t : triangles) {
    GridPoint p[3] = {Project(layout, view, t.a), Project(layout, view, t.b),
                      Project(layout, view, t.c)};
    std::sort(p, p + 3);
    if (p[0] == p[2]) continue;  // seen as a point
    // The sign of the cross product of two edges gives the winding, and 0
    // a triangle seen edge on, whose sorted corners' first and last are
    // its ends. The products stay far below 2^63: positions lie within
    // the views, a few hundred thousand hundredths.
    const std::int64_t cross = (p[1].x - p[0].x) * (p[2].y - p[0].y) -
                               (p[1].y - p[0].y) * (p[2].x - p[0].x);
    if (cross == 0) {
      edges_on.push_back({p[0], p[2]});
      continue;
    }
    if (cross < 0) std::swap(p[1], p[2]);
    faces.push_back({p[0], p[1], p[2]});
  }
  SortUnique(faces);
  SortUnique(edges_on);
  std::string d;
  for (const GridTriangle& t : faces) {
    AppendCommand(d, 'M', {t.a.x, t.a.y});
    AppendCommand(d, 'l', {t.b.x - t.a.x, t.b.y - t.a.y, t.c.x - t.b.x,
                           t.c.y - t.b.y});
    d.push_back('z');
  }
  return d.append(SegmentsPath(edges_on));
}

std::string CutsPath(const Layout& layout, View view,
                     std::span<const Point3> cuts) {
  std::vector<GridPoint> points;
  points.reserve(cuts.size());
  for (const Point3& p : cuts) points.push_back(Project(layout, view, p));
  SortUnique(points);
  std::string d;
  for (const GridPoint& p : points) {
    AppendCommand(d, 'M', {p.x, p.y});
    d.append("h0");
  }
  return d;
}

void AppendView(std::string& out, const Layout& layout, View view,
                const PictureInput& input) {
  const ViewPlace& place = layout.views[view];
  out.append("<text");
  AppendAttribute(out, "x", place.frame.x);
  // The title's baseline stands 6 pixels above the frame.
  AppendAttribute(out, "y", place.frame.y - 600);
  out.append(">").append(kViewTitles[view]).append("</text>\n");
  out.append("<rect");
  AppendAttribute(out, "x", place.frame.x);
  AppendAttribute(out, "y", place.frame.y);
  AppendAttribute(out, "width", place.frame_width);
  AppendAttribute(out, "height", place.frame_height);
  out.append(" fill=\"none\" stroke=\"#c8ccd2\"/>\n");

  out.append("<g transform=\"translate(");
  AppendHundredths(out, place.origin.x);
  out.push_back(' ');
  AppendHundredths(out, place.origin.y);
  out.append(")\">\n");
  AppendPath(out, kSurfaceStyle,
             TrianglesPath(layout, view, input.triangles));
  const std::vector<GridSegment> written =
      ProjectSegments(layout, view, input.written);
  const std::vector<GridSegment> read =
      ProjectSegments(layout, view, input.lines);
  // Red where a black line lies exactly over it would not show.
  std::vector<GridSegment> trimmed;
  std::set_difference(read.begin(), read.end(), written.begin(), written.end(),
                      std::back_inserter(trimmed));
  // The cut points' dots lie under the lines, so that where lines are
  // dense the lines still show and where they are sparse a dot stands
  // around each cut.
  AppendPath(out, kCutStyle, CutsPath(layout, view, input.cuts));
  AppendPath(out, kReadStyle, SegmentsPath(trimmed));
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
  const auto written_count = static_cast<std::int64_t>(input.written.size());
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

// The key: a sample of each mark and what it means, on one line whose
// baseline is at `baseline` (hundredths).
void AppendKey(std::string& out, std::int64_t baseline) {
  std::int64_t x = ToHundredths(kMarginPixels);
  const std::int64_t middle = baseline - 450;  // half a capital's height
  auto sample = [&](std::string_view style, std::string_view d_after_start) {
    std::string d;
    AppendCommand(d, 'M', {x, middle});
    d.append(d_after_start);
    AppendPath(out, style, d);
  };
  auto label = [&](std::string_view text, std::int64_t width) {
    out.append("<text");
    AppendAttribute(out, "x", x + 2200);
    AppendAttribute(out, "y", baseline);
    out.append(">").append(text).append("</text>\n");
    x += 2200 + width;
  };
  sample(kSurfaceStyle, "v-6h16v12h-16z");
  label("surface", 8000);
  sample(kReadStyle, "h16");
  label("trimmed away", 11000);
  sample(kWrittenStyle, "h16");
  label("written", 7500);
  x += 800;
  sample(kCutStyle, "h0");
  x -= 800;
  label("cut point", 0);
}

}  // namespace

void WritePicture(const PictureInput& input, std::string& out) {
  Bounds bounds;
  for (const Triangle& t : input.triangles) {
    bounds.Add(t.a);
    bounds.Add(t.b);
    bounds.Add(t.c);
  }
  for (const Segment& s : input.lines) {
    bounds.Add(s.p1);
    bounds.Add(s.p2);
  }
  // Written lines lie on lines as read, but a crossing point may stray from
  // its line by a rounding, and must stay inside the views too.
  for (const Segment& s : input.written) {
    bounds.Add(s.p1);
    bounds.Add(s.p2);
  }
  const Layout layout = MakeLayout(bounds);

  const std::vector<std::string> caption = CaptionLines(input);
  std::size_t widest = 0;
  for (const std::string& line : caption) {
    // Characters, not bytes: UTF-8 continuation bytes don't count.
    const auto chars = static_cast<std::size_t>(std::count_if(
        line.begin(), line.end(),
        [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    widest = std::max(widest, chars);
  }
  const std::int64_t caption_width = ToHundredths(
      2 * kMarginPixels + kCaptionCharPixels * static_cast<double>(widest));
  const std::int64_t width = std::max(layout.width, caption_width);
  // A margin, the caption's lines and the key's, and a margin.
  const auto caption_lines = static_cast<double>(caption.size() + 1);
  const std::int64_t height =
      layout.height +
      ToHundredths(2 * kMarginPixels + caption_lines * kCaptionLinePixels);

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
  out.append("<rect");
  AppendAttribute(out, "width", width);
  AppendAttribute(out, "height", height);
  out.append(" fill=\"#fff\"/>\n");

  for (const View view : {kFront, kTop, kRight})
    AppendView(out, layout, view, input);

  std::int64_t baseline = layout.height + ToHundredths(kMarginPixels);
  for (const std::string& line : caption) {
    baseline += ToHundredths(kCaptionLinePixels);
    out.append("<text");
    AppendAttribute(out, "x", ToHundredths(kMarginPixels));
    AppendAttribute(out, "y", baseline);
    out.append(">");
    AppendXmlText(out, line);
    out.append("</text>\n");
  }
  AppendKey(out, baseline + ToHundredths(kCaptionLinePixels));
  out.append("</svg>\n");
}
