#include "tool/run_tool.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/records.h"
#include "ldraw/library_folders.h"
#include "ldraw/reader.h"
#include "ldraw/sets.h"
#include "ldraw/subfiles.h"
#include "ldraw/writer.h"
#include "platform/console.h"
#include "platform/output_file.h"
#include "platform/same_file.h"
#include "platform/text_file.h"
#include "tool/cut_pass.h"
#include "tool/options.h"
#include "tool/picture_file.h"
#include "trim/trimmer.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: Vantrel LdrawTriQuadFile LdrawLineFile LdrawTrimmedLineFileOut "
    "[LdrawLineRemovedFile]\n";

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// An input file and its reader.
struct Input {
  FilePtr file;
  std::optional<TextReader> reader;
};

// An output file and its writer; the writer flushes before the file closes.
struct Output {
  OutputFile file;
  std::optional<TextWriter> writer;

  bool Create(const char* path) {
    if (!file.Create(path)) return false;
    writer.emplace(file.file());
    return true;
  }

  void Discard() {
    writer.reset();
    file.Discard();
  }
};

// Opens an input and reads ahead its first block, so that a path that can
// be opened but not read (a directory) fails here, in the opening order.
bool OpenInput(const char* path, Input& input) {
  input.file.reset(OpenFile(path, /*for_writing=*/false));
  if (!input.file) return false;
  input.reader.emplace(input.file.get());
  return input.reader->Prime();
}

std::string Count(std::int64_t n, std::string_view text) {
  return std::to_string(n).append(text);
}

// Room to reserve for the records of an input without a limit of 1000:
// one per 32 bytes of the file. Real records take 40 to 80 bytes, so this
// is enough nearly always, and never more than `limit`.
std::size_t ReserveFor(std::FILE* file, std::size_t limit) {
  const std::uint64_t estimate = FileSize(file) / 32;
  return estimate < limit ? static_cast<std::size_t>(estimate) : limit;
}

}  // namespace

int RunTool(int argc, char** argv) {
  Console console;
  Output trimmed_file, removed_file, picture_file;
  // Every error ends the run with a message, the pause and its exit code.
  // What stood at the outputs' paths stays as it was: the outputs made so
  // far are discarded first, so that none waits through the pause.
  auto fail = [&](std::string_view message, int code) {
    trimmed_file.Discard();
    removed_file.Discard();
    picture_file.Discard();
    console.Print(message);
    PauseBeforeExit(console);
    return code;
  };
  auto file_message = [](std::string_view what, std::string_view path) {
    return std::string(what).append(path).append("\n");
  };

  const CommandLine command = ReadCommandLine(argc, argv);
  if (!command.error.empty())
    return fail(command.error + std::string(kUsage), kExitUsage);
  if (command.help) {
    console.Print(kHelp);
    return kExitSuccess;
  }
  if (command.version) {
    console.Print("vantrel " VANTREL_VERSION "\n");
    return kExitSuccess;
  }
  if (command.paths.size() < 3 || command.paths.size() > 4)
    return fail(kUsage, kExitUsage);
  const char* surface_path = command.paths[0];
  const char* line_path = command.paths[1];
  const char* trimmed_path = command.paths[2];
  const char* removed_path =
      command.paths.size() == 4 ? command.paths[3] : nullptr;
  const char* picture_path = command.picture;
  const std::size_t triangle_limit =
      command.no_limits ? LiftedLimit : TriangleLimit;
  const std::size_t line_limit = command.no_limits ? LiftedLimit : LineLimit;

  Input line_file, surface_file;
  if (!OpenInput(line_path, line_file))
    return fail(file_message("Can't open file\n", line_path), kExitFile);
  if (!OpenInput(surface_path, surface_file))
    return fail(file_message("Can't open file\n", surface_path), kExitFile);

  // With a library, the sub-files are inputs too: every one is read now,
  // before any output is created, and its errors come first.
  SurfaceFiles surface_files;
  std::vector<std::string> subfile_paths;
  if (command.library != nullptr) {
    LibraryFolders library(surface_path, command.library);
    const LoadResult loaded = surface_files.Load(
        *surface_file.reader, surface_path, library, triangle_limit);
    switch (loaded.status) {
      case LoadStatus::kOk:
        break;
      case LoadStatus::kNotFound:
        return fail(file_message("Can't find sub-file\n", loaded.subject),
                    kExitFile);
      case LoadStatus::kCycle:
        return fail(file_message("Sub-file refers to itself\n", loaded.subject),
                    kExitFile);
      case LoadStatus::kUnreadable:
      case LoadStatus::kSurfaceUnreadable:
        return fail(file_message("Can't open file\n", loaded.subject),
                    kExitFile);
    }
    subfile_paths = surface_files.SubfilePaths();
  }

  // An output replaces what stands at its path (or, written in place,
  // truncates it), so an output that names an input (a sub-file included),
  // or another output, is refused before any output is created.
  auto names_input = [&](const char* output) {
    if (SameFile(output, line_path) || SameFile(output, surface_path))
      return true;
    for (const std::string& path : subfile_paths)
      if (SameFile(output, path.c_str())) return true;
    return false;
  };
  const bool trimmed_clashes =
      names_input(trimmed_path) ||
      (removed_path != nullptr && SameFile(trimmed_path, removed_path));
  if (trimmed_clashes)
    return fail(file_message("Can't create file\n", trimmed_path), kExitFile);
  if (removed_path != nullptr && names_input(removed_path))
    return fail(file_message("Can't create file\n", removed_path), kExitFile);
  const bool picture_clashes =
      picture_path != nullptr &&
      (names_input(picture_path) || SameFile(picture_path, trimmed_path) ||
       (removed_path != nullptr && SameFile(picture_path, removed_path)));
  if (picture_clashes)
    return fail(file_message("Can't create file\n", picture_path), kExitFile);

  if (!trimmed_file.Create(trimmed_path))
    return fail(file_message("Can't create file\n", trimmed_path), kExitFile);
  if (removed_path != nullptr && !removed_file.Create(removed_path))
    return fail(file_message("Can't create file\n", removed_path), kExitFile);
  if (picture_path != nullptr && !picture_file.Create(picture_path))
    return fail(file_message("Can't create file\n", picture_path), kExitFile);

  // Storage for the limits, reserved once. Lifted, the limits are far
  // beyond what most files hold: room for what the file's size suggests,
  // grown when it holds more.
  SurfaceSet surfaces;
  LineSet lines;
  if (command.no_limits) {
    if (command.library == nullptr)
      surfaces.triangles.reserve(
          ReserveFor(surface_file.file.get(), triangle_limit));
    lines.lines.reserve(ReserveFor(line_file.file.get(), line_limit));
  } else {
    surfaces.triangles.reserve(TriangleLimit);
    lines.lines.reserve(LineLimit);
  }

  console.Print("\nRead Tri/Quad file...\n");
  const ReadResult surface_read =
      command.library != nullptr
          ? surface_files.Expand(surfaces)
          : ReadSurfaceFile(*surface_file.reader, surfaces, triangle_limit);
  switch (surface_read) {
    case ReadResult::kOk:
      break;
    case ReadResult::kLimitExceeded:
      return fail("Too many triangles in file 1\n", kExitLimit);
    case ReadResult::kReadFailed:
      return fail(file_message("Can't open file\n", surface_path), kExitFile);
  }
  const int triangle_count = static_cast<int>(surfaces.triangles.size());
  console.Print(Count(triangle_count, " triangles in Tri/Quad file\n"));
  if (surfaces.unfollowed_references != 0)
    console.Print(Count(surfaces.unfollowed_references,
                        " sub-file reference(s) in Tri/Quad file not "
                        "followed; see --library\n"));

  console.Print("\nRead Line file...\n");
  TextWriter* removed = removed_file.writer ? &*removed_file.writer : nullptr;
  const ConditionalLines conditional = command.conditional_lines
                                           ? ConditionalLines::kLines
                                           : ConditionalLines::kRemoved;
  switch (
      ReadLineFile(*line_file.reader, removed, lines, line_limit, conditional)) {
    case ReadResult::kOk:
      break;
    case ReadResult::kLimitExceeded:
      return fail("Too many lines in file 2\n", kExitLimit);
    case ReadResult::kReadFailed:
      return fail(file_message("Can't open file\n", line_path), kExitFile);
  }
  if (removed != nullptr && !removed->Flush())
    return fail(file_message("Can't write file\n", removed_path), kExitFile);
  const int line_count = static_cast<int>(lines.lines.size());
  console.Print(Count(line_count, " lines in file 2\n"));

  console.Print("Computing intersections\n");
  // The trimmer prepares the triangles (its one allocation) before the
  // pass; then each segment is trimmed against every triangle in turn.
  const Trimmer trimmer(
      surfaces.triangles,
      command.only_crossings ? CrossingRule::kCrossOnly
                             : CrossingRule::kCrossOrTouch,
      command.behind ? DroppedSide::kBehind : DroppedSide::kFront);
  // Each line is cut on its own into the pieces to write; the lines stay as
  // read, and are shared by the threads when there are several. Trims are
  // counted, not lines: with the limits lifted there can be more than an
  // int holds.
  const CutMode mode = command.split ? CutMode::kSplit : CutMode::kShorten;
  const int threads =
      PassThreads(command.jobs, lines.lines.size(), surfaces.triangles.size());
  std::vector<LinePiece> pieces;
  pieces.reserve(lines.lines.size());
  const std::int64_t trims =
      CutEveryLine(trimmer, lines, mode, threads, console, pieces);
  // Split lines are meant to be kept as they are written: a piece that the
  // six decimals turn into one point goes, and neither the count nor the
  // picture shows it.
  if (mode == CutMode::kSplit) DropPointPieces(pieces);
  console.Print("\n" + Count(trims, " trim(s) performed\n"));
  console.Print("Writing output file\n");

  WriteTrimmedLineFile(
      *trimmed_file.writer, lines, pieces, surface_path, line_path,
      trimmed_path,
      command.compact ? NumberStyle::kCompact : NumberStyle::kSixDecimals);
  if (!trimmed_file.writer->Flush())
    return fail(file_message("Can't write file\n", trimmed_path), kExitFile);
  if (picture_path != nullptr) {
    const std::string options = OptionsInEffect(command);
    WriteRunPicture(*picture_file.writer, trimmer,
                    {surfaces.triangles, lines.lines, pieces, trims,
                     surface_path, line_path, options});
    if (!picture_file.writer->Flush())
      return fail(file_message("Can't write file\n", picture_path), kExitFile);
  }
  // The outputs are complete: only now do they replace what stood at their
  // paths.
  trimmed_file.writer.reset();
  removed_file.writer.reset();
  picture_file.writer.reset();
  OutputFile* const outputs[] = {&trimmed_file.file, &removed_file.file,
                                 &picture_file.file};
  if (const OutputFile* failed = CommitOutputs(outputs))
    return fail(file_message("Can't write file\n", failed->path()), kExitFile);
  console.Print(Count(static_cast<std::int64_t>(pieces.size()),
                      " line(s) written\n"));

  surface_file.file.reset();
  line_file.file.reset();
  return kExitSuccess;
}
