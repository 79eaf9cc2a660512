#include "tool/run_tool.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ldraw/library_folders.h"
#include "ldraw/line_files.h"
#include "ldraw/reader.h"
#include "ldraw/sets.h"
#include "ldraw/surface_files.h"
#include "ldraw/writer.h"
#include "platform/console.h"
#include "picture/picture.h"
#include "platform/environment.h"
#include "platform/path_kind.h"
#include "platform/text_file.h"
#include "tool/options.h"
#include "tool/run_outputs.h"
#include "tool/run_settings.h"
#include "trim/crossed_triangles.h"
#include "trim/line_pass.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// An input file and its reader.
struct Input {
  FilePtr file;
  std::optional<TextReader> reader;
};

// The run's inputs: the two files and, with a library, the sub-files, read
// when the surface file is opened (and, with --inline, the line file's);
// without one, the surface file is read when its triangles are.
// `paths` names every file read, for the outputs' clash checks.
struct Inputs {
  Input surface_file, line_file;
  SurfaceFiles surface_files;
  LineFiles line_files;
  std::vector<std::string> paths;
};

// What the run reads, and what the pass makes of it.
struct Work {
  SurfaceSet surfaces;
  LineSet lines;
  LargeVector<LinePiece> pieces;  // the pieces to write, line after line
  std::int64_t trims = 0;
};

std::string Count(std::int64_t n, std::string_view text) {
  return std::to_string(n).append(text);
}

// "K sub-file reference(s) in <file> not followed; see <option>", when K
// is not 0.
void PrintUnfollowed(std::int64_t references, std::string_view file,
                     std::string_view option, Console& console) {
  if (references == 0) return;
  console.Print(Count(references, " sub-file reference(s) in ")
                    .append(file)
                    .append(" not followed; see ")
                    .append(option)
                    .append("\n"));
}

// The note on a file's records of an element's type that could not be
// read, or nothing when there were none: they are not lost in silence.
void PrintUnread(const UnreadRecords& unread, std::string_view file,
                 Console& console) {
  if (unread.count == 0) return;
  console.Print(Count(unread.count, " record(s) in ")
                    .append(file)
                    .append(" not read; first at line ")
                    .append(std::to_string(unread.first_line))
                    .append("\n"));
}

// "Can't open file" for the input at `path`, with the reason where it is
// plain: the path names a folder. Asked only once opening has failed.
RunError CantOpenInput(const char* path) {
  RunError error = CantOpen(path);
  if (KindOfPath(path) == PathKind::kFolder) error.hint = "It is a folder\n";
  return error;
}

// Opens an input and reads ahead its first block, so that a path that can
// be opened but not read (a directory) fails here, in the opening order.
PhaseResult OpenInput(const char* path, Input& input) {
  input.file.reset(OpenFile(path, /*for_writing=*/false));
  if (!input.file) return CantOpenInput(path);
  input.reader.emplace(input.file.get());
  if (!input.reader->Prime()) return CantOpenInput(path);
  return std::nullopt;
}

// The error of a sub-file that can't be followed, or nothing.
PhaseResult LoadError(const LoadResult& loaded) {
  switch (loaded.status) {
    case LoadStatus::kOk:
      break;
    case LoadStatus::kNotFound: {
      RunError error = FileError("Can't find sub-file", loaded.subject);
      error.hint = "Referred to in " + loaded.referrer + ", line " +
                   std::to_string(loaded.line) + "\n";
      return error;
    }
    case LoadStatus::kCycle:
      return FileError("Sub-file refers to itself", loaded.subject);
    case LoadStatus::kUnreadable:
    case LoadStatus::kTopUnreadable:
      return CantOpen(loaded.subject);
  }
  return std::nullopt;
}

// With --inline, the line file's sub-files, read as the surface file's are.
PhaseResult FollowLineSubfiles(const RunSettings& settings, Inputs& inputs) {
  LibraryFolders library(settings.line_path, settings.library);
  if (PhaseResult error = LoadError(inputs.line_files.Load(
          *inputs.line_file.reader, settings.line_path, library,
          settings.reading.line_limit, settings.reading.conditional_lines)))
    return error;
  for (std::string& path : inputs.line_files.SubfilePaths())
    inputs.paths.push_back(std::move(path));
  return std::nullopt;
}

// Opens the line file, then the surface file. With a library, the
// sub-files are inputs too: every one is read here, before any output is
// created, and its errors come first. Without one, the surface file's
// references are not followed (no source), and nothing is read here.
PhaseResult OpenInputs(const RunSettings& settings, Inputs& inputs) {
  if (PhaseResult error = OpenInput(settings.line_path, inputs.line_file))
    return error;
  if (PhaseResult error = OpenInput(settings.surface_path, inputs.surface_file))
    return error;
  inputs.paths = {settings.line_path, settings.surface_path};
  std::optional<LibraryFolders> library;
  if (settings.library != nullptr)
    library.emplace(settings.surface_path, settings.library);
  const LoadResult loaded = inputs.surface_files.Load(
      *inputs.surface_file.reader, settings.surface_path,
      library ? &*library : nullptr, settings.reading.triangle_limit);
  if (PhaseResult error = LoadError(loaded)) return error;
  for (std::string& path : inputs.surface_files.SubfilePaths())
    inputs.paths.push_back(std::move(path));
  if (settings.inline_files) return FollowLineSubfiles(settings, inputs);
  return std::nullopt;
}

// The outputs the settings ask for, in the order they are checked, created
// and committed.
void AddOutputs(const RunSettings& settings, RunOutputs& outputs) {
  outputs.Add(settings.trimmed_path, WrittenWhen::kWriting);
  if (settings.removed_path != nullptr)
    outputs.Add(settings.removed_path, WrittenWhen::kReadingLines);
  if (settings.picture_path != nullptr)
    outputs.Add(settings.picture_path, WrittenWhen::kDrawing);
}

// Room to reserve for the records of an input without a limit of 1000:
// one per 32 bytes of the file. Real records take 40 to 80 bytes, so this
// is enough nearly always, and never more than `limit`.
std::size_t ReserveFor(std::FILE* file, std::size_t limit) {
  const std::uint64_t estimate = FileSize(file) / 32;
  return estimate < limit ? static_cast<std::size_t>(estimate) : limit;
}

// Storage for the limits, reserved once. Lifted, the limits are far beyond
// what most files hold: room for what the file's size suggests, grown when
// it holds more. (Sub-files followed, the surface's triangles are counted
// before they are made, and that many reserved then.)
void Reserve(const RunSettings& settings, const Inputs& inputs, Work& work) {
  if (!settings.reading.LimitsLifted()) {
    work.surfaces.triangles.reserve(kTriangleLimit);
    work.lines.lines.reserve(kLineLimit);
    return;
  }
  work.surfaces.triangles.reserve(
      ReserveFor(inputs.surface_file.file.get(),
                 settings.reading.triangle_limit));
  work.lines.lines.reserve(
      ReserveFor(inputs.line_file.file.get(), settings.reading.line_limit));
}

PhaseResult ReadSurface(const RunSettings& settings, Inputs& inputs,
                        Console& console, Work& work) {
  console.Print("\nRead Tri/Quad file...\n");
  switch (inputs.surface_files.Expand(work.surfaces)) {
    case ReadResult::kOk:
      break;
    case ReadResult::kLimitExceeded:
    case ReadResult::kRecordLimitExceeded:
      return TooMany("triangles", "file 1", settings.reading.triangle_limit);
    case ReadResult::kReadFailed:
      return CantOpen(settings.surface_path);
  }
  console.Print(Count(static_cast<int>(work.surfaces.triangles.size()),
                      " triangles in Tri/Quad file\n"));
  PrintUnfollowed(work.surfaces.unfollowed_references, "Tri/Quad file",
                  "--library", console);
  PrintUnread(work.surfaces.unread, "Tri/Quad file", console);
  return std::nullopt;
}

// Reads the lines (with --inline, those of the sub-files too, placed);
// every other record goes to the removed-line file.
PhaseResult ReadLines(const RunSettings& settings, Inputs& inputs,
                      RunOutputs& outputs, Console& console, Work& work) {
  console.Print("\nRead Line file...\n");
  TextWriter* removed_writer = outputs.Writer(WrittenWhen::kReadingLines);
  const ReadResult read =
      settings.inline_files
          ? inputs.line_files.Expand(work.lines, removed_writer,
                                     settings.numbers)
          : ReadLineFile(*inputs.line_file.reader, removed_writer, work.lines,
                         settings.reading.line_limit,
                         settings.reading.conditional_lines);
  switch (read) {
    case ReadResult::kOk:
      break;
    case ReadResult::kLimitExceeded:
      return TooMany("lines", "file 2", settings.reading.line_limit);
    case ReadResult::kRecordLimitExceeded:
      return RunError{"Too many records in file 2\n", kExitLimit};
    case ReadResult::kReadFailed:
      return CantOpen(settings.line_path);
  }
  if (PhaseResult error = outputs.Flush(WrittenWhen::kReadingLines))
    return error;
  console.Print(Count(static_cast<int>(work.lines.lines.size()),
                      " lines in file 2\n"));
  PrintUnfollowed(work.lines.unfollowed_references, "Line file", "--inline",
                  console);
  PrintUnread(work.lines.unread, "Line file", console);
  return std::nullopt;
}

// Cuts every line into the pieces to write, a dot a line; the lines stay
// as read. The points are compared as they will be written.
void Trim(LinePass& pass, Console& console, Work& work) {
  console.Print("Computing intersections\n");
  work.pieces.reserve(work.lines.lines.size());
  const CutCounts counts = pass.Run(
      work.lines.lines,
      [&console](std::size_t n) { console.Print(std::string(n, '.')); },
      WrittenAlike, work.pieces);
  work.trims = counts.trims;
  console.Print(std::string("\n")
                    .append(Count(work.trims, " trim(s) performed\n"))
                    .append(Count(counts.changed, " line(s) changed\n")));
}

// Writes the trimmed file, its text formatted on the pass's threads.
PhaseResult Write(const RunSettings& settings, const LinePass& pass,
                  const Work& work, Console& console, RunOutputs& outputs) {
  console.Print("Writing output file\n");
  return outputs.Write(WrittenWhen::kWriting, [&](TextWriter& out) {
    WriteTrimmedLineFile(out, work.lines, work.pieces, settings.surface_path,
                         settings.line_path, settings.trimmed_path,
                         settings.numbers, pass.threads());
  });
}

// The run's picture. Up to kPictureAllTrianglesUpTo triangles, all are
// drawn; past it, only those that cross a line as read, found by the
// pass's own trimmer.
void DrawRun(const RunSettings& settings, const LinePass& pass,
             const Work& work, TextWriter& out) {
  PictureInput input;
  input.triangle_count =
      static_cast<std::int64_t>(work.surfaces.triangles.size());
  std::vector<Triangle> crossed;
  if (input.triangle_count > kPictureAllTrianglesUpTo) {
    crossed = CrossedTriangles(pass.trimmer(), work.surfaces.triangles,
                               work.lines.lines);
    input.triangles = crossed;
  } else {
    input.triangles = work.surfaces.triangles;
  }
  input.lines = work.lines.lines;
  input.pieces = work.pieces;
  input.trims = work.trims;
  input.surface_path = settings.surface_path;
  input.line_path = settings.line_path;
  input.options = settings.options_in_effect;
  input.dropped = settings.pass.dropped;
  std::string svg;
  WritePicture(input, svg);
  out.Write(svg);
}

// The library's folder when it holds no parts or p folder: a file, a
// missing folder or the library's parts folder given by mistake, which
// would find no sub-file, refused before anything is read.
PhaseResult RefuseNonLibrary(const RunSettings& settings) {
  if (settings.library == nullptr || IsLibrary(settings.library))
    return std::nullopt;
  RunError error = FileError(
      "Not an LDraw library (no parts or p folder in it)", settings.library);
  error.code = kExitUsage;
  return error;
}

// The run from its settings to its committed outputs. What stood at the
// outputs' paths stays as it was until the end: on an error, the outputs
// made so far are discarded as the run returns, before the message and the
// pause.
PhaseResult Run(const CommandLine& command, Console& console) {
  RunSettings settings;
  if (PhaseResult error = ReadSettings(command, settings)) return error;
  if (settings.library_from_environment)
    console.Print(std::string("Library: ")
                      .append(settings.library)
                      .append(" (LDRAWDIR)\n"));
  if (PhaseResult error = RefuseNonLibrary(settings)) return error;
  RunOutputs outputs;
  AddOutputs(settings, outputs);
  if (PhaseResult error = outputs.RefuseEmptyPaths()) return error;
  Inputs inputs;
  if (PhaseResult error = OpenInputs(settings, inputs)) return error;
  if (PhaseResult error = outputs.RefuseClashes(inputs.paths))
    return error;
  if (PhaseResult error = outputs.Create()) return error;

  Work work;
  Reserve(settings, inputs, work);
  if (PhaseResult error = ReadSurface(settings, inputs, console, work))
    return error;
  // Made before the lines are read, so that it may prepare the triangles
  // meanwhile; on an error in the reading it waits for that as it goes.
  LinePass pass(work.surfaces.triangles, settings.pass,
                FileSize(inputs.line_file.file.get()));
  if (PhaseResult error = ReadLines(settings, inputs, outputs, console, work))
    return error;
  Trim(pass, console, work);
  if (PhaseResult error = Write(settings, pass, work, console, outputs))
    return error;
  if (PhaseResult error =
          outputs.Write(WrittenWhen::kDrawing, [&](TextWriter& out) {
            DrawRun(settings, pass, work, out);
          }))
    return error;
  if (PhaseResult error = outputs.Commit()) return error;
  console.Print(Count(static_cast<std::int64_t>(work.pieces.size()),
                      " line(s) written\n"));
  return std::nullopt;
}

}  // namespace

int RunTool(int argc, char** argv, Console& console) {
  // LDRAWDIR names the library where --library doesn't, when it names a
  // folder: unset, empty or naming none, it is as if it were not there.
  const std::string ldrawdir = EnvironmentVariable("LDRAWDIR");
  const bool ldrawdir_is_folder =
      !ldrawdir.empty() && KindOfPath(ldrawdir.c_str()) == PathKind::kFolder;
  const CommandLine command = ReadCommandLine(
      argc, argv, ldrawdir_is_folder ? ldrawdir.c_str() : nullptr);
  if (command.error.empty() && (command.help || command.version)) {
    console.Print(command.help ? Help() : "vantrel " VANTREL_VERSION "\n");
    return kExitSuccess;
  }
  if (command.error.empty() && command.quiet) console.Quiet();
  if (const PhaseResult error = Run(command, console)) {
    console.PrintError(error->message + error->hint);
    return error->code;
  }
  return kExitSuccess;
}
