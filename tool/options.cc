#include "tool/options.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

namespace {

// The option table: a row per option, in --help's order. An option is its
// row: the parser, --help, the usage text and the picture's caption are
// made from these, and `set` writes what it changes into the settings of
// the library whose work that is.
constexpr OptionRow kOptions[] = {
    {.short_name = "-h",
     .name = "--help",
     .help = "show this help and quit",
     .set = [](CommandLine& c, const OptionValue&) { c.help = true; }},
    {.name = "--version",
     .help = "show the version and quit",
     .set = [](CommandLine& c, const OptionValue&) { c.version = true; }},
    {.short_name = "-q",
     .name = "--quiet",
     .help = "print nothing but an error's message and hint",
     .set = [](CommandLine& c, const OptionValue&) { c.quiet = true; }},
    {.short_name = "-L",
     .name = "--library",
     .argument = OptionArgument::kFolder,
     .placeholder = "DIR",
     .help = "resolve the surface file's sub-files through the LDraw library "
             "in DIR",
     .set = [](CommandLine& c,
               const OptionValue& v) { c.settings.library = v.text; },
     .in_caption = true},
    {.name = "--inline",
     .help = "follow the line file's sub-files too (needs --library)",
     .set = [](CommandLine& c,
               const OptionValue&) { c.settings.inline_files = true; },
     .in_caption = true},
    {.name = "--only-crossings",
     .help = "trim a line only where it crosses a surface, not where it "
             "touches one",
     .set =
         [](CommandLine& c, const OptionValue&) {
           c.settings.pass.crossing = CrossingRule::kCrossOnly;
         },
     .in_caption = true},
    {.name = "--conditional-lines",
     .help = "trim conditional lines (type 5) as lines, keeping their "
             "control points",
     .set =
         [](CommandLine& c, const OptionValue&) {
           c.settings.reading.conditional_lines = ConditionalLines::kLines;
         },
     .in_caption = true},
    {.name = "--split",
     .help = "cut a line wherever it crosses a surface and keep every piece "
             "that stays",
     .set = [](CommandLine& c,
               const OptionValue&) { c.settings.pass.cut = CutMode::kSplit; },
     .in_caption = true},
    {.name = "--behind",
     .help = "drop the piece behind a surface, not the one in front of it\n"
             "without it: lines that poke out through a surface lose what "
             "pokes out\n"
             "with it: lines inside another solid, whose faces point out, "
             "lose what\n"
             "lies inside it (usually with --library, --split and "
             "--only-crossings)",
     .set =
         [](CommandLine& c, const OptionValue&) {
           c.settings.pass.dropped = DroppedSide::kBehind;
         },
     .in_caption = true},
    {.name = "--no-limits",
     .help = "allow up to 10,000,000 triangles and lines instead of 1000",
     .set =
         [](CommandLine& c, const OptionValue&) {
           c.settings.reading.triangle_limit = kLiftedLimit;
           c.settings.reading.line_limit = kLiftedLimit;
         },
     .in_caption = true},
    {.name = "--compact",
     .help = "write numbers without trailing zeros: 10 -4.5 0, not 10.000000 "
             "-4.500000 0.000000",
     .set =
         [](CommandLine& c, const OptionValue&) {
           c.settings.numbers = NumberStyle::kCompact;
         },
     .in_caption = true},
    {.name = "--picture",
     .argument = OptionArgument::kFile,
     .placeholder = "FILE.svg",
     .help = "also draw the run: surfaces, lines as read and as written, cut "
             "points",
     .set = [](CommandLine& c,
               const OptionValue& v) { c.settings.picture_path = v.text; }},
    {.short_name = "-j",
     .name = "--jobs",
     .argument = OptionArgument::kCount,
     .placeholder = "N",
     .help = "run on N threads (default: every core, for large inputs)",
     .set = [](CommandLine& c,
               const OptionValue& v) { c.settings.pass.jobs = v.count; }},
    {.name = "--", .help = "end of the options"},
};

// The one usage text: the error's line is this after "Usage: Vantrel ",
// --help's has "[OPTIONS] " between them and the options after it.
constexpr std::string_view kUsageStart = "Usage: Vantrel ";
constexpr std::string_view kUsagePaths =
    "LdrawTriQuadFile LdrawLineFile LdrawTrimmedLineFileOut "
    "[LdrawLineRemovedFile]\n";

// --help's column of names: two spaces, the names padded to this width,
// two spaces, then the text; the text's further lines start under its
// first.
constexpr std::size_t kNamesWidth = 21;

// "-L DIR, --library DIR": each name with the placeholder after it.
std::string NamesOf(const OptionRow& row) {
  std::string names;
  auto add = [&names, &row](std::string_view name) {
    if (!names.empty()) names.append(", ");
    names.append(name);
    if (!row.placeholder.empty()) names.append(" ").append(row.placeholder);
  };
  if (!row.short_name.empty()) add(row.short_name);
  add(row.name);
  return names;
}

// What the message of a missing argument calls it.
std::string_view MissingWhat(OptionArgument argument) {
  switch (argument) {
    case OptionArgument::kFolder:
      return "folder";
    case OptionArgument::kFile:
      return "file";
    case OptionArgument::kCount:
    case OptionArgument::kNone:
      break;
  }
  return "number";
}

// A count of threads: decimal digits only, 1 or more. A count beyond an
// int is taken as the largest: the pass runs one thread per line at most,
// so any count above the number of lines runs as many threads as lines.
bool ReadCount(std::string_view text, int& count) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  int value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return false;
  if (error == std::errc::result_out_of_range) {
    value = std::numeric_limits<int>::max();
  } else if (error != std::errc() || value < 1) {
    return false;
  }
  count = value;
  return true;
}

// Whether `path` ends in ".svg", in any case: the picture is SVG, and a
// name like out.ldr is a slip that would put SVG where LDraw is expected.
bool NamedSvg(std::string_view path) {
  constexpr std::string_view kSvg = ".svg";
  if (path.size() < kSvg.size()) return false;
  const std::string_view end = path.substr(path.size() - kSvg.size());
  for (std::size_t i = 0; i < kSvg.size(); ++i) {
    const char c = end[i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != kSvg[i]) return false;
  }
  return true;
}

// The row of `arg`, written as a name or as "--name=value" (then `equals`
// is the value); null for an argument that names no option.
const OptionRow* RowOf(std::string_view arg, const char*& equals) {
  equals = nullptr;
  for (const OptionRow& row : kOptions) {
    if (arg == row.name || (!row.short_name.empty() && arg == row.short_name))
      return &row;
    if (row.argument != OptionArgument::kNone && arg.size() > row.name.size() &&
        arg.starts_with(row.name) && arg[row.name.size()] == '=') {
      equals = arg.data() + row.name.size() + 1;
      return &row;
    }
  }
  return nullptr;
}

// Reads the argument of `row` (the text after its "=", or argv[i + 1],
// whatever it looks like, stepping `i` past it) and sets what the row
// sets. False, with the error set, when it is missing or not a count.
bool TakeArgument(const OptionRow& row, const char* equals, int argc,
                  const char* const* argv, int& i, CommandLine& command) {
  const std::string missing = "Missing " + std::string(MissingWhat(row.argument)) +
                              " after " + std::string(row.name) + "\n";
  OptionValue value;
  if (equals != nullptr) {
    value.text = equals;
  } else if (i + 1 == argc) {
    command.error = missing;
    return false;
  } else {
    value.text = argv[++i];
  }
  if (row.argument == OptionArgument::kCount) {
    if (!ReadCount(value.text, value.count)) {
      command.error = "Bad number after " + std::string(row.name) + ": " +
                      value.text + "\n";
      return false;
    }
  } else if (*value.text == '\0') {
    command.error = missing;
    return false;
  }
  row.set(command, value);
  command.given[static_cast<std::size_t>(&row - kOptions)] = value.text;
  return true;
}

}  // namespace

std::span<const OptionRow> Options() { return kOptions; }

std::string Usage() {
  return std::string(kUsageStart).append(kUsagePaths);
}

std::string Help() {
  std::string help = std::string(kUsageStart)
                         .append("[OPTIONS] ")
                         .append(kUsagePaths);
  for (const OptionRow& row : kOptions) {
    std::string names = NamesOf(row);
    names.resize(kNamesWidth, ' ');
    help.append("  ").append(names).append("  ");
    for (const char c : row.help) {
      help.push_back(c);
      if (c == '\n') help.append(2 + kNamesWidth + 2, ' ');
    }
    help.push_back('\n');
  }
  return help;
}

CommandLine ReadCommandLine(int argc, const char* const* argv,
                            const char* environment_library) {
  CommandLine command;
  command.given.assign(std::size(kOptions), nullptr);
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() < 2 || arg[0] != '-') {  // a path ("-" included)
      command.paths.push_back(argv[i]);
      continue;
    }
    const char* equals = nullptr;
    const OptionRow* row = RowOf(arg, equals);
    if (row == nullptr) {
      command.error = "Unknown option: " + std::string(arg) + "\n";
      return command;
    }
    if (row->set == nullptr) {  // "--": what follows is paths
      ++i;
      break;
    }
    if (row->argument != OptionArgument::kNone) {
      if (!TakeArgument(*row, equals, argc, argv, i, command)) return command;
      continue;
    }
    row->set(command, {});
    command.given[static_cast<std::size_t>(row - kOptions)] = argv[i];
  }
  for (; i < argc; ++i) command.paths.push_back(argv[i]);
  if (command.settings.library == nullptr && environment_library != nullptr) {
    command.settings.library = environment_library;
    command.settings.library_from_environment = true;
  }
  if (command.settings.inline_files && command.settings.library == nullptr)
    command.error = "--inline needs --library\n";
  else if (command.settings.picture_path != nullptr &&
           !NamedSvg(command.settings.picture_path))
    command.error = "The picture is an SVG file: name it .svg\n";
  return command;
}

std::string OptionsInEffect(const CommandLine& command) {
  std::string options;
  for (std::size_t r = 0; r < std::size(kOptions); ++r) {
    const OptionRow& row = kOptions[r];
    const char* given = r < command.given.size() ? command.given[r] : nullptr;
    if (!row.in_caption || given == nullptr) continue;
    if (!options.empty()) options.push_back(' ');
    options.append(row.name);
    if (row.argument != OptionArgument::kNone) options.append(" ").append(given);
  }
  return options;
}
