/*
 * Table tests for ScanBfc and BfcState. The first table checks each accepted form field by field,
 * and checks that every rejected record leaves its output untouched. The second scans a list of
 * statements and applies them in order to a fresh BfcState. It then checks the resulting queries,
 * including that one TakeInvertNext spends a waiting INVERTNEXT.
 */
#include "ldraw/bfc.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "testing/case_table.h"

namespace {

constexpr Winding kCcw = Winding::kCounterClockwise;
constexpr Winding kCw = Winding::kClockwise;

// One record and what ScanBfc should make of it; `expected` is read only when `is_statement` is
// true.
struct BfcCase {
  const char* name;
  const char* fields;  // after the type 0
  bool is_statement;
  BfcStatement expected = {};
};

// Aggregate order is certify, no_certify, sets_winding, winding, invert_next, then sets_clip and
// clip, so the five-value builders leave sets_clip false and clip at its default true.
BfcStatement Certify(Winding w) { return {true, false, true, w, false}; }
BfcStatement SetsWinding(Winding w) { return {false, false, true, w, false}; }
// Winding stays kCcw here, but sets_winding is false, so the test never compares it.
BfcStatement SetsClip(bool clip) {
  return {false, false, false, kCcw, false, true, clip};
}
BfcStatement SetsBoth(Winding w, bool clip) {
  return {false, false, true, w, false, true, clip};
}

// Accepted forms come first, with the winding and clip words in either order, and with tabs,
// trailing spaces and CR LF endings; then come records that must be rejected, such as lower case,
// a word that only begins with BFC, or a word too many.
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
  // Set to true so that a rejected scan that wrote a fresh statement would show up as false.
  got.invert_next = true;  // left as it was when not a statement
  ASSERT_EQ(ScanBfc(c.fields, got), c.is_statement);
  if (!c.is_statement) {
    EXPECT_TRUE(got.invert_next);
    return;
  }
  EXPECT_EQ(got.certify, c.expected.certify);
  EXPECT_EQ(got.no_certify, c.expected.no_certify);
  EXPECT_EQ(got.sets_winding, c.expected.sets_winding);
  // winding and clip mean something only when flagged, so they are compared only then.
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

// The state after a file's statements, in order: each case worked out from
// what each statement sets, the others left as they were.
struct StateCase {
  const char* name;
  std::vector<const char*> statements;  // fields after the type 0
  bool certified;
  bool reverses;  // certified and clockwise
  bool clipping;
  bool invert_next_waiting;
};

// The rows cover the start state, each flag alone, and statements overriding each other. They also
// cover INVERTNEXT, which stays waiting through later statements and does not count twice.
const StateCase kStateCases[] = {
    {"a_file_starts_uncertified_ccw_clipping", {}, false, false, true, false},
    {"certify", {" BFC CERTIFY"}, true, false, true, false},
    {"certify_cw", {" BFC CERTIFY CW"}, true, true, true, false},
    {"cw_without_certify_reverses_nothing", {" BFC CW"}, false, false, true,
     false},
    // CERTIFY alone sets counter-clockwise over an earlier CW.
    {"certify_after_cw_is_ccw", {" BFC CW", " BFC CERTIFY"}, true, false,
     true, false},
    {"cw_after_certify", {" BFC CERTIFY", " BFC CW"}, true, true, true,
     false},
    {"ccw_after_certify_cw", {" BFC CERTIFY CW", " BFC CCW"}, true, false,
     true, false},
    {"nocertify_ends_reversing", {" BFC CERTIFY CW", " BFC NOCERTIFY"}, false,
     false, true, false},
    // NOCERTIFY kept the winding CW; certifying again sets CCW.
    {"certify_again_after_nocertify",
     {" BFC CERTIFY CW", " BFC NOCERTIFY", " BFC CERTIFY"}, true, false, true,
     false},
    {"cw_after_nocertify_reverses_nothing",
     {" BFC CERTIFY", " BFC NOCERTIFY", " BFC CW"}, false, false, true,
     false},
    {"noclip", {" BFC NOCLIP"}, false, false, false, false},
    {"clip_after_noclip", {" BFC NOCLIP", " BFC CLIP"}, false, false, true,
     false},
    {"winding_with_noclip", {" BFC CERTIFY", " BFC CW NOCLIP"}, true, true,
     false, false},
    {"clip_with_winding", {" BFC CERTIFY CW", " BFC NOCLIP", " BFC CLIP CCW"},
     true, false, true, false},
    {"winding_alone_keeps_noclip", {" BFC NOCLIP", " BFC CERTIFY", " BFC CW"},
     true, true, false, false},
    {"invertnext", {" BFC INVERTNEXT"}, false, false, true, true},
    {"invertnext_twice_waits_once", {" BFC INVERTNEXT", " BFC INVERTNEXT"},
     false, false, true, true},
    {"invertnext_changes_nothing_else",
     {" BFC CERTIFY CW", " BFC NOCLIP", " BFC INVERTNEXT"}, true, true, false,
     true},
    {"statements_after_invertnext_keep_it",
     {" BFC INVERTNEXT", " BFC CERTIFY", " BFC NOCLIP"}, true, false, false,
     true},
};

class BfcStateTest : public testing::TestWithParam<StateCase> {};

TEST_P(BfcStateTest, AppliesTheStatementsInOrder) {
  const StateCase& c = GetParam();
  BfcState state;
  // Every row's statements must scan; the streamed text names the one that did not.
  for (const char* fields : c.statements) {
    BfcStatement statement;
    ASSERT_TRUE(ScanBfc(fields, statement)) << fields;
    state.Apply(statement);
  }
  EXPECT_EQ(state.Certified(), c.certified);
  EXPECT_EQ(state.ReversesHere(), c.reverses);
  EXPECT_EQ(state.Clipping(), c.clipping);
  // Taking the INVERTNEXT spends it and leaves the rest.
  EXPECT_EQ(state.TakeInvertNext(), c.invert_next_waiting);
  // A second take returns false: one INVERTNEXT, or two in a row, waits for exactly one record.
  EXPECT_FALSE(state.TakeInvertNext());
  EXPECT_EQ(state.Certified(), c.certified);
  EXPECT_EQ(state.ReversesHere(), c.reverses);
  EXPECT_EQ(state.Clipping(), c.clipping);
}

VANTREL_CASE_TABLE(BfcStateTest, StateCase, kStateCases);

}  // namespace
