#ifndef VANTREL_PLATFORM_OUTPUT_FILE_NATIVE_H_
#define VANTREL_PLATFORM_OUTPUT_FILE_NATIVE_H_

// What the output files' shared code (output_file.cc) asks of each
// platform, which output_file_posix.cc and output_file_win32.cc give: the
// interrupts, the temporaries' names, moves and links of files, and plain
// reads and writes of descriptors. Private to the output files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "platform/output_file.h"

// The temporaries not yet moved or removed, newest first, for an interrupt
// to remove. The list and the files on disk change together only while
// interrupts are held (InterruptsHeld), so an interrupt sees them agree.
struct PendingTemporaries {
  // Adds `output`, whose temporary was just made; the first one added
  // starts catching interrupts.
  static void Add(OutputFile& output);
  static void Remove(OutputFile& output);
  // Removes every temporary in the list; called by the interrupt handler.
  static void RemoveAll();

  static OutputFile* first;
};

// Tries for a temporary's name: a name is taken only when an earlier run,
// ended without a chance to clean up, left a file of the same process
// number behind.
inline constexpr int kNameTries = 100;

namespace native {

// The path as the system's calls take it (OutputFile::NativePath).
using Path = std::filesystem::path::string_type;

// Interrupts: SIGINT, SIGTERM and SIGHUP; on Windows Ctrl-C, Ctrl-Break
// and the console closing.

// From the first call on, an interrupt removes the pending temporaries
// before it ends the process.
void CatchInterrupts();
// Hold interrupts back, and let them in again (InterruptsHeld).
void HoldInterrupts();
void LetInterruptsIn();
// Interrupts don't stop the run from the start of the commit on; at its end
// they act as before, unless the commit succeeded (`kept`): then they
// don't until the process ends.
void StartFinishing();
void EndFinishing(bool kept);

// Paths and files.

// The text of `path` up to and including its last separator (on Windows
// also a drive-relative path's drive, "C:"): the folder its temporary goes
// in.
Path FolderPrefix(const Path& path);
// A name in `folder` that no temporary of this run had: .vantrel-PID-N.tmp.
Path TemporaryName(const Path& folder);
// The last call failed because the name it was to make exists.
bool NameTaken();
bool Exists(const Path& path);
bool RemoveFile(const Path& path);
// Moves `from` over `to`, which it replaces if it exists.
bool MoveOver(const Path& from, const Path& to);
// Fails, NameTaken(), where `to` exists.
bool MoveToNewName(const Path& from, const Path& to);
// Gives `file` the further name `name` (a hard link).
bool SecondName(const Path& file, const Path& name);
// A file of no name, open to read and write, unbuffered, gone however the
// process ends: in `folder` where it can be, else in the system's
// temporary folder. Null when none can be made.
std::FILE* AnonymousFile(const Path& folder);

// Descriptors, as the C library has them: bytes read or written (-1 after
// an error), the position moved to the start, the file cut to `size`.
int ReadSome(int fd, char* data, std::size_t size);
int WriteSome(int fd, const char* data, std::size_t size);
bool ToStart(int fd);
bool CutAt(int fd, std::uint64_t size);
void CloseDescriptor(int fd);

}  // namespace native

// Holds interrupts back while it lives; one that comes meanwhile arrives
// when it ends. Never nested.
class InterruptsHeld {
 public:
  InterruptsHeld() { native::HoldInterrupts(); }
  ~InterruptsHeld() { native::LetInterruptsIn(); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

#endif  // VANTREL_PLATFORM_OUTPUT_FILE_NATIVE_H_
