/*
 * Tests ReadSettings by putting a program name before each case's arguments, reading them with
 * ReadCommandLine, then handing the result to ReadSettings. One table sets one option per row and
 * checks that it reaches its library's field while every other field keeps its default. Another
 * test checks that paths are taken by position, with options and their values between them. The
 * error table checks that each failure ends with the usage line, the help hint and the usage exit
 * code.
 */
#include "tool/run_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "testing/case_table.h"
#include "tool/options.h"

namespace {

// Reads `args`, the arguments after the program name, into settings.
PhaseResult Settle(const std::vector<const char*>& args,
                   RunSettings& settings) {
  // ReadCommandLine takes the program name as argv[0], so the case's arguments start at argv[1].
  std::vector<const char*> argv = {"vantrel"};
  argv.insert(argv.end(), args.begin(), args.end());
  return ReadSettings(
      ReadCommandLine(static_cast<int>(argv.size()), argv.data()), settings);
}

// Appended to every settings error's message, so an error with no text of its own prints this line
// alone.
constexpr const char* kUsageLine =
    "Usage: Vantrel LdrawTriQuadFile LdrawLineFile LdrawTrimmedLineFileOut "
    "[LdrawLineRemovedFile]\n";

// Each option's setting, with every other one left at its default.
struct SettingsCase {
  const char* name;
  std::vector<const char*> args;  // after the program name
  // Each default is what a row expects when its arguments leave that field alone; the `defaults`
  // row checks them all at once.
  std::size_t triangle_limit = 1000;
  std::size_t line_limit = 1000;
  bool limits_lifted = false;
  ConditionalLines conditional_lines = ConditionalLines::kRemoved;
  CrossingRule crossing = CrossingRule::kCrossOrTouch;
  DroppedSide dropped = DroppedSide::kFront;
  CutMode cut = CutMode::kShorten;
  int jobs = 0;
  NumberStyle numbers = NumberStyle::kSixDecimals;
  // Only options that change the run appear here: the `jobs` row expects it to stay empty after -j
  // 3.
  std::string options_in_effect = {};
};

// For example, --no-limits raises both limits from 1000 to 10,000,000 and makes LimitsLifted true.
const SettingsCase kSettingsCases[] = {
    {.name = "defaults", .args = {"s", "l", "t"}},
    {.name = "no_limits",
     .args = {"--no-limits", "s", "l", "t"},
     .triangle_limit = 10'000'000,
     .line_limit = 10'000'000,
     .limits_lifted = true,
     .options_in_effect = "--no-limits"},
    {.name = "conditional_lines",
     .args = {"s", "l", "t", "--conditional-lines"},
     .conditional_lines = ConditionalLines::kLines,
     .options_in_effect = "--conditional-lines"},
    {.name = "only_crossings",
     .args = {"--only-crossings", "s", "l", "t"},
     .crossing = CrossingRule::kCrossOnly,
     .options_in_effect = "--only-crossings"},
    {.name = "behind",
     .args = {"--behind", "s", "l", "t"},
     .dropped = DroppedSide::kBehind,
     .options_in_effect = "--behind"},
    {.name = "split",
     .args = {"--split", "s", "l", "t"},
     .cut = CutMode::kSplit,
     .options_in_effect = "--split"},
    {.name = "jobs", .args = {"-j", "3", "s", "l", "t"}, .jobs = 3},
    {.name = "compact",
     .args = {"--compact", "s", "l", "t"},
     .numbers = NumberStyle::kCompact,
     .options_in_effect = "--compact"},
};

class SettingsTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTest, TakesEachOptionIntoItsLibrarysTerms) {
  const SettingsCase& c = GetParam();
  RunSettings got;
  ASSERT_EQ(Settle(c.args, got), std::nullopt);
  EXPECT_EQ(got.reading.triangle_limit, c.triangle_limit);
  EXPECT_EQ(got.reading.line_limit, c.line_limit);
  EXPECT_EQ(got.reading.LimitsLifted(), c.limits_lifted);
  EXPECT_EQ(got.reading.conditional_lines, c.conditional_lines);
  EXPECT_EQ(got.pass.crossing, c.crossing);
  EXPECT_EQ(got.pass.dropped, c.dropped);
  EXPECT_EQ(got.pass.cut, c.cut);
  EXPECT_EQ(got.pass.jobs, c.jobs);
  EXPECT_EQ(got.numbers, c.numbers);
  EXPECT_EQ(got.options_in_effect, c.options_in_effect);
}

VANTREL_CASE_TABLE(SettingsTest, SettingsCase, kSettingsCases);

TEST(SettingsTest, TakesThePathsInTheirPlaces) {
  RunSettings got;
  // "--picture" and "-L" consume the argument after them, so "s", "l", "t" and "r" are the four
  // positional paths in order.
  ASSERT_EQ(Settle({"s", "--picture", "p.svg", "l", "t", "r", "-L", "d"}, got),
            std::nullopt);
  EXPECT_STREQ(got.surface_path, "s");
  EXPECT_STREQ(got.line_path, "l");
  EXPECT_STREQ(got.trimmed_path, "t");
  EXPECT_STREQ(got.removed_path, "r");
  EXPECT_STREQ(got.picture_path, "p.svg");
  EXPECT_STREQ(got.library, "d");
  EXPECT_FALSE(got.inline_files);

  // `got` is reused, so the nulls expected here hold only if ReadSettings clears the optional
  // paths the earlier call set.
  ASSERT_EQ(Settle({"s", "l", "t"}, got), std::nullopt);
  EXPECT_EQ(got.removed_path, nullptr);
  EXPECT_EQ(got.picture_path, nullptr);
  EXPECT_EQ(got.library, nullptr);

  ASSERT_EQ(Settle({"--inline", "s", "l", "t", "-L", "d"}, got),
            std::nullopt);
  EXPECT_TRUE(got.inline_files);
  EXPECT_STREQ(got.library, "d");
}

struct SettingsErrorCase {
  const char* name;
  std::vector<const char*> args;  // after the program name
  std::string message;            // then the usage line; exit code 1
};

// With two or five paths there is no text of its own, only the usage line; "-x" shows that a
// command-line error is reported before the path count is checked.
const SettingsErrorCase kSettingsErrorCases[] = {
    {"two_paths", {"s", "l"}, ""},
    {"five_paths", {"s", "l", "t", "r", "x"}, ""},
    {"command_line_error_first", {"s", "-x"}, "Unknown option: -x\n"},
    {"missing_count", {"s", "l", "t", "-j"}, "Missing number after --jobs\n"},
    {"inline_without_library", {"--inline", "s", "l", "t"},
     "--inline needs --library\n"},
};

class SettingsErrorTest : public testing::TestWithParam<SettingsErrorCase> {};

TEST_P(SettingsErrorTest, EndsTheRunWithTheUsageLine) {
  const SettingsErrorCase& c = GetParam();
  RunSettings settings;
  const PhaseResult got = Settle(c.args, settings);
  ASSERT_NE(got, std::nullopt);
  // The case's own text comes first, then the usage line, matching the order RunTool prints
  // message then hint.
  EXPECT_EQ(got->message, c.message + kUsageLine);
  EXPECT_EQ(got->hint, "See vantrel --help for the options\n");
  EXPECT_EQ(got->code, kExitUsage);
}

VANTREL_CASE_TABLE(SettingsErrorTest, SettingsErrorCase, kSettingsErrorCases);

}  // namespace
