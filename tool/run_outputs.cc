#include "tool/run_outputs.h"

#include <string>
#include <vector>

#include "platform/find_file.h"
#include "platform/path_kind.h"
#include "platform/same_file.h"

namespace {

// "Can't create file" for the output at `path`, with the reason where it
// is plain: its folder, as given, is not there (missing, a name on the way
// to it missing or a file, or itself a file). Where that can't be told, or
// the folder is there, it says no more.
RunError CantCreateOutput(const char* path) {
  RunError error = CantCreate(path);
  const std::string folder = FolderOf(path);
  if (folder.empty()) return error;  // the working folder
  const PathKind kind = KindOfPath(folder.c_str());
  if (kind == PathKind::kNothing || kind == PathKind::kOther)
    error.hint = "No such folder: " + folder + "\n";
  return error;
}

RunError Clash(const char* path) {
  RunError error = CantCreate(path);
  error.hint = "It names an input or another output\n";
  return error;
}

}  // namespace

void RunOutputs::Add(const char* path, WrittenWhen when) {
  Output& output = outputs_.emplace_back();
  output.path = path;
  output.when = when;
}

PhaseResult RunOutputs::RefuseEmptyPaths() const {
  for (const Output& output : outputs_)
    if (*output.path == '\0') return CantCreate(output.path);
  return std::nullopt;
}

PhaseResult RunOutputs::RefuseClashes(
    std::span<const std::string> inputs) const {
  for (const Output& output : outputs_) {
    for (const std::string& input : inputs)
      if (SameFile(output.path, input.c_str())) return Clash(output.path);
    for (const Output& other : outputs_)
      if (other.when < output.when && SameFile(output.path, other.path))
        return Clash(output.path);
  }
  return std::nullopt;
}

PhaseResult RunOutputs::Create() {
  for (Output& output : outputs_) {
    if (!output.file.Create(output.path)) return CantCreateOutput(output.path);
    output.writer.emplace(output.file.file());
  }
  return std::nullopt;
}

RunOutputs::Output* RunOutputs::Find(WrittenWhen when) {
  for (Output& output : outputs_)
    if (output.when == when) return &output;
  return nullptr;
}

TextWriter* RunOutputs::Writer(WrittenWhen when) {
  Output* output = Find(when);
  return output != nullptr && output->writer ? &*output->writer : nullptr;
}

PhaseResult RunOutputs::Write(WrittenWhen when,
                              const std::function<void(TextWriter&)>& write) {
  if (TextWriter* writer = Writer(when)) write(*writer);
  return Flush(when);
}

PhaseResult RunOutputs::Flush(WrittenWhen when) {
  Output* output = Find(when);
  if (output == nullptr || !output->writer) return std::nullopt;
  if (!output->writer->Flush()) return CantWrite(output->path);
  return std::nullopt;
}

PhaseResult RunOutputs::Commit() {
  std::vector<OutputFile*> files;
  for (Output& output : outputs_) {
    output.writer.reset();
    files.push_back(&output.file);
  }
  if (const OutputFile* failed = CommitOutputs(files))
    return CantWrite(failed->path());
  return std::nullopt;
}
