// Benchmarks of the full-size run's parts: the trimming pass on the four
// workloads of bench/workloads.h, the plain pass (PlainTrim, one pair at a
// time) next to the trimmer's pass of each width this processor runs (the
// widest is the tool's), the preparation of the triangles, and reading and
// writing the files. At the end the speed-up of each width on each
// workload is printed: the time of the plain pass over that of the
// trimmer's, both from this run.
//
// Beyond the full size: the tool's pass and the one-lane pass on
// "realistic-x100" (100,000 lines against 100,000 triangles); and, through
// an LDraw library, resolving the sub-files of its largest part, t1031,
// and trimming that part by its own edge lines (187,224 triangles, 116,736
// lines) with those two passes. The library's folder is given by
// --library=DIR or the environment variable VANTREL_LDRAW_LIBRARY; without
// one those benchmarks are skipped with a message.
//
// For steadier figures on a busy machine:
//   vantrel_bench --benchmark_repetitions=10
//                 --benchmark_enable_random_interleaving=true
// The speed-ups then come from the medians.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/workloads.h"
#include "geometry/records.h"
#include "ldraw/format.h"
#include "ldraw/library_folders.h"
#include "ldraw/reader.h"
#include "ldraw/sets.h"
#include "ldraw/surface_files.h"
#include "ldraw/writer.h"
#include "platform/text_file.h"
#include "trim/cut_every_line.h"
#include "trim/plain_pass.h"
#include "trim/trimmer.h"

namespace {

struct Sets {
  SurfaceSet surfaces;
  LineSet lines;
};

// The surface file read as the tool reads it without a library: its
// references not followed, its triangles read straight into `surfaces`.
void ReadUnfollowed(TextReader& in, SurfaceSet& surfaces, std::size_t limit) {
  SurfaceFiles files;
  files.Load(in, "surface.ldr", nullptr, limit);
  files.Expand(surfaces);
}

Sets ReadSets(const Workload& workload) {
  Sets sets;
  TextReader surface(workload.surface, LineEnds::kLf);
  TextReader lines(workload.lines, LineEnds::kLf);
  ReadUnfollowed(surface, sets.surfaces, kLiftedLimit);
  ReadLineFile(lines, nullptr, sets.lines, kLiftedLimit);
  return sets;
}

std::vector<Segment> SegmentsOf(const LineSet& lines) {
  std::vector<Segment> segments;
  for (const LineRecord& line : lines.lines) segments.push_back(line.segment);
  return segments;
}

// Trims every line with `trim_one`. Each iteration trims a fresh copy of
// the lines (a copy of 48 kB, the same for every pass).
template <class TrimOne>
void TrimEveryLine(benchmark::State& state, Sets& sets, TrimOne trim_one) {
  const std::vector<Segment> original = SegmentsOf(sets.lines);
  std::vector<Segment> segments;
  int trims = 0;
  for (auto _ : state) {
    segments = original;
    trims = 0;
    for (Segment& segment : segments) trims += trim_one(segment);
    benchmark::DoNotOptimize(segments.data());
  }
  state.counters["trims"] = trims;
  state.counters["pairs"] = static_cast<double>(
      sets.surfaces.triangles.size() * original.size());
}

// The plain pass over every line.
void TrimPlain(benchmark::State& state, const Workload& workload) {
  Sets sets = ReadSets(workload);
  TrimEveryLine(state, sets, [&sets](Segment& segment) {
    return PlainTrim(sets.surfaces.triangles, segment);
  });
}

// The trimmer's pass of `width` over every line, with the triangles
// prepared beforehand (see Prepare).
void TrimSetsWithWidth(benchmark::State& state, Sets sets, int width) {
  const std::optional<Trimmer> trimmer =
      Trimmer::WithWidth(width, sets.surfaces.triangles);
  if (!trimmer.has_value()) {
    state.SkipWithError("no pass of this width on this processor");
    return;
  }
  TrimEveryLine(state, sets,
                [&trimmer](Segment& segment) { return trimmer->Trim(segment); });
}

void TrimWithWidth(benchmark::State& state, const Workload& workload,
                   int width) {
  TrimSetsWithWidth(state, ReadSets(workload), width);
}

// The tool's pass with --split (Trimmer::Cut with CutMode::kSplit) of
// `width` over every line, the pieces of every line gathered as the tool
// gathers them; or the plain split (PlainCut) where `width` is 0.
void Split(benchmark::State& state, const Workload& workload, int width) {
  const Sets sets = ReadSets(workload);
  const std::vector<Segment> lines = SegmentsOf(sets.lines);
  std::optional<Trimmer> trimmer;
  if (width != 0) {
    trimmer = Trimmer::WithWidth(width, sets.surfaces.triangles);
    if (!trimmer.has_value()) {
      state.SkipWithError("no pass of this width on this processor");
      return;
    }
  }
  LineCut cut;
  std::vector<Segment> pieces;
  pieces.reserve(lines.size());
  std::int64_t crossings = 0;
  for (auto _ : state) {
    pieces.clear();
    crossings = 0;
    for (const Segment& line : lines) {
      crossings += trimmer.has_value()
                       ? trimmer->Cut(line, CutMode::kSplit, cut)
                       : PlainCut(sets.surfaces.triangles, line,
                                  CutMode::kSplit,
                                  CrossingRule::kCrossOrTouch, cut);
      pieces.insert(pieces.end(), cut.pieces.begin(), cut.pieces.end());
    }
    benchmark::DoNotOptimize(pieces.data());
  }
  state.counters["crossings"] = static_cast<double>(crossings);
  state.counters["pieces"] = static_cast<double>(pieces.size());
}

// The trimmer's pass of `width` on "realistic-x100", made when first run
// (it takes a second or two) and kept to the end: no plain pass, which
// would test ten billion pairs.
void TrimLarge(benchmark::State& state, int width) {
  static const Workload workload = MakeWorkload("realistic-x100");
  TrimWithWidth(state, workload, width);
}

// Making the tool's trimmer: preparing the triangles, with its allocation.
void Prepare(benchmark::State& state, const Workload& workload) {
  const Sets sets = ReadSets(workload);
  for (auto _ : state) {
    const Trimmer trimmer(sets.surfaces.triangles);
    benchmark::DoNotOptimize(&trimmer);
  }
  state.counters["triangles"] =
      static_cast<double>(sets.surfaces.triangles.size());
}

void PrepareLarge(benchmark::State& state) {
  static const Workload workload = MakeWorkload("realistic-x100");
  Prepare(state, workload);
}

// Reads the part `library`/parts/`part` and every file it refers to, and
// places their triangles in `surfaces`, as the tool does with --library:
// SurfaceFiles::Load, then Expand. Returns the number of files read, or 0
// with `error` set.
std::size_t ResolveSurfaces(const std::string& library, const std::string& part,
                            SurfaceSet& surfaces, std::string& error) {
  const std::string path = library + "/parts/" + part;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      OpenFile(path.c_str(), /*for_writing=*/false), &std::fclose);
  if (!file) {
    error = "skipped: can't open " + path;
    return 0;
  }
  TextReader reader(file.get());
  LibraryFolders folders(path, library);
  SurfaceFiles surface_files;
  if (surface_files.Load(reader, path, &folders, kLiftedLimit).status !=
          LoadStatus::kOk ||
      surface_files.Expand(surfaces) != ReadResult::kOk) {
    error = "skipped: can't resolve " + path;
    return 0;
  }
  return surface_files.SubfilePaths().size() + 1;
}

constexpr const char* kNoLibrary =
    "skipped: no LDraw library (--library=DIR or VANTREL_LDRAW_LIBRARY)";

// Resolving a part's sub-files (ResolveSurfaces), the files read anew each
// time (from the operating system's cache after the first).
void ResolvePart(benchmark::State& state, const std::string& library,
                 const std::string& part) {
  if (library.empty()) {
    state.SkipWithError(kNoLibrary);
    return;
  }
  std::size_t files = 0, triangles = 0;
  for (auto _ : state) {
    SurfaceSet surfaces;
    std::string error;
    files = ResolveSurfaces(library, part, surfaces, error);
    if (files == 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(surfaces.triangles.data());
    triangles = surfaces.triangles.size();
  }
  state.counters["files"] = static_cast<double>(files);
  state.counters["triangles"] = static_cast<double>(triangles);
}

// A real part and its own edge lines (MakePartEdges), both resolved
// through the library; made when first asked for and kept to the end.
// Null, with the state skipped, when they can't be made.
const Sets* PartSets(benchmark::State& state, const std::string& library,
                     const std::string& part) {
  if (library.empty()) {
    state.SkipWithError(kNoLibrary);
    return nullptr;
  }
  struct Scene {
    bool made = false;
    std::string error;
    Sets sets;
  };
  static std::map<std::string, Scene> scenes;
  Scene& scene = scenes[part];
  if (!scene.made) {
    scene.made = true;
    if (ResolveSurfaces(library, part, scene.sets.surfaces, scene.error) != 0) {
      const PartEdges edges = MakePartEdges(library, part, scene.error);
      TextReader in(edges.lines, LineEnds::kLf);
      ReadLineFile(in, nullptr, scene.sets.lines, kLiftedLimit);
    }
  }
  if (!scene.error.empty()) {
    state.SkipWithError(scene.error.c_str());
    return nullptr;
  }
  return &scene.sets;
}

// The trimmer's pass of `width` on a real part against its own edge lines.
void TrimPart(benchmark::State& state, const std::string& library,
              const std::string& part, int width) {
  if (const Sets* sets = PartSets(state, library, part))
    TrimSetsWithWidth(state, *sets, width);
}

// The tool's pass over every line as the tool's LinePass runs it
// (CutEveryLine: the tool's width, the pieces gathered, the lines changed
// counted by the tool's comparison, a dot a line, here into a string) on
// `threads` threads, the triangles prepared beforehand.
// Timed by the clock on the wall, not by the processor time of the calling
// thread.
void CutSetsOnThreads(benchmark::State& state, const Sets& sets, int threads) {
  const Trimmer trimmer(sets.surfaces.triangles);
  std::string dots;
  const LineProgress progress = [&dots](std::size_t n) {
    dots.append(std::string(n, '.'));
  };
  LargeVector<LinePiece> pieces;
  pieces.reserve(sets.lines.lines.size());
  std::int64_t trims = 0;
  for (auto _ : state) {
    dots.clear();
    pieces.clear();
    trims = CutEveryLine(trimmer, sets.lines.lines, CutMode::kShorten, threads,
                         progress, WrittenAlike, pieces)
                .trims;
    benchmark::DoNotOptimize(pieces.data());
  }
  state.counters["trims"] = static_cast<double>(trims);
  state.counters["threads"] = threads;
}

void CutOnThreads(benchmark::State& state, const Workload& workload,
                  int threads) {
  CutSetsOnThreads(state, ReadSets(workload), threads);
}

void CutLargeOnThreads(benchmark::State& state, int threads) {
  static const Sets sets = ReadSets(MakeWorkload("realistic-x100"));
  CutSetsOnThreads(state, sets, threads);
}

void CutPartOnThreads(benchmark::State& state, const std::string& library,
                      const std::string& part, int threads) {
  if (const Sets* sets = PartSets(state, library, part))
    CutSetsOnThreads(state, *sets, threads);
}

void ReadLines(benchmark::State& state, const Workload& workload) {
  LineSet lines;
  lines.lines.reserve(kLineLimit);
  for (auto _ : state) {
    lines.lines.clear();
    TextReader in(workload.lines, LineEnds::kLf);
    ReadLineFile(in, nullptr, lines);
    benchmark::DoNotOptimize(lines.lines.data());
  }
  state.counters["lines"] = static_cast<double>(lines.lines.size());
}

void ReadSurfaces(benchmark::State& state, const Workload& workload) {
  SurfaceSet surfaces;
  surfaces.triangles.reserve(kTriangleLimit);
  for (auto _ : state) {
    surfaces.triangles.clear();
    TextReader in(workload.surface, LineEnds::kLf);
    ReadUnfollowed(in, surfaces, kTriangleLimit);
    benchmark::DoNotOptimize(surfaces.triangles.data());
  }
  state.counters["triangles"] = static_cast<double>(surfaces.triangles.size());
}

// The trimmed line file of 1000 lines: 6000 coordinates.
void WriteLines(benchmark::State& state, const Workload& workload) {
  const Sets sets = ReadSets(workload);
  std::vector<LinePiece> pieces;
  for (std::size_t i = 0; i < sets.lines.lines.size(); ++i)
    pieces.push_back({sets.lines.lines[i].segment, i});
  std::string text;
  for (auto _ : state) {
    text.clear();
    TextWriter out(&text, LineEnds::kLf);
    WriteTrimmedLineFile(out, sets.lines, pieces, "surface.ldr", "lines.ldr",
                         "trimmed.ldr");
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() *
                                                    text.size()));
}

// The 6000 coordinates alone.
void FormatCoordinates(benchmark::State& state, const Workload& workload) {
  const Sets sets = ReadSets(workload);
  std::vector<double> values;
  for (const Segment& s : SegmentsOf(sets.lines)) {
    for (const double v : {s.p1.x, s.p1.y, s.p1.z, s.p2.x, s.p2.y, s.p2.z})
      values.push_back(v);
  }
  char text[kFixed6BufferSize];
  for (auto _ : state) {
    for (const double v : values) {
      benchmark::DoNotOptimize(FormatFixed6(v, text));
    }
  }
  state.counters["values"] = static_cast<double>(values.size());
}

// The console report, followed by the speed-ups.
class SpeedUpReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Iteration) {
        if (medians_.count(name) == 0) times_[name] = run.GetAdjustedRealTime();
      } else if (run.aggregate_name == "median") {
        medians_[name] = true;
        times_[name] = run.GetAdjustedRealTime();
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nSpeed-up of each width over the plain pass%s:\n",
                medians_.empty() ? "" : " (medians)");
    const int tools_width = Trimmer::AvailableWidths().front();
    for (const char* workload : WorkloadNames()) {
      const std::string prefix = std::string("trim/") + workload + "/";
      const auto base = times_.find(prefix + "plain");
      if (base == times_.end()) continue;
      for (const int width : Trimmer::AvailableWidths()) {
        const auto fast =
            times_.find(prefix + "width:" + std::to_string(width));
        if (fast == times_.end() || fast->second <= 0) continue;
        std::printf("  %-14s width %d%s: %6.2fx\n", workload, width,
                    width == tools_width ? " (the tool's)" : "",
                    base->second / fast->second);
      }
    }
    std::printf("\nThe split pass's time over the default pass's%s:\n",
                medians_.empty() ? "" : " (medians)");
    for (const char* workload : WorkloadNames()) {
      std::vector<std::string> passes = {"plain", "width:1"};
      if (tools_width != 1)
        passes.push_back("width:" + std::to_string(tools_width));
      for (const std::string& pass : passes) {
        const auto shorten =
            times_.find(std::string("trim/") + workload + "/" + pass);
        const auto split =
            times_.find(std::string("split/") + workload + "/" + pass);
        if (shorten == times_.end() || split == times_.end() ||
            shorten->second <= 0)
          continue;
        std::printf("  %-14s %-8s: %6.2fx\n", workload, pass.c_str(),
                    split->second / shorten->second);
      }
    }
    std::printf("\nThe pass on two threads: its speed-up over one%s:\n",
                medians_.empty() ? "" : " (medians)");
    std::vector<std::string> names(WorkloadNames().begin(),
                                   WorkloadNames().end());
    names.push_back("realistic-x100");
    names.push_back("t1031");
    for (const std::string& workload : names) {
      // Timed by the wall clock, their names end in "/real_time".
      const auto one =
          times_.find("threads/" + workload + "/threads:1/real_time");
      const auto two =
          times_.find("threads/" + workload + "/threads:2/real_time");
      if (one == times_.end() || two == times_.end() || two->second <= 0)
        continue;
      std::printf("  %-14s: %6.2fx\n", workload.c_str(),
                  one->second / two->second);
    }
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, bool> medians_;
};

// Takes --library=DIR out of the arguments, for Google Benchmark rejects
// flags it doesn't know; without it, the environment variable
// VANTREL_LDRAW_LIBRARY. Empty when neither is given.
std::string TakeLibrary(int& argc, char** argv) {
  constexpr std::string_view kFlag = "--library=";
  std::string library;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, kFlag.size()) == kFlag) {
      library = arg.substr(kFlag.size());
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (library.empty()) {
    const char* from_environment = std::getenv("VANTREL_LDRAW_LIBRARY");
    if (from_environment != nullptr) library = from_environment;
  }
  return library;
}

}  // namespace

int main(int argc, char** argv) {
  static const std::string library = TakeLibrary(argc, argv);

  // Workloads are made once and live to the end of the run.
  static std::vector<Workload> workloads;
  for (const char* name : WorkloadNames()) workloads.push_back(MakeWorkload(name));

  for (const Workload& w : workloads) {
    const std::string prefix = std::string("trim/") + w.name + "/";
    benchmark::RegisterBenchmark((prefix + "plain").c_str(), TrimPlain, w)
        ->Unit(benchmark::kMicrosecond);
    for (const int width : Trimmer::AvailableWidths()) {
      benchmark::RegisterBenchmark(
          (prefix + "width:" + std::to_string(width)).c_str(), TrimWithWidth,
          w, width)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  // The pass with --split: the plain split, the tool's width and one lane.
  const int tools_width = Trimmer::AvailableWidths().front();
  for (const Workload& w : workloads) {
    const std::string prefix = std::string("split/") + w.name + "/";
    benchmark::RegisterBenchmark((prefix + "plain").c_str(), Split, w, 0)
        ->Unit(benchmark::kMicrosecond);
    for (const int width : {tools_width, 1}) {
      benchmark::RegisterBenchmark(
          (prefix + "width:" + std::to_string(width)).c_str(), Split, w,
          width)
          ->Unit(benchmark::kMicrosecond);
      if (tools_width == 1) break;
    }
  }
  const Workload& realistic = workloads[0];
  benchmark::RegisterBenchmark("prepare/triangles", Prepare, realistic)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("read/line-file", ReadLines, realistic)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("read/surface-file", ReadSurfaces, realistic)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("write/trimmed-line-file", WriteLines, realistic)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("format/6000-coordinates", FormatCoordinates,
                               realistic)
      ->Unit(benchmark::kMicrosecond);

  // Beyond the full size: the tool's pass and the one-lane pass, the
  // pass of every build.
  for (const int width : {tools_width, 1}) {
    benchmark::RegisterBenchmark(
        ("large/realistic-x100/width:" + std::to_string(width)).c_str(),
        TrimLarge, width)
        ->Unit(benchmark::kMillisecond);
    if (tools_width == 1) break;
  }
  benchmark::RegisterBenchmark("large/realistic-x100/prepare", PrepareLarge)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("resolve/t1031", ResolvePart, library,
                               std::string("t1031.dat"))
      ->Unit(benchmark::kMillisecond);
  for (const int width : {tools_width, 1}) {
    benchmark::RegisterBenchmark(
        ("part/t1031/width:" + std::to_string(width)).c_str(), TrimPart,
        library, std::string("t1031.dat"), width)
        ->Unit(benchmark::kMillisecond);
    if (tools_width == 1) break;
  }

  // The pass as the tool runs it, on one thread and on two: the full-size
  // workloads (which the tool runs on one thread unless told otherwise),
  // realistic-x100 and t1031.
  for (const int threads : {1, 2}) {
    const std::string suffix = "/threads:" + std::to_string(threads);
    for (const Workload& w : workloads) {
      benchmark::RegisterBenchmark(
          (std::string("threads/") + w.name + suffix).c_str(), CutOnThreads,
          w, threads)
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
    }
    benchmark::RegisterBenchmark(("threads/realistic-x100" + suffix).c_str(),
                                 CutLargeOnThreads, threads)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("threads/t1031" + suffix).c_str(),
                                 CutPartOnThreads, library,
                                 std::string("t1031.dat"), threads)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SpeedUpReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
