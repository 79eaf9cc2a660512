// What the platforms share of the output files: the pending temporaries,
// and the commit's steps in their order. The steps on files that differ
// between the platforms are in output_file_posix.cc and
// output_file_win32.cc, behind output_file_native.h.

#include "platform/output_file.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/output_file_native.h"
#include "platform/text_file.h"

OutputFile* PendingTemporaries::first = nullptr;

void PendingTemporaries::Add(OutputFile& output) {
  native::CatchInterrupts();
  output.next_pending_ = first;
  first = &output;
}

void PendingTemporaries::Remove(OutputFile& output) {
  for (OutputFile** link = &first; *link != nullptr;
       link = &(*link)->next_pending_) {
    if (*link == &output) {
      *link = output.next_pending_;
      output.next_pending_ = nullptr;
      return;
    }
  }
}

void PendingTemporaries::RemoveAll() {
  // On Windows the temporary is open for deleting too: it goes when the
  // process ends and closes it.
  for (OutputFile* output = first; output != nullptr;
       output = output->next_pending_)
    native::RemoveFile(output->temporary_);
}

namespace {

// Copies the whole of `from` over `to`, from their starts, and cuts `to`
// to that length. The new content is written over the old before the rest
// is cut off, so that no more room is taken than the longer of the two.
bool CopyContent(int from, int to) {
  if (!native::ToStart(from) || !native::ToStart(to)) return false;
  std::unique_ptr<char[]> block(new char[kTextFileBlockSize]);
  std::uint64_t copied = 0;
  for (;;) {
    const int n = native::ReadSome(from, block.get(), kTextFileBlockSize);
    if (n == 0) break;
    if (n < 0) return false;
    for (int done = 0; done < n;) {
      const int written = native::WriteSome(
          to, block.get() + done, static_cast<std::size_t>(n - done));
      if (written <= 0) return false;
      done += written;
    }
    copied += static_cast<std::uint64_t>(n);
  }
  return native::CutAt(to, copied);
}

// While the outputs are put in place, interrupts don't stop the run; once
// they are, they no longer do until the process ends, so that the run
// finishes and reports. After a failure they act as before.
class Finishing {
 public:
  Finishing() { native::StartFinishing(); }
  ~Finishing() { native::EndFinishing(kept_); }
  void Keep() { kept_ = true; }
  Finishing(const Finishing&) = delete;
  Finishing& operator=(const Finishing&) = delete;

 private:
  bool kept_ = false;
};

}  // namespace

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  {
    InterruptsHeld held;
    RemoveTemporary();
  }
  Release();
}

bool OutputFile::OpenAsItComes() {
  return TakeAsItComes(OpenFile(path_.c_str(), /*for_writing=*/true));
}

// `file`, open to write, is the output, written to the path as it comes.
bool OutputFile::TakeAsItComes(std::FILE* file) {
  file_ = file;
  if (file_ == nullptr) return false;
  way_ = Way::kAsItComes;
  return true;
}

// The output goes to a file of no name, to be copied over the target's
// content at the commit; place_ is the target, open to write.
bool OutputFile::HoldNewContentAside() {
  file_ = native::AnonymousFile(native::FolderPrefix(target_));
  if (file_ == nullptr) {
    Release();
    return false;
  }
  way_ = Way::kHeldAside;
  return true;
}

bool OutputFile::Close() {
  if (file_ == nullptr) return true;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return closed;
}

void OutputFile::Release() {
  Close();
  if (saved_ != nullptr) std::fclose(saved_);
  saved_ = nullptr;
  if (place_ != -1) native::CloseDescriptor(place_);
  place_ = -1;
  kept_.clear();
  moved_ = false;
  way_ = Way::kNone;
}

void OutputFile::RemoveTemporary() {
  if (temporary_.empty()) return;
  Close();  // Windows deletes no file that is open
  native::RemoveFile(temporary_);
  PendingTemporaries::Remove(*this);
  temporary_.clear();
}

bool OutputFile::PrepareToMove() {
  switch (way_) {
    case Way::kNone:
      return true;
    case Way::kAsItComes:
      return Close();
    case Way::kReplaced:
      return Close() && CanReplace() && KeepOldFileAside();
    case Way::kHeldAside:
      if (std::fflush(file_) != 0 || std::ferror(file_)) return false;
      KeepOldContentAside();
      return true;
  }
  return false;
}

// Keeps the file the temporary replaces under a temporary name beside it
// until the commit has succeeded: a second name of it where one can be
// made (the file stays where it is meanwhile), else the file itself moved
// aside.
bool OutputFile::KeepOldFileAside() {
  if (!native::Exists(target_)) return true;  // a new file: nothing to keep
  const NativePath folder = native::FolderPrefix(target_);
  for (int i = 0; i < kNameTries; ++i) {
    const NativePath name = native::TemporaryName(folder);
    if (native::SecondName(target_, name)) {
      kept_ = name;
      kept_by_link_ = true;
      return true;
    }
    if (!native::NameTaken()) break;
  }
  for (int i = 0; i < kNameTries; ++i) {
    const NativePath name = native::TemporaryName(folder);
    if (native::MoveToNewName(target_, name)) {
      kept_ = name;
      kept_by_link_ = false;
      return true;
    }
    if (!native::NameTaken()) return false;
  }
  return false;
}

// Copies the target's old content to a file of no name, to put back after
// a failure. A file that can't be read has none: it is put in place last
// (Rank).
void OutputFile::KeepOldContentAside() {
  saved_ = native::AnonymousFile(native::FolderPrefix(target_));
  if (saved_ != nullptr && !CopyContent(place_, fileno(saved_))) {
    std::fclose(saved_);
    saved_ = nullptr;
  }
}

// The order outputs are put in place, the lowest first; -1: nothing to put
// in place. Copies, the likeliest to fail (a full disk), come first, and
// one that can't be undone last, after every other has succeeded.
int OutputFile::Rank() const {
  switch (way_) {
    case Way::kHeldAside:
      return saved_ != nullptr ? 0 : 2;
    case Way::kReplaced:
      return 1;
    default:
      return -1;
  }
}

bool OutputFile::MoveIntoPlace() {
  if (way_ == Way::kHeldAside) {
    moved_ = true;
    return CopyContent(fileno(file_), place_);
  }
  if (!native::MoveOver(temporary_, target_)) return false;
  moved_ = true;
  PendingTemporaries::Remove(*this);
  temporary_.clear();
  return true;
}

void OutputFile::Undo() {
  if (way_ == Way::kHeldAside) {
    if (moved_ && saved_ != nullptr) CopyContent(fileno(saved_), place_);
    return;
  }
  if (way_ != Way::kReplaced) return;
  if (kept_.empty()) {
    if (moved_) native::RemoveFile(target_);  // a new file
  } else if (moved_ || !kept_by_link_) {
    // Where that fails, the old file stays under the name it was kept as.
    if (native::MoveOver(kept_, target_)) kept_.clear();
  }
}

void OutputFile::Finish(bool committed) {
  // Kept under a second name only: the file itself is where it was.
  if (!kept_.empty() && (committed || (kept_by_link_ && !moved_)))
    native::RemoveFile(kept_);
  kept_.clear();
  RemoveTemporary();
  Release();
}

OutputFile* CommitOutputs(std::span<OutputFile* const> outputs) {
  Finishing finishing;
  OutputFile* failed = nullptr;
  for (OutputFile* output : outputs) {
    if (!output->PrepareToMove()) {
      failed = output;
      break;
    }
  }
  std::vector<OutputFile*> moved;
  for (int rank = 0; rank <= 2 && failed == nullptr; ++rank) {
    for (OutputFile* output : outputs) {
      if (output->Rank() != rank) continue;
      moved.push_back(output);
      if (!output->MoveIntoPlace()) {
        failed = output;
        break;
      }
    }
  }
  if (failed != nullptr) {
    for (auto output = moved.rbegin(); output != moved.rend(); ++output)
      (*output)->Undo();
    // Those moved aside in PrepareToMove but never moved over.
    for (OutputFile* output : outputs) {
      if (!output->moved_) output->Undo();
    }
  } else {
    finishing.Keep();
  }
  for (OutputFile* output : outputs) output->Finish(failed == nullptr);
  return failed;
}
