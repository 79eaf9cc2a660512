#include "ldraw/bfc.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "testing/case_table.h"

namespace {

constexpr Winding kCcw = Winding::kCounterClockwise;
constexpr Winding kCw = Winding::kClockwise;

struct BfcCase {
  const char* name;
  const char* fields;  // after the type 0
  bool is_statement;
  BfcStatement expected = {};
};

BfcStatement Certify(Winding w) { return {true, false, true, w, false}; }
BfcStatement SetsWinding(Winding w) { return {false, false, true, w, false}; }
BfcStatement SetsClip(bool clip) {
  return {false, false, false, kCcw, false, true, clip};
}
BfcStatement SetsBoth(Winding w, bool clip) {
  return {false, false, true, w, false, true, clip};
}

const BfcCase kBfcCases[] = {
    {"certify", " BFC CERTIFY\n", true, Certify(kCcw)},
    {"certify_ccw", " BFC CERTIFY CCW\r\n", true, Certify(kCcw)},
    {"certify_cw", "\tBFC\tCERTIFY\tCW  ", true, Certify(kCw)},
    {"nocertify", " BFC NOCERTIFY\n", true, {false, true, false, kCcw, false}},
    {"cw", " BFC CW\n", true, SetsWinding(kCw)},
    {"ccw", " BFC CCW\n", true, SetsWinding(kCcw)},
    {"cw_clip", " BFC CW CLIP\n", true, SetsBoth(kCw, true)},
    {"clip_cw", " BFC CLIP CW\n", true, SetsBoth(kCw, true)},
    {"ccw_noclip", " BFC CCW NOCLIP\n", true, SetsBoth(kCcw, false)},
    {"noclip_ccw", " BFC NOCLIP CCW\n", true, SetsBoth(kCcw, false)},
    {"clip_alone", " BFC CLIP\n", true, SetsClip(true)},
    {"noclip_alone", " BFC NOCLIP\n", true, SetsClip(false)},
    {"invertnext", " BFC INVERTNEXT\n", true,
     {false, false, false, kCcw, true}},
    // Anything else says nothing.
    {"comment", " a comment\n", false},
    {"empty", "", false},
    {"bfc_alone", " BFC\n", false},
    {"lower_case", " bfc certify ccw\n", false},
    {"unknown_word", " BFC CERTIFY CCWW\n", false},
    {"certify_twice", " BFC CERTIFY CERTIFY\n", false},
    {"two_windings", " BFC CW CCW\n", false},
    {"two_clips", " BFC CLIP NOCLIP\n", false},
    {"invertnext_with_more", " BFC INVERTNEXT CW\n", false},
    {"three_words", " BFC CW CLIP CW\n", false},
    {"other_meta_statement", " !LDRAW_ORG Part UPDATE 2004-01\n", false},
    {"bfc_inside_a_word", " BFCX CW\n", false},
};

class ScanBfcTest : public testing::TestWithParam<BfcCase> {};

TEST_P(ScanBfcTest, ReadsTheStatement) {
  const BfcCase& c = GetParam();
  BfcStatement got;
  got.invert_next = true;  // left as it was when not a statement
  ASSERT_EQ(ScanBfc(c.fields, got), c.is_statement);
  if (!c.is_statement) {
    EXPECT_TRUE(got.invert_next);
    return;
  }
  EXPECT_EQ(got.certify, c.expected.certify);
  EXPECT_EQ(got.no_certify, c.expected.no_certify);
  EXPECT_EQ(got.sets_winding, c.expected.sets_winding);
  if (c.expected.sets_winding) {
    EXPECT_EQ(got.winding, c.expected.winding);
  }
  EXPECT_EQ(got.invert_next, c.expected.invert_next);
  EXPECT_EQ(got.sets_clip, c.expected.sets_clip);
  if (c.expected.sets_clip) {
    EXPECT_EQ(got.clip, c.expected.clip);
  }
}

VANTREL_CASE_TABLE(ScanBfcTest, BfcCase, kBfcCases);

}  // namespace
