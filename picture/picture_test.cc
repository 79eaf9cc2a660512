#include "picture/picture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The box from (0, 0, 0) to (30, 10, 20), 18 pixels per unit (as in
// layout_test.cc). Positions below are in pixels.
const std::vector<Triangle> kTriangles = {
    // In the plane z = 0: a face in the front view, a line in the others.
    {{0, 0, 0}, {30, 0, 0}, {0, 10, 0}},
    // The same triangle wound the other way: drawn once.
    {{0, 0, 0}, {0, 10, 0}, {30, 0, 0}},
};
const std::vector<Segment> kLines = {
    {{0, 0, 20}, {30, 10, 20}},  // written as read
    {{10, 0, 0}, {10, 10, 0}},   // cut at y = 5
    {{0, 0, 0}, {0, 0, 20}},     // along z: a point in the front view
};
const std::vector<Segment> kWritten = {
    {{0, 0, 20}, {30, 10, 20}},
    {{10, 0, 0}, {10, 5, 0}},
    {{0, 0, 0}, {0, 0, 20}},
};
const std::vector<Point3> kCuts = {{10, 5, 0}};

PictureInput Input() {
  PictureInput input;
  input.triangles = kTriangles;
  input.triangle_count = 2;
  input.lines = kLines;
  input.written = kWritten;
  input.cuts = kCuts;
  input.trims = 1;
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
// "surface", "read", "written", "cut"; absent when the view has no such
// path.
std::map<std::string, std::string> ViewPaths(const std::string& svg, int view) {
  std::size_t at = 0;
  for (int v = 0; v <= view; ++v) {
    at = svg.find("<g transform=", at + 1);
    if (at == std::string::npos) return {};
  }
  const std::size_t end = svg.find("</g>", at);
  const std::map<std::string, std::string> kinds = {
      {"fill=\"#7d8590\"", "surface"},
      {"stroke=\"#e3120b\"", "read"},
      {"stroke=\"#000\"", "written"},
      {"stroke=\"#0a5cd6\"", "cut"}};
  std::map<std::string, std::string> paths;
  for (std::size_t p = svg.find("<path ", at); p < end;
       p = svg.find("<path ", p + 1)) {
    const std::size_t d = svg.find(" d=\"", p) + 4;
    const std::string data = svg.substr(d, svg.find('"', d) - d);
    const std::string element = svg.substr(p, d - p);
    for (const auto& [mark, kind] : kinds)
      if (element.find(mark) != std::string::npos) paths[kind] = data;
  }
  return paths;
}

TEST(WritePictureTest, DrawsTheFrontView) {
  const auto paths = ViewPaths(Picture(Input()), 0);
  // Both triangles as one, wound one way: (0, 0), (540, 0), (0, 180).
  EXPECT_EQ(paths.at("surface"), "M0 0l540 0-540 180z");
  // Red only where no black line covers it: the cut line's whole length.
  EXPECT_EQ(paths.at("read"), "M180 0l0 180");
  // The line along z is a point here and is not drawn.
  EXPECT_EQ(paths.at("written"), "M0 0l540 180M180 0l0 90");
  EXPECT_EQ(paths.at("cut"), "M180 90h0");
}

TEST(WritePictureTest, DrawsTheTopView) {
  const auto paths = ViewPaths(Picture(Input()), 1);
  // The triangles seen edge on: one line along z = 0, at the bottom.
  EXPECT_EQ(paths.at("surface"), "M0 360l540 0");
  // The cut line is seen end on: nothing red is left to draw.
  EXPECT_EQ(paths.count("read"), 0u);
  // Sorted by their first end, then by their second: (0, 360) comes
  // before (540, 0).
  EXPECT_EQ(paths.at("written"), "M0 0l0 360M0 0l540 0");
  EXPECT_EQ(paths.at("cut"), "M180 360h0");
}

TEST(WritePictureTest, DrawsTheRightView) {
  const auto paths = ViewPaths(Picture(Input()), 2);
  EXPECT_EQ(paths.at("surface"), "M0 0l0 180");
  EXPECT_EQ(paths.at("read"), "M0 0l0 180");
  EXPECT_EQ(paths.at("written"), "M0 0l0 90M0 0l360 0M360 0l0 180");
  EXPECT_EQ(paths.at("cut"), "M0 90h0");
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
  EXPECT_NE(svg.find(">2 triangles, 3 lines, 1 trim, 3 lines written</text>"),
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
  EXPECT_NE(svg.find(">More than 20000 triangles: only the 2 that cross a "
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
