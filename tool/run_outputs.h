#ifndef VANTREL_TOOL_RUN_OUTPUTS_H_
#define VANTREL_TOOL_RUN_OUTPUTS_H_

#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/output_file.h"
#include "platform/text_file.h"
#include "tool/run_error.h"

/// Where in the run an output is written, in the order the run writes them:
/// what names an output. Of two outputs that name one file, the one written
/// later is refused and named.
enum class WrittenWhen {
  kReadingLines,  // the removed-line file, as the line file is read
  kWriting,       // the trimmed file, after the pass
  kDrawing,       // the picture, last
};

/// The run's outputs, in the order they are added: the order in which they
/// are checked, created and committed. A new output is one call to Add and
/// one to Write (or Writer). Discards every output it holds when it goes.
class RunOutputs {
 public:
  /// Adds the output at `path`, written at `when` (one output a place).
  void Add(const char* path, WrittenWhen when);

  /// The first output, in order, whose path is empty (an unset shell
  /// variable, say): it names no file, so it is refused before anything is
  /// read. Then "Can't create file" with the empty path.
  PhaseResult RefuseEmptyPaths() const;

  /// The first output, in order, that names one of `inputs` or an output
  /// written before it: an output replaces what stands at its path (or,
  /// written in place, truncates it), so it is refused before any output
  /// is created. Then "Can't create file", with the hint "It names an
  /// input or another output".
  PhaseResult RefuseClashes(std::span<const std::string> inputs) const;

  /// Creates every output, in order; stops at the first that can't be
  /// created ("Can't create file"), with the hint "No such folder: <folder>"
  /// when the folder part of its path, as given, is not a folder that is
  /// there.
  PhaseResult Create();

  /// Writes the output at `when` in one go, when the run has one there:
  /// `write` is handed its writer, then what it wrote is sent on to its
  /// file ("Can't write file", naming the output, when it can't be).
  PhaseResult Write(WrittenWhen when,
                    const std::function<void(TextWriter&)>& write);

  /// For an output written alongside other work (the removed-line file, as
  /// the lines are read): its writer, null when the run has none at
  /// `when`; then Flush, which sends what was written on to its file as
  /// Write does.
  TextWriter* Writer(WrittenWhen when);
  PhaseResult Flush(WrittenWhen when);

  /// Replaces what stood at every output's path at once, or none
  /// ("Can't write file", naming the output that failed).
  PhaseResult Commit();

 private:
  struct Output {
    const char* path = nullptr;
    WrittenWhen when = WrittenWhen::kWriting;
    OutputFile file;
    std::optional<TextWriter> writer;  // flushes before the file closes
  };

  Output* Find(WrittenWhen when);

  std::deque<Output> outputs_;  // stays where it is as outputs are added
};

#endif  // VANTREL_TOOL_RUN_OUTPUTS_H_
