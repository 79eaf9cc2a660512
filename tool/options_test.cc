/*
 * Tests the command-line reader against tables of cases. Each case gives the arguments after the
 * program name and the paths, settings, flags or error expected. A parameterized test runs each
 * case through ReadCommandLine and stops at the error when one is expected. A second test walks
 * the option table itself: it writes each row by each of its names and checks that only that row's
 * slot in `given` is filled. Further tables check the caption OptionsInEffect builds and the
 * library taken from the environment argument, which only the last test passes.
 */
#include "tool/options.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "testing/case_table.h"

namespace {

// Reads `args` as the arguments after the program name.
CommandLine Read(const std::vector<const char*>& args) {
  std::vector<const char*> argv = {"vantrel"};
  argv.insert(argv.end(), args.begin(), args.end());
  return ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

// A case's expected reading. Most older rows fill these fields by position, so the order of the
// fields matters. For example, {"compact", args, paths, nullptr, false, false, false, false, "",
// true} reaches `compact` only through the nine fields before it. A new field has to go at the
// end, or those rows would shift.
struct CommandLineCase {
  const char* name;
  std::vector<const char*> args;  // after the program name
  // Compared as strings, after the reader's pointers are copied into std::string.
  std::vector<std::string> paths = {};
  const char* library = nullptr;
  bool only_crossings = false;
  bool no_limits = false;
  bool help = false;
  bool version = false;
  // Empty: the arguments must read. When set, the error is the only thing compared.
  std::string error = {};
  bool compact = false;
  bool conditional_lines = false;
  bool split = false;
  bool behind = false;
  // 0 stands for no -j given. The test expects the settings' jobs to be 0 then.
  int jobs = 0;
  // Checked with strcmp, not by pointer. The reader stores the argument's own pointer, which for
  // "--picture=x.svg" points into the middle of that argument.
  const char* picture = nullptr;  // --picture: the file; null: none
  bool inline_files = false;
  bool quiet = false;
};

// Rows that expect an error leave every other field at its default, since only the error is
// checked for them.
const CommandLineCase kCommandLineCases[] = {
    {"no_arguments", {}, {}},
    {"three_paths", {"s", "l", "t"}, {"s", "l", "t"}},
    {"five_paths", {"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "e"}},
    // Options may stand after the paths and among them.
    {"options_after_paths",
     {"s", "l", "t", "--only-crossings", "--no-limits"},
     {"s", "l", "t"},
     nullptr, true, true},
    {"options_among_paths",
     {"s", "--library", "lib", "l", "--only-crossings", "t", "r"},
     {"s", "l", "t", "r"},
     "lib", true},
    {"unknown_option_after_paths", {"s", "l", "t", "-x"}, {}, nullptr, false,
     false, false, false, "Unknown option: -x\n"},
    {"library_without_folder_after_paths", {"s", "l", "t", "-L"}, {}, nullptr,
     false, false, false, false, "Missing folder after --library\n"},
    {"lone_dash_is_a_path", {"-", "l", "t"}, {"-", "l", "t"}},
    {"lone_dash_among_options", {"--no-limits", "-", "--only-crossings", "-"},
     {"-", "-"}, nullptr, true, true},
    // After "--" everything is a path, options too, and "--" itself.
    {"double_dash_after_paths",
     {"s", "--only-crossings", "--", "-l", "--no-limits", "--"},
     {"s", "-l", "--no-limits", "--"},
     nullptr, true},
    {"double_dash_ends_options",
     {"--no-limits", "--", "-s", "--help", "t"},
     {"-s", "--help", "t"},
     nullptr, false, true},
    {"double_dash_alone", {"--"}, {}},
    {"library_long", {"--library", "lib", "s", "l", "t"}, {"s", "l", "t"},
     "lib"},
    {"library_short", {"-L", "lib", "s", "l", "t"}, {"s", "l", "t"}, "lib"},
    {"library_equals", {"--library=C:\\LDraw dir", "s"}, {"s"},
     "C:\\LDraw dir"},
    // The argument after -L is the folder, even one that looks like an
    // option.
    {"library_folder_starting_with_dash", {"-L", "--no-limits", "s"}, {"s"},
     "--no-limits"},
    {"last_library_wins", {"-L", "a", "--library=b", "s"}, {"s"}, "b"},
    {.name = "every_option",
     .args = {"--only-crossings", "--no-limits", "-L", "d", "s", "l", "t",
              "--compact", "--conditional-lines", "--split", "--behind",
              "-j", "5", "--picture", "p.svg", "--inline", "r", "-h",
              "--version", "-q"},
     .paths = {"s", "l", "t", "r"},
     .library = "d",
     .only_crossings = true,
     .no_limits = true,
     .help = true,
     .version = true,
     .compact = true,
     .conditional_lines = true,
     .split = true,
     .behind = true,
     .jobs = 5,
     .picture = "p.svg",
     .inline_files = true,
     .quiet = true},
    {"compact", {"--compact", "s", "l", "t"}, {"s", "l", "t"}, nullptr, false,
     false, false, false, "", true},
    {"compact_among_others",
     {"--no-limits", "--compact", "-L", "d", "--only-crossings", "s", "l",
      "t"},
     {"s", "l", "t"}, "d", true, true, false, false, "", true},
    {"compact_after_paths", {"s", "l", "t", "--compact"}, {"s", "l", "t"},
     nullptr, false, false, false, false, "", true},
    {"help_short", {"-h"}, {}, nullptr, false, false, true},
    {"help_long_with_paths", {"--help", "s", "l"}, {"s", "l"}, nullptr, false,
     false, true},
    {"version", {"--version"}, {}, nullptr, false, false, false, true},
    {"unknown_option", {"-x", "s", "l", "t"}, {}, nullptr, false, false,
     false, false, "Unknown option: -x\n"},
    {"unknown_long_option", {"--no-limit", "s", "l", "t"}, {}, nullptr, false,
     false, false, false, "Unknown option: --no-limit\n"},
    {"option_with_value_not_taken", {"--help=1"}, {}, nullptr, false, false,
     false, false, "Unknown option: --help=1\n"},
    {"compact_with_value", {"--compact=1", "s", "l", "t"}, {}, nullptr, false,
     false, false, false, "Unknown option: --compact=1\n"},
    {"short_library_glued", {"-Llib", "s"}, {}, nullptr, false, false, false,
     false, "Unknown option: -Llib\n"},
    // The first error ends the reading, even before a --help.
    {"error_before_help", {"--bogus", "--help"}, {}, nullptr, false, false,
     false, false, "Unknown option: --bogus\n"},
    {"library_without_folder", {"--library"}, {}, nullptr, false, false, false,
     false, "Missing folder after --library\n"},
    {"short_library_without_folder", {"--no-limits", "-L"}, {}, nullptr,
     false, true, false, false, "Missing folder after --library\n"},
    {"library_equals_empty", {"--library=", "s"}, {}, nullptr, false, false,
     false, false, "Missing folder after --library\n"},
    {.name = "conditional_lines",
     .args = {"--conditional-lines", "s", "l", "t"},
     .paths = {"s", "l", "t"},
     .conditional_lines = true},
    {.name = "split",
     .args = {"--split", "s", "l", "t"},
     .paths = {"s", "l", "t"},
     .split = true},
    {.name = "split_and_conditional_lines_with_the_others",
     .args = {"--split", "-L", "d", "--only-crossings", "--conditional-lines",
              "--no-limits", "s", "l", "t"},
     .paths = {"s", "l", "t"},
     .library = "d",
     .only_crossings = true,
     .no_limits = true,
     .conditional_lines = true,
     .split = true},
    // Only the whole words.
    {.name = "split_misspelt",
     .args = {"--splits", "s"},
     .error = "Unknown option: --splits\n"},
    {.name = "conditional_line_singular",
     .args = {"--conditional-line", "s"},
     .error = "Unknown option: --conditional-line\n"},
    {.name = "behind",
     .args = {"--behind", "s", "l", "t"},
     .paths = {"s", "l", "t"},
     .behind = true},
    {.name = "behind_with_split_and_library_after_the_paths",
     .args = {"s", "l", "t", "--behind", "--split", "--library", "d"},
     .paths = {"s", "l", "t"},
     .library = "d",
     .split = true,
     .behind = true},
    {.name = "behind_misspelt",
     .args = {"--behind=1", "s"},
     .error = "Unknown option: --behind=1\n"},
    // Options after a path are options still.
    {.name = "split_after_a_path",
     .args = {"s", "--split", "--conditional-lines"},
     .paths = {"s"},
     .conditional_lines = true,
     .split = true},
    {.name = "jobs_short", .args = {"-j", "2", "s"}, .paths = {"s"}, .jobs = 2},
    {.name = "jobs_long_after_paths",
     .args = {"s", "l", "t", "--jobs", "12"},
     .paths = {"s", "l", "t"},
     .jobs = 12},
    {.name = "jobs_equals", .args = {"--jobs=3", "s"}, .paths = {"s"}, .jobs = 3},
    {.name = "last_jobs_wins",
     .args = {"-j", "4", "--jobs=1"},
     .jobs = 1},
    {.name = "jobs_largest_int",
     .args = {"-j", "2147483647"},
     .jobs = 2147483647},
    {.name = "jobs_zero", .args = {"-j", "0", "s"},
     .error = "Bad number after --jobs: 0\n"},
    {.name = "jobs_not_a_number", .args = {"--jobs", "x"},
     .error = "Bad number after --jobs: x\n"},
    {.name = "jobs_negative", .args = {"-j", "-2"},
     .error = "Bad number after --jobs: -2\n"},
    {.name = "jobs_plus_sign", .args = {"-j", "+2"},
     .error = "Bad number after --jobs: +2\n"},
    {.name = "jobs_trailing_text", .args = {"-j", "2x"},
     .error = "Bad number after --jobs: 2x\n"},
    {.name = "jobs_fraction", .args = {"--jobs=1.5"},
     .error = "Bad number after --jobs: 1.5\n"},
    // Any larger count is as many threads as make sense: one per line.
    {.name = "jobs_beyond_an_int", .args = {"-j", "2147483648"},
     .jobs = 2147483647},
    {.name = "jobs_beyond_every_integer_type",
     .args = {"--jobs=99999999999999999999999999999", "s"},
     .paths = {"s"},
     .jobs = 2147483647},
    {.name = "jobs_leading_zeros", .args = {"-j", "0002"}, .jobs = 2},
    {.name = "jobs_zeros", .args = {"-j", "000000000000000000000000"},
     .error = "Bad number after --jobs: 000000000000000000000000\n"},
    {.name = "jobs_too_large_with_trailing_text",
     .args = {"-j", "99999999999x"},
     .error = "Bad number after --jobs: 99999999999x\n"},
    {.name = "jobs_equals_empty", .args = {"--jobs=", "s"},
     .error = "Bad number after --jobs: \n"},
    // The next argument is the count, even a path: it is no number.
    {.name = "jobs_before_a_path", .args = {"-j", "s", "l"},
     .error = "Bad number after --jobs: s\n"},
    {.name = "jobs_without_number", .args = {"s", "-j"},
     .error = "Missing number after --jobs\n"},
    {.name = "jobs_glued", .args = {"-j2", "s"},
     .error = "Unknown option: -j2\n"},
    // --picture takes the argument after it as the file, even one that
    // looks like an option; like every option, it may stand after the
    // paths, but not after "--".
    {.name = "picture_separate",
     .args = {"--picture", "run.svg", "s", "l", "t"},
     .paths = {"s", "l", "t"},
     .picture = "run.svg"},
    {.name = "picture_equals",
     .args = {"--picture=a b.svg", "s"},
     .paths = {"s"},
     .picture = "a b.svg"},
    {.name = "picture_file_starting_with_dash",
     .args = {"--picture", "--no-limits.svg", "s"},
     .paths = {"s"},
     .picture = "--no-limits.svg"},
    // The picture is SVG: its name says so, in any case.
    {.name = "picture_named_in_capitals",
     .args = {"--picture", "RUN.SvG", "s"},
     .paths = {"s"},
     .picture = "RUN.SvG"},
    {.name = "picture_named_svg_alone",
     .args = {"--picture=.svg", "s"},
     .paths = {"s"},
     .picture = ".svg"},
    {.name = "picture_named_ldr",
     .args = {"--picture", "out.ldr", "s"},
     .error = "The picture is an SVG file: name it .svg\n"},
    {.name = "picture_named_svg_without_dot",
     .args = {"--picture", "outsvg", "s"},
     .error = "The picture is an SVG file: name it .svg\n"},
    {.name = "picture_named_svg_then_more",
     .args = {"--picture", "out.svg.ldr", "s"},
     .error = "The picture is an SVG file: name it .svg\n"},
    {.name = "quiet_short", .args = {"-q", "s"}, .paths = {"s"}, .quiet = true},
    {.name = "quiet_long_after_paths",
     .args = {"s", "--quiet"},
     .paths = {"s"},
     .quiet = true},
    {.name = "picture_among_others",
     .args = {"-L", "d", "--picture", "p.svg", "--no-limits", "s"},
     .paths = {"s"},
     .library = "d",
     .no_limits = true,
     .picture = "p.svg"},
    {.name = "picture_last_wins",
     .args = {"--picture", "a.svg", "--picture=b.svg", "s"},
     .paths = {"s"},
     .picture = "b.svg"},
    {.name = "picture_after_a_path",
     .args = {"s", "--picture", "p.svg", "l"},
     .paths = {"s", "l"},
     .picture = "p.svg"},
    {.name = "picture_after_double_dash_is_a_path",
     .args = {"s", "--", "--picture", "p.svg"},
     .paths = {"s", "--picture", "p.svg"}},
    {.name = "picture_without_file",
     .args = {"--picture"},
     .error = "Missing file after --picture\n"},
    {.name = "picture_equals_empty",
     .args = {"--picture=", "s"},
     .error = "Missing file after --picture\n"},
    {.name = "picture_glued",
     .args = {"--pictures.svg", "s"},
     .error = "Unknown option: --pictures.svg\n"},
    // --inline follows the line file's sub-files through the library, which
    // may be given after it.
    {.name = "inline_then_library",
     .args = {"--inline", "s", "l", "t", "-L", "d"},
     .paths = {"s", "l", "t"},
     .library = "d",
     .inline_files = true},
    {.name = "inline_without_library",
     .args = {"s", "l", "t", "--inline"},
     .error = "--inline needs --library\n"},
    {.name = "inline_after_double_dash_is_a_path",
     .args = {"s", "--", "--inline"},
     .paths = {"s", "--inline"}},
};

// Runs once for each row of kCommandLineCases, through VANTREL_CASE_TABLE below.
class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ReadsOptionsAndPaths) {
  const CommandLineCase& c = GetParam();
  // Read builds argv from string literals, so the pointers in the result stay valid for the whole
  // test.
  const CommandLine got = Read(c.args);
  EXPECT_EQ(got.error, c.error);
  // The reader returns at its first error with whatever it had set by then, so the paths and
  // settings of a failed reading are not compared.
  if (!c.error.empty()) return;
  // got.paths holds const char*, so the paths are copied into strings to compare their text rather
  // than their addresses.
  EXPECT_EQ(std::vector<std::string>(got.paths.begin(), got.paths.end()),
            c.paths);
  const RunSettings& set = got.settings;
  if (c.library == nullptr) {
    EXPECT_EQ(set.library, nullptr);
  } else {
    // ASSERT, not EXPECT: the strcmp below would read through a null pointer.
    ASSERT_NE(set.library, nullptr);
    EXPECT_STREQ(set.library, c.library);
  }
  EXPECT_EQ(set.pass.crossing == CrossingRule::kCrossOnly, c.only_crossings);
  // --no-limits sets both the triangle limit and the line limit to kLiftedLimit, so one check of
  // LimitsLifted covers the pair.
  EXPECT_EQ(set.reading.LimitsLifted(), c.no_limits);
  EXPECT_EQ(set.numbers == NumberStyle::kCompact, c.compact);
  EXPECT_EQ(got.help, c.help);
  EXPECT_EQ(got.version, c.version);
  EXPECT_EQ(got.quiet, c.quiet);
  EXPECT_EQ(set.reading.conditional_lines == ConditionalLines::kLines,
            c.conditional_lines);
  EXPECT_EQ(set.pass.cut == CutMode::kSplit, c.split);
  EXPECT_EQ(set.pass.dropped == DroppedSide::kBehind, c.behind);
  // A count beyond an int arrives here as the largest int. For example, "2147483648" fails
  // from_chars with result_out_of_range, and ReadCount then stores 2147483647.
  EXPECT_EQ(set.pass.jobs, c.jobs);
  EXPECT_EQ(set.inline_files, c.inline_files);
  if (c.picture == nullptr) {
    EXPECT_EQ(set.picture_path, nullptr);
  } else {
    ASSERT_NE(set.picture_path, nullptr);
    EXPECT_STREQ(set.picture_path, c.picture);
  }
  // The paths are the settings' only once they are counted (ReadSettings).
  EXPECT_EQ(set.surface_path, nullptr);
}

// Hands the case table to VANTREL_CASE_TABLE together with the parameterized test.
VANTREL_CASE_TABLE(CommandLineTest, CommandLineCase, kCommandLineCases);

// Every row of the table is reached by its names, and with an argument by
// "--name=value" too: no row hides behind another.
TEST(OptionTableTest, EveryRowIsReadByItsNames) {
  // The same table ReadCommandLine parses with, so a row added there is covered here with no new
  // case.
  const std::span<const OptionRow> rows = Options();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const OptionRow& row = rows[r];
    // "--" only ends the options and sets nothing, so it has no slot to check.
    if (row.set == nullptr) continue;  // "--"
    const std::string name(row.name);
    // A value each row accepts. "7" passes ReadCount, and "v.svg" passes the check that the
    // picture is named .svg. Other arguments only need to be non-empty.
    const std::string value = row.argument == OptionArgument::kCount ? "7"
                              : row.argument == OptionArgument::kFile
                                  ? "v.svg"
                                  : "v";
    // Each writing is a list of arguments. For --library these are {"--library", "v"}, {"-L", "v"}
    // and {"--library=v"}. For --quiet they are {"--quiet"} and {"-q"}.
    std::vector<std::vector<std::string>> writings = {{name}};
    if (!row.short_name.empty()) writings.push_back({std::string(row.short_name)});
    if (row.argument != OptionArgument::kNone) {
      for (auto& writing : writings) writing.push_back(value);
      writings.push_back({name + "=" + value});
    }
    for (const auto& writing : writings) {
      std::vector<const char*> args;
      for (const std::string& arg : writing) args.push_back(arg.c_str());
      // --inline without a library is an error, so "-L d" is added. This is why --library's own
      // slot is left out of the check below.
      if (name == "--inline") args.insert(args.end(), {"-L", "d"});
      const CommandLine got = Read(args);
      // writing[0] names the failing writing. ASSERT ends the test, because `given` may be empty
      // when reading fails early.
      ASSERT_EQ(got.error, "") << writing[0];
      for (std::size_t other = 0; other < rows.size(); ++other) {
        // RowOf returns the first row that matches. A slot filled anywhere but at row r would mean
        // an earlier row had caught this writing.
        const bool given = got.given[other] != nullptr;
        if (other == r) {
          EXPECT_TRUE(given) << writing[0];
        } else if (rows[other].name != "--library") {
          EXPECT_FALSE(given) << writing[0] << " sets " << rows[other].name;
        }
      }
    }
  }
}

// The arguments and the caption OptionsInEffect should make of their reading.
struct OptionsInEffectCase {
  const char* name;
  std::vector<const char*> args;  // after the program name
  std::string expected;
};

// Options that leave the output unchanged (--picture, --jobs, --quiet, --help, --version) have no
// in_caption and never appear. The order is the table's, not the order typed. A library with a
// space in its path is shown unquoted, as "--library C:\LDraw dir".
const OptionsInEffectCase kOptionsInEffectCases[] = {
    {"none", {"s", "l", "t"}, ""},
    // Those that don't change what is written are not among them.
    {"picture_alone", {"--picture", "p.svg", "s"}, ""},
    {"one", {"--no-limits", "s"}, "--no-limits"},
    {"all_in_a_fixed_order",
     {"--compact", "--behind", "--split", "--no-limits", "--conditional-lines",
      "--only-crossings", "--inline", "--library=C:\\LDraw dir", "s"},
     "--library C:\\LDraw dir --inline --only-crossings --conditional-lines "
     "--split --behind --no-limits --compact"},
};

class OptionsInEffectTest
    : public testing::TestWithParam<OptionsInEffectCase> {};

TEST_P(OptionsInEffectTest, ListsTheOptionsThatChangeTheRun) {
  const OptionsInEffectCase& c = GetParam();
  // Read passes no environment library, so every library shown here was given on the command line.
  EXPECT_EQ(OptionsInEffect(Read(c.args)), c.expected);
}

VANTREL_CASE_TABLE(OptionsInEffectTest, OptionsInEffectCase,
                   kOptionsInEffectCases);

// A reading made with an environment library. `library` and `from_environment` describe
// settings.library after the fallback, and `caption` is what OptionsInEffect makes of it.
struct EnvironmentLibraryCase {
  const char* name;
  std::vector<const char*> args;  // after the program name
  const char* environment;        // the library LDRAWDIR names, or null
  const char* library;            // the library taken, or null
  bool from_environment = false;
  std::string error = {};
  std::string caption = {};
};

// Fields by position: name, args, environment, library, from_environment, error, caption. When the
// environment library is taken, the caption stays empty: the fallback fills settings.library but
// not --library's slot in `given`.
const EnvironmentLibraryCase kEnvironmentLibraryCases[] = {
    {"taken_without_the_option", {"s", "l", "t"}, "e", "e", true},
    {"the_option_wins", {"s", "l", "t", "-L", "d"}, "e", "d", false, "",
     "--library d"},
    // It is a library like one given: --inline may follow through it; the
    // caption shows only the options given.
    {"inline_through_it", {"--inline", "s", "l", "t"}, "e", "e", true, "",
     "--inline"},
    {"inline_without_either", {"--inline", "s", "l", "t"}, nullptr, nullptr,
     false, "--inline needs --library\n"},
};

// Runs once for each row of kEnvironmentLibraryCases, through VANTREL_CASE_TABLE.
class EnvironmentLibraryTest
    : public testing::TestWithParam<EnvironmentLibraryCase> {};

VANTREL_CASE_TABLE(EnvironmentLibraryTest, EnvironmentLibraryCase,
                   kEnvironmentLibraryCases);

TEST_P(EnvironmentLibraryTest, TakenWhereNoLibraryIsGiven) {
  const EnvironmentLibraryCase& c = GetParam();
  std::vector<const char*> argv = {"vantrel"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  // Calls ReadCommandLine directly because Read passes no environment library. The fallback runs
  // only after every argument is read, so a -L anywhere on the line wins over it.
  const CommandLine command = ReadCommandLine(
      static_cast<int>(argv.size()), argv.data(), c.environment);
  EXPECT_EQ(command.error, c.error);
  // Every case that reads expects some library, so a null here is a failure, not a skip.
  if (!c.error.empty()) return;
  ASSERT_NE(command.settings.library, nullptr);
  EXPECT_STREQ(command.settings.library, c.library);
  // True only where the environment filled the gap. A -L given alongside leaves it false.
  EXPECT_EQ(command.settings.library_from_environment, c.from_environment);
  // --inline reaches the caption through its own slot in `given`, even when its library came from
  // the environment, as in "inline_through_it".
  EXPECT_EQ(OptionsInEffect(command), c.caption);
}

}  // namespace
