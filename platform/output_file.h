#ifndef VANTREL_PLATFORM_OUTPUT_FILE_H_
#define VANTREL_PLATFORM_OUTPUT_FILE_H_

#include <cstdio>
#include <span>
#include <string>

/// An output file that replaces what stands at its path only when the run
/// has succeeded. It is written to a new temporary file in the folder of
/// the file it replaces, and CommitOutputs moves it over that file's name;
/// until then, and after any failure, whatever stood at the path is as it
/// was, and the temporary is removed (on an interrupt too: SIGINT, SIGTERM
/// and SIGHUP, or Ctrl-C and the console closing on Windows).
///
/// Which file is replaced, and when an output is written in place instead:
///  - a symbolic link: the file it points to is replaced (created, if it
///    doesn't exist), so that the link keeps working;
///  - a regular file keeps its permission bits; one that can't be written
///    (read-only) is refused, as opening it would be;
///  - anything else (/dev/stdout, /dev/null, a pipe, a terminal, a device)
///    is written in place: a move over it would replace the device;
///  - where no temporary can be made in the folder (a folder that takes no
///    new file), the output is written in place, as it would have been.
/// An output written in place is opened (and truncated) by Create, as any
/// file opened for writing is.
class OutputFile {
 public:
  OutputFile() = default;
  /// Discards the output.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Creates the output for `path` (UTF-8). False when it can't be created:
  /// the path, as given, is what the error names.
  bool Create(const char* path);

  /// The path as given to Create.
  const char* path() const { return path_.c_str(); }

  /// The file to write to, opened as bytes and unbuffered (as OpenFile
  /// opens one); null when the output is not open.
  std::FILE* file() const { return file_; }

  /// Closes the output and removes its temporary, if any. An output written
  /// in place keeps what was written to it.
  void Discard();

 private:
  friend struct PendingTemporaries;
  friend OutputFile* CommitOutputs(std::span<OutputFile* const> outputs);

  bool OpenInPlace();
  bool CreateTemporary(int permission_bits);
  bool Close();
  bool CanReplace() const;
  bool Move();
  void RemoveTemporary();

#ifdef _WIN32
  using NativePath = std::wstring;  // for the wide Windows calls
#else
  using NativePath = std::string;
#endif

  std::string path_;       // as given
  NativePath target_;      // the file the temporary replaces
  NativePath temporary_;   // empty: written in place, or nothing open
  std::FILE* file_ = nullptr;
  OutputFile* next_pending_ = nullptr;  // in PendingTemporaries' list
};

/// Completes the outputs: closes each one that is open and moves each
/// temporary over the file it replaces. Nothing is moved unless every
/// output closed with everything written to it and, on Windows, every file
/// to be replaced can be (no other program holds it open): a failure
/// leaves every output as it was. Interrupts wait until the moves are
/// done. Returns null on success; else the output that failed, its
/// temporary and every other removed.
OutputFile* CommitOutputs(std::span<OutputFile* const> outputs);

#endif  // VANTREL_PLATFORM_OUTPUT_FILE_H_
