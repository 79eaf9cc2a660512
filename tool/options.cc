#include "tool/options.h"

#include <charconv>
#include <system_error>

namespace {

// The one usage text: the error's line is this after "Usage: Vantrel ",
// --help's has "[OPTIONS] " between them and the options after it.
constexpr std::string_view kUsageStart = "Usage: Vantrel ";
constexpr std::string_view kUsagePaths =
    "LdrawTriQuadFile LdrawLineFile LdrawTrimmedLineFileOut "
    "[LdrawLineRemovedFile]\n";
constexpr std::string_view kOptionLines =
    "  -h, --help             show this help and quit\n"
    "  --version              show the version and quit\n"
    "  -L DIR, --library DIR  resolve the surface file's sub-files through "
    "the LDraw library in DIR\n"
    "  --inline               follow the line file's sub-files too (needs "
    "--library)\n"
    "  --only-crossings       trim a line only where it crosses a surface, "
    "not where it touches one\n"
    "  --conditional-lines    trim conditional lines (type 5) as lines, "
    "keeping their control points\n"
    "  --split                cut a line wherever it crosses a surface and "
    "keep every piece that stays\n"
    "  --behind               drop the piece behind a surface, not the one in "
    "front of it\n"
    "                         without it: lines that poke out through a "
    "surface lose what pokes out\n"
    "                         with it: lines inside another solid, whose faces "
    "point out, lose what\n"
    "                         lies inside it (usually with --library, --split "
    "and --only-crossings)\n"
    "  --no-limits            allow up to 10,000,000 triangles and lines "
    "instead of 1000\n"
    "  --compact              write numbers without trailing zeros: 10 -4.5 0, "
    "not 10.000000 -4.500000 0.000000\n"
    "  --picture FILE.svg     also draw the run: surfaces, lines as read and "
    "as written, cut points\n"
    "  -j N, --jobs N         run on N threads (default: every core, for "
    "large inputs)\n"
    "  --                     end of the options\n";

// A count of threads: decimal digits only, 1 or more, within an int.
bool ReadJobs(std::string_view text, int& jobs) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  int value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1)
    return false;
  jobs = value;
  return true;
}

}  // namespace

std::string Usage() {
  return std::string(kUsageStart).append(kUsagePaths);
}

std::string Help() {
  return std::string(kUsageStart)
      .append("[OPTIONS] ")
      .append(kUsagePaths)
      .append(kOptionLines);
}

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine command;
  constexpr std::string_view kLibraryEquals = "--library=";
  constexpr std::string_view kPictureEquals = "--picture=";
  constexpr std::string_view kJobsEquals = "--jobs=";
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() < 2 || arg[0] != '-') {  // a path ("-" included)
      command.paths.push_back(argv[i]);
      continue;
    }
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "-h" || arg == "--help") {
      command.help = true;
    } else if (arg == "--version") {
      command.version = true;
    } else if (arg == "--inline") {
      command.inline_files = true;
    } else if (arg == "--only-crossings") {
      command.only_crossings = true;
    } else if (arg == "--conditional-lines") {
      command.conditional_lines = true;
    } else if (arg == "--split") {
      command.split = true;
    } else if (arg == "--behind") {
      command.behind = true;
    } else if (arg == "--no-limits") {
      command.no_limits = true;
    } else if (arg == "--compact") {
      command.compact = true;
    } else if (arg == "-L" || arg == "--library") {
      // The next argument is the folder, whatever it looks like.
      if (i + 1 == argc) {
        command.error = "Missing folder after --library\n";
        return command;
      }
      command.library = argv[++i];
    } else if (arg.substr(0, kLibraryEquals.size()) == kLibraryEquals) {
      command.library = argv[i] + kLibraryEquals.size();
    } else if (arg == "--picture") {
      // The next argument is the file, whatever it looks like.
      if (i + 1 == argc) {
        command.error = "Missing file after --picture\n";
        return command;
      }
      command.picture = argv[++i];
    } else if (arg.substr(0, kPictureEquals.size()) == kPictureEquals) {
      command.picture = argv[i] + kPictureEquals.size();
    } else if (arg == "-j" || arg == "--jobs" || arg.starts_with(kJobsEquals)) {
      // The count is what follows the "=", or the next argument, whatever
      // it looks like.
      std::string_view count;
      if (arg.starts_with(kJobsEquals)) {
        count = arg.substr(kJobsEquals.size());
      } else if (i + 1 == argc) {
        command.error = "Missing number after --jobs\n";
        return command;
      } else {
        count = argv[++i];
      }
      if (!ReadJobs(count, command.jobs)) {
        command.error = "Bad number after --jobs: " + std::string(count) + "\n";
        return command;
      }
    } else {
      command.error = "Unknown option: " + std::string(arg) + "\n";
      return command;
    }
    if (command.library != nullptr && *command.library == '\0') {
      command.error = "Missing folder after --library\n";
      return command;
    }
    if (command.picture != nullptr && *command.picture == '\0') {
      command.error = "Missing file after --picture\n";
      return command;
    }
  }
  for (; i < argc; ++i) command.paths.push_back(argv[i]);
  if (command.inline_files && command.library == nullptr)
    command.error = "--inline needs --library\n";
  return command;
}

std::string OptionsInEffect(const CommandLine& command) {
  std::string options;
  auto add = [&options](std::string_view option) {
    if (!options.empty()) options.push_back(' ');
    options.append(option);
  };
  if (command.library != nullptr)
    add(std::string("--library ") + command.library);
  if (command.inline_files) add("--inline");
  if (command.only_crossings) add("--only-crossings");
  if (command.conditional_lines) add("--conditional-lines");
  if (command.split) add("--split");
  if (command.behind) add("--behind");
  if (command.no_limits) add("--no-limits");
  if (command.compact) add("--compact");
  return options;
}
