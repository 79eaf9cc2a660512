#include "picture/picture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The cube from (0, 0, 0) to (40, 40, 40), its views in a row at 10.6
// pixels per unit (as in layout_test.cc): 10 units are 106 pixels, 20 are
// 212, 40 are 424. Positions below are in pixels.
const std::vector<Triangle> kTriangles = {
    // In z = 0, its normal toward -z: the front view sees its front.
    {{0, 0, 0}, {0, 20, 0}, {40, 0, 0}},
    // In z = 40, its normal toward +z: the front view sees its back.
    {{0, 20, 40}, {40, 0, 40}, {40, 20, 40}},
    // In z = 20, behind the first and falling on the same place in the
    // front view: hidden there by the first, which is nearer.
    {{0, 0, 20}, {40, 0, 20}, {0, 20, 20}},
};
const std::vector<LineRecord> kLines = {
    {{{0, 0, 40}, {40, 40, 40}}},    // written as read
    {{{20, 0, 0}, {20, 40, 0}}},     // cut at y = 20
    {{{0, 0, 0}, {0, 0, 40}}},       // along z: a point in the front view
    {{{40, 10, 10}, {40, 30, 10}}},  // cut down to a point at y = 20
};
// The cut points: (20, 20, 0) and (40, 20, 10).
const std::vector<LinePiece> kPieces = {
    {{{0, 0, 40}, {40, 40, 40}}, 0, false, false},
    {{{20, 0, 0}, {20, 20, 0}}, 1, false, true},
    {{{0, 0, 0}, {0, 0, 40}}, 2, false, false},
    {{{40, 20, 10}, {40, 20, 10}}, 3, true, false},
};

PictureInput Input() {
  PictureInput input;
  input.triangles = kTriangles;
  input.triangle_count = 3;
  input.lines = kLines;
  input.pieces = kPieces;
  input.trims = 2;
  input.surface_path = "surface.ldr";
  input.line_path = "lines.ldr";
  return input;
}

std::string Picture(const PictureInput& input) {
  std::string svg;
  WritePicture(input, svg);
  return svg;
}

// The path data of one view (0: front, 1: top, 2: right) by what it draws:
// "front", "back" (faces), "outline", "edge_on", "ring", "cut", "read",
// "written"; absent when the view has no such path. Paths of one kind are
// joined by '|', in their order; "order" holds the kinds in the order drawn.
std::map<std::string, std::string> ViewPaths(const std::string& svg, int view) {
  std::size_t at = 0;
  for (int v = 0; v <= view; ++v) {
    at = svg.find("<g transform=", at + 1);
    if (at == std::string::npos) return {};
  }
  const std::size_t end = svg.find("</g>", at);
  const std::map<std::string, std::string> kinds = {
      {"fill=\"#d6dee8\"", "front"},
      {"fill=\"#f3d6a4\"", "back"},
      {"stroke=\"#8a94a0\"", "outline"},
      {"stroke=\"#4f5966\"", "edge_on"},
      {"stroke=\"#000\" stroke-width=\"10\"", "ring"},
      {"stroke=\"#0a5cd6\"", "cut"},
      {"stroke=\"#e3120b\"", "read"},
      {"stroke=\"#000\" stroke-width=\"1.5\"", "written"}};
  std::map<std::string, std::string> paths;
  for (std::size_t p = svg.find("<path ", at); p < end;
       p = svg.find("<path ", p + 1)) {
    const std::size_t d = svg.find(" d=\"", p) + 4;
    const std::string data = svg.substr(d, svg.find('"', d) - d);
    const std::string element = svg.substr(p, d - p);
    for (const auto& [mark, kind] : kinds) {
      if (element.find(mark) == std::string::npos) continue;
      std::string& joined = paths[kind];
      joined.append(joined.empty() ? "" : "|").append(data);
      std::string& order = paths["order"];
      order.append(order.empty() ? "" : " ").append(kind);
    }
  }
  return paths;
}

TEST(WritePictureTest, DrawsTheFrontView) {
  const auto paths = ViewPaths(Picture(Input()), 0);
  // The back of the farthest first, then the front of the nearest over it;
  // the one between, hidden, is not drawn. Corners in x, then y, order,
  // wound one way.
  EXPECT_EQ(paths.at("back"), "M0 212l424-212 0 212z");
  EXPECT_EQ(paths.at("front"), "M0 0l424 0-424 212z");
  // Every edge is a border: none is shared by two triangles. The hidden
  // triangle's fall on the first one's, and are drawn once.
  EXPECT_EQ(paths.at("outline"),
            "M0 0l0 212M0 0l424 0M0 212l424-212M0 212l424 0M424 0l0 212");
  EXPECT_EQ(paths.count("edge_on"), 0u);
  EXPECT_EQ(paths.at("ring"), "M424 212h0");
  EXPECT_EQ(paths.at("cut"), "M212 212h0M424 212h0");
  // Red only where no black line covers it.
  EXPECT_EQ(paths.at("read"), "M212 0l0 424M424 106l0 212");
  // The line along z is a point here, and the line written as a point is
  // its ring: neither is a black line.
  EXPECT_EQ(paths.at("written"), "M0 0l424 424M212 0l0 212");
  // Surfaces from the farthest, then the marks, the dots under the lines.
  EXPECT_EQ(paths.at("order"), "back front outline ring cut read written");
}

TEST(WritePictureTest, DrawsTheTopView) {
  const auto paths = ViewPaths(Picture(Input()), 1);
  // Every triangle is seen edge on, at z = 0, 20 and 40 (424, 212 and 0
  // pixels down); the one at z = 40 lies under the first line, which is
  // drawn instead. The outline falls on the same lines and is not drawn.
  EXPECT_EQ(paths.count("front"), 0u);
  EXPECT_EQ(paths.count("back"), 0u);
  EXPECT_EQ(paths.at("edge_on"), "M0 212l424 0M0 424l424 0");
  EXPECT_EQ(paths.count("outline"), 0u);
  EXPECT_EQ(paths.at("ring"), "M424 318h0");
  EXPECT_EQ(paths.at("cut"), "M212 424h0M424 318h0");
  // The cut lines are seen end on: nothing red is left to draw.
  EXPECT_EQ(paths.count("read"), 0u);
  EXPECT_EQ(paths.at("written"), "M0 0l0 424M0 0l424 0");
}

TEST(WritePictureTest, DrawsTheRightView) {
  const auto paths = ViewPaths(Picture(Input()), 2);
  // Edge on at z = 0 (under the written line there), 20 and 40.
  EXPECT_EQ(paths.at("edge_on"), "M212 0l0 212M424 0l0 212");
  EXPECT_EQ(paths.count("outline"), 0u);
  EXPECT_EQ(paths.at("ring"), "M106 212h0");
  EXPECT_EQ(paths.at("cut"), "M0 212h0M106 212h0");
  EXPECT_EQ(paths.at("read"), "M0 0l0 424M106 106l0 212");
  EXPECT_EQ(paths.at("written"), "M0 0l0 212M0 0l424 0M424 0l0 424");
}

// One triangle, wound one way or the other, in the plane each view faces:
// the view that sees it face on shows its front or its back, the other
// two see it edge on.
TEST(WritePictureTest, ShadesTheSideEachViewSees) {
  struct Case {
    const char* name;
    Triangle triangle;
    int view;          // the view that sees it face on
    const char* side;  // "front" or "back"
  };
  const Case cases[] = {
      {"normal_to_-z", {{0, 0, 0}, {0, 20, 0}, {40, 0, 0}}, 0, "front"},
      {"normal_to_+z", {{0, 0, 0}, {40, 0, 0}, {0, 20, 0}}, 0, "back"},
      {"normal_to_-y", {{0, 0, 0}, {40, 0, 0}, {0, 0, 40}}, 1, "front"},
      {"normal_to_+y", {{0, 0, 0}, {0, 0, 40}, {40, 0, 0}}, 1, "back"},
      {"normal_to_+x", {{0, 0, 0}, {0, 20, 0}, {0, 0, 40}}, 2, "front"},
      {"normal_to_-x", {{0, 0, 0}, {0, 0, 40}, {0, 20, 0}}, 2, "back"},
  };
  for (const Case& c : cases) {
    PictureInput input;
    input.triangles = std::span(&c.triangle, 1);
    const std::string svg = Picture(input);
    for (int view = 0; view < 3; ++view) {
      const auto paths = ViewPaths(svg, view);
      const std::string other = std::string(c.side) == "front" ? "back" : "front";
      EXPECT_EQ(paths.count(c.side), view == c.view ? 1u : 0u)
          << c.name << " view " << view;
      EXPECT_EQ(paths.count(other), 0u) << c.name << " view " << view;
      EXPECT_EQ(paths.count("edge_on"), view == c.view ? 0u : 1u)
          << c.name << " view " << view;
    }
  }
}

// Two triangles on one place at one depth, a sheet's two sides: its front
// is drawn. A triangle thinner than a pixel is drawn edge on, from its
// first corner to its last: 40 units by 0.09 in the front view, 424 by
// 0.95 pixels; by 0.1 units, 1.06 pixels, it is a face (seen from the
// back: its normal is (0, -1600, 4)).
TEST(WritePictureTest, DecidesTiesAndSliversOnPurpose) {
  const std::vector<Triangle> sheet = {{{0, 0, 0}, {40, 0, 0}, {0, 40, 0}},
                                       {{0, 0, 0}, {0, 40, 0}, {40, 0, 0}}};
  const std::vector<LineRecord> cube = {{{{0, 0, 0}, {40, 40, 40}}}};
  PictureInput input;
  input.triangles = sheet;
  input.lines = cube;
  auto paths = ViewPaths(Picture(input), 0);
  EXPECT_EQ(paths.count("back"), 0u);
  EXPECT_EQ(paths.at("front"), "M0 0l424 0-424 424z");
  for (const double height : {0.09, 0.1}) {
    const Triangle sliver = {{0, 0, 0}, {40, 0, 0}, {40, height, 40}};
    input.triangles = std::span(&sliver, 1);
    paths = ViewPaths(Picture(input), 0);
    if (height == 0.09) {
      EXPECT_EQ(paths.at("edge_on"), "M0 0l424 0.95");
      EXPECT_EQ(paths.count("back"), 0u);
    } else {
      EXPECT_EQ(paths.count("edge_on"), 0u);
      EXPECT_EQ(paths.at("back"), "M0 0l424 0 0 1.06z");
    }
  }
}

// The key says which side of a surface the run drops.
TEST(WritePictureTest, SaysWhichSideIsDropped) {
  PictureInput input = Input();
  EXPECT_NE(Picture(input).find(">Dropped: what lies in front of a surface<"),
            std::string::npos);
  input.dropped = DroppedSide::kBehind;
  EXPECT_NE(
      Picture(input).find(">Dropped: what lies behind a surface (--behind)<"),
      std::string::npos);
}

// A long, flat part's height is drawn longer, and its views and scale
// bars say so: 620 by 20 by 420 units (layout_test.cc) at 464 / 210
// pixels per half unit, 1.1 pixels per unit, height 9.05 times that, 10
// pixels per unit.
TEST(WritePictureTest, SaysWhereAnAxisIsDrawnLonger) {
  const std::vector<LineRecord> box = {{{{-310, 0, -210}, {310, 20, 210}}}};
  PictureInput input;
  input.lines = box;
  const std::string svg = Picture(input);
  EXPECT_NE(svg.find(">Front (y \xC3\x97" "9.05)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Right (y \xC3\x97" "9.05)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Top</text>"), std::string::npos);
  // The bars: 100 units are 110.48 pixels; 10 along y are 100.
  EXPECT_NE(svg.find("h110.48m0-4v8\"/>"), std::string::npos);
  EXPECT_NE(svg.find(">100 LDU</text>"), std::string::npos);
  EXPECT_NE(svg.find("h100m0-4v8\"/>"), std::string::npos);
  EXPECT_NE(svg.find(">10 LDU along y, drawn 9.05 times as long in Front and "
                     "Right</text>"),
            std::string::npos);
}

// Every stroke keeps its width when the picture is zoomed.
TEST(WritePictureTest, KeepsEveryStrokesWidthWhenZoomed) {
  const std::string svg = Picture(Input());
  std::size_t strokes = 0;
  for (std::size_t at = svg.find(" stroke=\""); at != std::string::npos;
       at = svg.find(" stroke=\"", at + 1)) {
    const std::size_t end = svg.find('>', at);
    EXPECT_NE(svg.substr(at, end - at).find(
                  " vector-effect=\"non-scaling-stroke\""),
              std::string::npos)
        << svg.substr(at, end - at);
    ++strokes;
  }
  EXPECT_GT(strokes, 20u);
}

TEST(WritePictureTest, DrawsNothingForAnEmptyRun) {
  PictureInput input;
  const std::string svg = Picture(input);
  for (int view = 0; view < 3; ++view)
    EXPECT_TRUE(ViewPaths(svg, view).empty()) << view;
  EXPECT_NE(svg.find("0 triangles, 0 lines, 0 trims, 0 lines written"),
            std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

TEST(WritePictureTest, CaptionsTheRun) {
  PictureInput input = Input();
  input.options = "--only-crossings --no-limits";
  const std::string svg = Picture(input);
  EXPECT_NE(svg.find(">Surfaces: surface.ldr</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Lines: lines.ldr</text>"), std::string::npos);
  EXPECT_NE(svg.find(">3 triangles, 4 lines, 2 trims, 4 lines written</text>"),
            std::string::npos);
  EXPECT_NE(svg.find(">Options: --only-crossings --no-limits</text>"),
            std::string::npos);
  EXPECT_EQ(svg.find("that cross a line"), std::string::npos);
  EXPECT_NE(Picture(Input()).find(">Options: none</text>"), std::string::npos);
}

TEST(WritePictureTest, SaysWhenOnlySomeTrianglesAreDrawn) {
  PictureInput input = Input();
  input.triangle_count = 20'001;
  const std::string svg = Picture(input);
  EXPECT_NE(svg.find(">20001 triangles, "), std::string::npos);
  EXPECT_NE(svg.find(">More than 20000 triangles: only the 3 that cross a "
                     "line are drawn</text>"),
            std::string::npos);
}

TEST(WritePictureTest, EscapesFileNames) {
  PictureInput input = Input();
  input.surface_path = "a<b>&\"c\".ldr";
  input.line_path = "d\xC3\xA9j\xC3\xA0 'vu'.ldr";
  const std::string svg = Picture(input);
  EXPECT_NE(svg.find(">Surfaces: a&lt;b&gt;&amp;&quot;c&quot;.ldr</text>"),
            std::string::npos);
  EXPECT_NE(svg.find(">Lines: d\xC3\xA9j\xC3\xA0 &apos;vu&apos;.ldr</text>"),
            std::string::npos);
  EXPECT_NE(svg.find("<title>vantrel: d\xC3\xA9j\xC3\xA0 &apos;vu&apos;.ldr "
                     "trimmed by a&lt;b&gt;&amp;&quot;c&quot;.ldr</title>"),
            std::string::npos);
  EXPECT_EQ(svg.find("a<b"), std::string::npos);
}

// A long file name widens the picture to hold the caption: 7.5 pixels a
// character, UTF-8 sequences counting as one.
TEST(WritePictureTest, WidensThePictureForALongCaption) {
  PictureInput input = Input();
  const std::string name(300, 'x');
  input.line_path = name;
  // "Lines: " and 300 characters, 307 in all, and two margins of 20.
  EXPECT_NE(Picture(input).find(" width=\"2342.5\""), std::string::npos);
  std::string accented;
  for (int i = 0; i < 300; ++i) accented += "\xC3\xA9";
  input.line_path = accented;
  EXPECT_NE(Picture(input).find(" width=\"2342.5\""), std::string::npos);
}

}  // namespace
