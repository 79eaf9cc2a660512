#ifndef VANTREL_PLATFORM_OUTPUT_FILE_H_
#define VANTREL_PLATFORM_OUTPUT_FILE_H_

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

/// An output file that replaces what stands at its path only when the run
/// has succeeded: CommitOutputs puts every output in place at once, or none.
/// Until then, and after any failure, whatever stood at the path is as it
/// was, and nothing new is left (on an interrupt too: SIGINT, SIGTERM and
/// SIGHUP, or Ctrl-C and the console closing on Windows).
///
/// How an output is put in place, by what stands at its path:
///  - nothing, or a regular file of one name: the output is written to a new
///    temporary file beside it (`.vantrel-*.tmp`), which takes the replaced
///    file's permission bits, owner and group, and the commit moves it over
///    the file's name;
///  - a symbolic link: the same for the file it points to (created, if it
///    doesn't exist), so that the link keeps working;
///  - a regular file that can't be written (read-only) is refused, as
///    opening it would be;
///  - a regular file that can't be replaced so (it has other hard links, its
///    owner or group can't be given to a new file, or its folder takes no
///    new file) is written in place: its new content is held aside, in a
///    file of no name, and copied over the old content at the commit; the
///    file stays the same file, so its other names see the new content;
///  - anything else (/dev/stdout, /dev/null, a pipe, a terminal, a device)
///    and any path that leads through a process's open files (/dev/fd/N,
///    /proc/self/fd/N, /proc/PID/fd/N) is written as it comes: a move over
///    it would replace the device, or the file another program has open. A
///    descriptor of this process (/dev/stdout, /dev/fd/1) is written through
///    a copy of it, so that the output and the console share its position.
/// On Windows a replaced file keeps only what MoveFileExW keeps: the
/// temporary's own attributes and the security the folder gives a new file.
class OutputFile {
 public:
  OutputFile() = default;
  /// Discards the output.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Creates the output for `path` (UTF-8). False when it can't be created
  /// (an empty path never can): the path, as given, is what the error names.
  bool Create(const char* path);

  /// The path as given to Create.
  const char* path() const { return path_.c_str(); }

  /// The file to write to, opened as bytes and unbuffered (as OpenFile
  /// opens one); null when the output is not open.
  std::FILE* file() const { return file_; }

  /// Closes the output and removes what it made. What stood at its path is
  /// as it was, unless the output is written as it comes.
  void Discard();

 private:
  friend struct PendingTemporaries;
  friend OutputFile* CommitOutputs(std::span<OutputFile* const> outputs);

  // How the output reaches its path.
  enum class Way {
    kNone,       // not open
    kReplaced,   // a temporary beside the target, moved over it
    kHeldAside,  // held aside, then copied into the target in place
    kAsItComes,  // written to the path as it comes
  };

  // The path as the system's calls take it: UTF-16 on Windows, for the
  // wide calls; bytes elsewhere.
  using NativePath = std::filesystem::path::string_type;

  // What a temporary takes on from the file it replaces, defined by each
  // platform that has something to pass on (on Windows nothing: see above).
  struct Replaced;

  // Create, CreateTemporaryBeside and CanReplace are each platform's own
  // (output_file_posix.cc, output_file_win32.cc); the rest is shared
  // (output_file.cc).

  // The ways an output is created, by what stands at its path.
  bool OpenAsItComes();
  bool TakeAsItComes(std::FILE* file);
  bool CreateTemporaryBeside(const Replaced* replaced);
  bool HoldNewContentAside();
  bool Close();
  void Release();
  void RemoveTemporary();

  // The commit, in steps: PrepareToMove (what can fail before anything
  // changes, and the old content kept aside), MoveIntoPlace, and, after a
  // failure, Undo; Finish ends every output either way.
  bool PrepareToMove();
  bool CanReplace() const;
  bool KeepOldFileAside();
  void KeepOldContentAside();
  int Rank() const;
  bool MoveIntoPlace();
  void Undo();
  void Finish(bool committed);

  Way way_ = Way::kNone;
  std::string path_;       // as given
  NativePath target_;      // the file the output replaces or is copied into
  NativePath temporary_;   // kReplaced: the new content, until moved
  NativePath kept_;        // kReplaced: the replaced file, kept aside until
                           // the commit has succeeded
  bool kept_by_link_ = false;  // kept_ is a second name of the target
  bool moved_ = false;         // the commit has started changing the target
  std::FILE* file_ = nullptr;
  int place_ = -1;             // kHeldAside: the target, open to write
  std::FILE* saved_ = nullptr; // kHeldAside: the target's old content
  OutputFile* next_pending_ = nullptr;  // in PendingTemporaries' list
};

/// Completes the outputs: closes each one that is open and puts it in place.
/// Nothing changes unless every output closed with everything written to
/// it and every target can take it (on Windows: no other program holds it
/// open); a step that still fails puts back every output already in place.
/// From its start, interrupts no longer stop the run: they are ignored
/// while it lasts and, when it succeeds, until the process ends, so that
/// the run finishes and reports. Returns null on success; else the output
/// that failed, after every path holds what it held before and every
/// temporary is removed.
OutputFile* CommitOutputs(std::span<OutputFile* const> outputs);

#endif  // VANTREL_PLATFORM_OUTPUT_FILE_H_
