#ifndef VANTREL_TOOL_RUN_OUTPUTS_H_
#define VANTREL_TOOL_RUN_OUTPUTS_H_

#include <deque>
#include <optional>
#include <span>
#include <string>

#include "platform/output_file.h"
#include "platform/text_file.h"
#include "tool/run_error.h"

/// An output of the run: its path, its file and the file's writer (which
/// flushes before the file closes).
struct Output {
  const char* path = nullptr;
  /// When the run writes it among the others: of two outputs that name one
  /// file, the one written later is refused and named.
  int written = 0;
  OutputFile file;
  std::optional<TextWriter> writer;
};

/// The run's outputs, in the order they are checked, created and
/// committed. Each loop over the outputs is here, so that an output is one
/// call to Add. Discards every output it holds when it goes.
class RunOutputs {
 public:
  /// Adds the output at `path`, written `written`-th among the outputs.
  Output& Add(const char* path, int written);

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
  /// created ("Can't create file").
  PhaseResult Create();

  /// Replaces what stood at every output's path at once, or none
  /// ("Can't write file", naming the output that failed).
  PhaseResult Commit();

 private:
  std::deque<Output> outputs_;  // stays where it is as outputs are added
};

#endif  // VANTREL_TOOL_RUN_OUTPUTS_H_
