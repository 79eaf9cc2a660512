/*
 * Tests AppendXmlText against a table of named cases. Markup characters and quotes should become
 * references, and valid UTF-8 should pass through. Every byte that XML can't hold should become
 * U+FFFD.
 */
#include "picture/xml_text.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/case_table.h"

namespace {

// One case: the name, the bytes passed in, and what is expected after the prefix.
struct EscapeCase {
  const char* name;
  std::string text;
  std::string expected;
};

// U+FFFD in UTF-8, expected once per rejected byte, so a bad three-byte sequence expects it three
// times.
const std::string kFffd = "\xEF\xBF\xBD";

const EscapeCase kEscapeCases[] = {
    {"plain", "surface.ldr", "surface.ldr"},
    {"markup", "a<b>&c", "a&lt;b&gt;&amp;c"},
    {"quotes", "it's \"x\"", "it&apos;s &quot;x&quot;"},
    {"reference_is_escaped_again", "&amp;", "&amp;amp;"},
    {"tab_and_line_ends", "a\tb\r\n", "a\tb\r\n"},
    // e with acute (2 bytes), the euro sign (3), an emoji (4).
    {"utf8_passes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
     "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    {"largest_code_point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    {"control_character", std::string("a\x01" "b"), "a" + kFffd + "b"},
    {"nul", std::string("a\0b", 3), "a" + kFffd + "b"},
    {"lone_continuation", "a\x80z", "a" + kFffd + "z"},
    // A sequence cut short: each of its bytes is replaced, and the byte
    // that cut it is read anew.
    {"cut_short", "\xE2\x82z", kFffd + kFffd + "z"},
    {"cut_by_the_end", "z\xF0\x9F\x98", "z" + kFffd + kFffd + kFffd},
    {"overlong_slash", "\xC0\xAF", kFffd + kFffd},
    {"overlong_three_bytes", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
    {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
    {"beyond_10ffff", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
    {"lead_byte_f8", "\xF8", kFffd},
    {"noncharacter_fffe", "\xEF\xBF\xBE", kFffd + kFffd + kFffd},
    {"noncharacter_ffff", "\xEF\xBF\xBF", kFffd + kFffd + kFffd},
};

class AppendXmlTextTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(AppendXmlTextTest, EscapesMarkupAndReplacesWhatXmlCantHold) {
  // Starting with text already in out checks that AppendXmlText appends and keeps what was there.
  std::string out = "<t>";
  AppendXmlText(out, GetParam().text);
  EXPECT_EQ(out, "<t>" + GetParam().expected);
}

VANTREL_CASE_TABLE(AppendXmlTextTest, EscapeCase, kEscapeCases);

}  // namespace
