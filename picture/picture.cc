#include "picture/picture.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "picture/hundredths.h"
#include "picture/layout.h"
#include "picture/xml_text.h"

namespace {

// The colours: a light grey for surfaces (darker where several lie behind
// each other), outlined so that a surface seen edge on still shows, a
// clear red for what went, black for what was written, and a blue that
// neither red nor black hides for cut points.
constexpr std::string_view kSurfaceStyle =
    "fill=\"#7d8590\" fill-opacity=\"0.16\" stroke=\"#7d8590\" "
    "stroke-opacity=\"0.4\" stroke-width=\"0.5\" stroke-linejoin=\"round\"";
constexpr std::string_view kReadStyle =
    "fill=\"none\" stroke=\"#e3120b\" stroke-width=\"1\"";
// Wider than the red line, so that no red fringe shows beside a line that
// was written as read.
constexpr std::string_view kWrittenStyle =
    "fill=\"none\" stroke=\"#000\" stroke-width=\"1.5\"";
constexpr std::string_view kCutStyle =
    "fill=\"none\" stroke=\"#0a5cd6\" stroke-width=\"1.25\"";
constexpr std::string_view kCutRadius = "3.5";

// The caption's text: 13-pixel type, a line every 18 pixels; a character
// of it is taken as 7.5 pixels wide at most, to make the picture wide
// enough for it.
constexpr double kCaptionLinePixels = 18.0;
constexpr double kCaptionCharPixels = 7.5;
constexpr double kMarginPixels = 20.0;

constexpr std::string_view kViewTitles[kViewCount] = {"Front", "Top",
                                                      "Right"};

// A line of a view, its ends in order so that the same line drawn either
// way round is one.
struct GridSegment {
  std::int64_t x1, y1, x2, y2;

  friend bool operator<(const GridSegment& a, const GridSegment& b) {
    return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
  }
  friend bool operator==(const GridSegment&, const GridSegment&) = default;
};

void AppendNumber(std::string& out, std::int64_t hundredths) {
  AppendHundredths(out, hundredths);
}

void AppendPoint(std::string& out, GridPoint p) {
  AppendNumber(out, p.x);
  out.push_back(' ');
  AppendNumber(out, p.y);
}

// Appends ` name="value"` with the value in pixels.
void AppendAttribute(std::string& out, std::string_view name,
                     std::int64_t hundredths) {
  out.append(" ").append(name).append("=\"");
  AppendNumber(out, hundredths);
  out.push_back('"');
}

// The view's lines, each once, sorted; lines that project to a point are
// not drawn.
std::vector<GridSegment> ProjectSegments(const Layout& layout, View view,
                                         std::span<const Segment> segments) {
  std::vector<GridSegment> out;
  out.reserve(segments.size());
  for (const Segment& s : segments) {
    GridPoint a = Project(layout, view, s.p1);
    GridPoint b = Project(layout, view, s.p2);
    if (std::tie(b.x, b.y) < std::tie(a.x, a.y)) std::swap(a, b);
    if (a.x == b.x && a.y == b.y) continue;
    out.push_back({a.x, a.y, b.x, b.y});
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void AppendSegmentsPath(std::string& out, const std::vector<GridSegment>& lines,
                        std::string_view style) {
  if (lines.empty()) return;
  out.append("<path ").append(style).append(" d=\"");
  for (const GridSegment& s : lines) {
    out.push_back('M');
    AppendPoint(out, {s.x1, s.y1});
    out.push_back(' ');
    AppendPoint(out, {s.x2, s.y2});
  }
  out.append("\"/>\n");
}

void AppendTriangles(std::string& out, const Layout& layout, View view,
                     std::span<const Triangle> triangles) {
  out.append("<g ").append(kSurfaceStyle).append(">\n");
  for (const Triangle& t : triangles) {
    const GridPoint a = Project(layout, view, t.a);
    const GridPoint b = Project(layout, view, t.b);
    const GridPoint c = Project(layout, view, t.c);
    // A triangle seen edge on is drawn as its outline, a line; one seen
    // as a point is not drawn.
    if (a.x == b.x && a.y == b.y && a.x == c.x && a.y == c.y) continue;
    out.append("<path d=\"M");
    AppendPoint(out, a);
    out.push_back(' ');
    AppendPoint(out, b);
    out.push_back(' ');
    AppendPoint(out, c);
    out.append("z\"/>\n");
  }
  out.append("</g>\n");
}

void AppendCuts(std::string& out, const Layout& layout, View view,
                std::span<const Point3> cuts) {
  std::vector<std::pair<std::int64_t, std::int64_t>> points;
  points.reserve(cuts.size());
  for (const Point3& p : cuts) {
    const GridPoint g = Project(layout, view, p);
    points.emplace_back(g.x, g.y);
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.empty()) return;
  out.append("<g ").append(kCutStyle).append(">\n");
  for (const auto& [x, y] : points) {
    out.append("<circle");
    AppendAttribute(out, "cx", x);
    AppendAttribute(out, "cy", y);
    out.append(" r=\"").append(kCutRadius).append("\"/>\n");
  }
  out.append("</g>\n");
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
  AppendPoint(out, place.origin);
  out.append(")\">\n");
  AppendTriangles(out, layout, view, input.triangles);
  const std::vector<GridSegment> written =
      ProjectSegments(layout, view, input.written);
  std::vector<GridSegment> read = ProjectSegments(layout, view, input.lines);
  // Red where a black line lies exactly over it would not show.
  std::vector<GridSegment> trimmed;
  std::set_difference(read.begin(), read.end(), written.begin(), written.end(),
                      std::back_inserter(trimmed));
  read.clear();
  read.shrink_to_fit();
  AppendSegmentsPath(out, trimmed, kReadStyle);
  AppendSegmentsPath(out, written, kWrittenStyle);
  AppendCuts(out, layout, view, input.cuts);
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
  auto label = [&](std::string_view text, std::int64_t width) {
    out.append("<text");
    AppendAttribute(out, "x", x + 2200);
    AppendAttribute(out, "y", baseline);
    out.append(">").append(text).append("</text>\n");
    x += 2200 + width;
  };
  auto sample_line = [&](std::string_view style) {
    out.append("<path ").append(style).append(" d=\"M");
    AppendPoint(out, {x, middle});
    out.append(" ");
    AppendPoint(out, {x + 1600, middle});
    out.append("\"/>\n");
  };
  out.append("<rect");
  AppendAttribute(out, "x", x);
  AppendAttribute(out, "y", middle - 600);
  out.append(" width=\"16\" height=\"12\" ").append(kSurfaceStyle);
  out.append("/>\n");
  label("surface", 8000);
  sample_line(kReadStyle);
  label("trimmed away", 11000);
  sample_line(kWrittenStyle);
  label("written", 7500);
  out.append("<circle");
  AppendAttribute(out, "cx", x + 800);
  AppendAttribute(out, "cy", middle);
  out.append(" r=\"").append(kCutRadius).append("\" ").append(kCutStyle);
  out.append("/>\n");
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
  AppendPoint(out, {width, height});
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
