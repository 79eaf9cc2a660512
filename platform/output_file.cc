#include "platform/output_file.h"

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#endif

#include "platform/text_file.h"

// The temporaries not yet moved or removed, newest first, for an interrupt
// to remove. The list and the files on disk change together only while
// interrupts are held (InterruptsHeld), so an interrupt sees them agree.
struct PendingTemporaries {
  static void Add(OutputFile& output);
  static void Remove(OutputFile& output);
  // Removes every temporary in the list; called by the interrupt handler.
  static void RemoveAll();

  static OutputFile* first;
};

OutputFile* PendingTemporaries::first = nullptr;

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

namespace {

// Tries for a temporary's name: a name is taken only when an earlier run,
// ended without a chance to clean up, left a file of the same process
// number behind.
constexpr int kNameTries = 100;

// Each temporary of a run gets a name of its own.
unsigned temporary_serial = 0;

#ifdef _WIN32

// The lock that interrupts wait for: the console's handler runs on a
// thread of its own.
SRWLOCK interrupt_lock = SRWLOCK_INIT;

class InterruptsHeld {
 public:
  InterruptsHeld() { AcquireSRWLockExclusive(&interrupt_lock); }
  ~InterruptsHeld() { ReleaseSRWLockExclusive(&interrupt_lock); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

BOOL WINAPI OnConsoleInterrupt(DWORD) {
  // The lock is never released: nothing is created or moved any more while
  // the process ends.
  AcquireSRWLockExclusive(&interrupt_lock);
  PendingTemporaries::RemoveAll();
  return FALSE;  // the next handler, the system's, ends the process
}

void CatchInterrupts() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  SetConsoleCtrlHandler(OnConsoleInterrupt, TRUE);
}

// The text of `path` up to and including its last separator, or the drive
// of a drive-relative path ("C:name"): the folder its temporary goes in.
std::wstring FolderPrefix(const std::wstring& path) {
  const std::size_t end = path.find_last_of(L"\\/:");
  return end == std::wstring::npos ? std::wstring() : path.substr(0, end + 1);
}

// The path of the file open as `handle`, symbolic links followed.
bool FinalPath(HANDLE handle, std::wstring& path) {
  const DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, 0);
  if (size == 0) return false;
  path.assign(size, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), size, 0);
  if (length == 0 || length >= size) return false;
  path.resize(length);
  return true;
}

#else

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// Blocks the interrupts while it lives; they arrive when it ends.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kInterrupts) sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~InterruptsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t saved_;
};

// Removes the temporaries, then lets the signal end the process as it
// would have without the handler (the exit status tells the signal).
void OnInterrupt(int signal) {
  PendingTemporaries::RemoveAll();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void CatchInterrupts() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  for (int signal : kInterrupts) {
    struct sigaction previous;
    // A signal ignored by whoever started the run (nohup, a background job
    // of a shell) stays ignored.
    if (sigaction(signal, nullptr, &previous) != 0 ||
        previous.sa_handler == SIG_IGN)
      continue;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    // One interrupt at a time: a second waits while the first cleans up.
    sigemptyset(&action.sa_mask);
    for (int other : kInterrupts) sigaddset(&action.sa_mask, other);
    sigaction(signal, &action, nullptr);
  }
}

std::string FolderPrefix(const std::string& path) {
  const std::size_t end = path.rfind('/');
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// Sets `end` to the path that `path` leads to through symbolic links,
// whether or not a file is there. False when the way leads through /proc:
// /dev/stdout, /dev/fd/3 and /proc/self/fd/3 stand for a file already
// open, which is written in place (what such a link reads is not always a
// path). The same bound as the system's own on links in a row: a loop of
// links is left for opening the file to report.
bool EndOfLinks(std::string path, std::string& end) {
  constexpr std::string_view kProc = "/proc/";
  constexpr int kMostLinks = 40;
  for (int link = 0; link < kMostLinks; ++link) {
    if (path.compare(0, kProc.size(), kProc) == 0) return false;
    std::error_code error;
    const std::filesystem::path target =
        std::filesystem::read_symlink(path, error);
    if (error) break;  // not a link
    path = target.is_absolute() ? target.native()
                                : FolderPrefix(path) + target.native();
  }
  end = path;
  return true;
}

#endif

}  // namespace

void PendingTemporaries::Add(OutputFile& output) {
  CatchInterrupts();
  output.next_pending_ = first;
  first = &output;
}

void PendingTemporaries::RemoveAll() {
  for (OutputFile* output = first; output != nullptr;
       output = output->next_pending_) {
#ifdef _WIN32
    // The temporary is open for deleting too: it goes when the process
    // ends and closes it.
    DeleteFileW(output->temporary_.c_str());
#else
    unlink(output->temporary_.c_str());
#endif
  }
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  {
    InterruptsHeld held;
    RemoveTemporary();
  }
  Close();
}

bool OutputFile::OpenInPlace() {
  file_ = OpenFile(path_.c_str(), /*for_writing=*/true);
  return file_ != nullptr;
}

bool OutputFile::Close() {
  if (file_ == nullptr) return true;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return closed;
}

void OutputFile::RemoveTemporary() {
  if (temporary_.empty()) return;
  Close();  // Windows deletes no file that is open
#ifdef _WIN32
  DeleteFileW(temporary_.c_str());
#else
  unlink(temporary_.c_str());
#endif
  PendingTemporaries::Remove(*this);
  temporary_.clear();
}

bool OutputFile::Move() {
  if (temporary_.empty()) return true;
#ifdef _WIN32
  const bool moved =
      MoveFileExW(temporary_.c_str(), target_.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  const bool moved = std::rename(temporary_.c_str(), target_.c_str()) == 0;
#endif
  if (!moved) {
    RemoveTemporary();
    return false;
  }
  PendingTemporaries::Remove(*this);
  temporary_.clear();
  return true;
}

#ifdef _WIN32

namespace {

// The file at `path` can be opened for writing. A file another program
// holds open may still refuse that for now; its move will tell.
bool Writable(const std::wstring& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
  const HANDLE handle = CreateFileW(
      path.c_str(), GENERIC_WRITE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(handle);
  return true;
}

}  // namespace

bool OutputFile::Create(const char* path) {
  path_ = path;
  std::wstring wide;
  if (!WidePath(path, wide)) return false;
  // Opened for no access at all, only to ask what it is.
  const HANDLE handle = CreateFileW(
      wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return OpenInPlace();
    target_ = wide;  // a new file
    return CreateTemporary(-1) || OpenInPlace();
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  const bool regular =
      GetFileType(handle) == FILE_TYPE_DISK &&
      GetFileInformationByHandle(handle, &info) != 0 &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  const bool named = regular && FinalPath(handle, target_);
  CloseHandle(handle);
  if (!named) return OpenInPlace();  // a device, or a folder (which fails)
  if (!Writable(target_, info.dwFileAttributes)) return false;
  return CreateTemporary(-1) || OpenInPlace();
}

bool OutputFile::CreateTemporary(int) {
  const std::wstring folder = FolderPrefix(target_);
  const std::wstring process = std::to_wstring(GetCurrentProcessId());
  for (int i = 0; i < kNameTries; ++i) {
    const std::wstring name = folder + L".vantrel-" + process + L"-" +
                              std::to_wstring(temporary_serial++) + L".tmp";
    InterruptsHeld held;
    // Shared for deleting, so that an interrupt can delete it while open.
    const HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return false;
    }
    temporary_ = name;
    PendingTemporaries::Add(*this);
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle),
                                   _O_WRONLY | _O_BINARY);
    if (fd == -1) {
      CloseHandle(handle);
    } else if ((file_ = _fdopen(fd, "wb")) == nullptr) {
      _close(fd);
    }
    if (file_ == nullptr) {
      RemoveTemporary();
      return false;
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);  // as OpenFile's files
    return true;
  }
  return false;
}

// A file that another program holds open without letting others delete it
// can't be replaced; MoveFileExW would fail on it.
bool OutputFile::CanReplace() const {
  if (temporary_.empty()) return true;
  const HANDLE handle = CreateFileW(
      target_.c_str(), DELETE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_FILE_NOT_FOUND;  // nothing to replace
  CloseHandle(handle);
  return true;
}

#else

bool OutputFile::Create(const char* path) {
  path_ = path;
  struct stat status;
  if (stat(path, &status) != 0) {
    // Nothing there yet, or a link to nothing: a new file where the links
    // end. Anything else is left to the opening in place, which reports it.
    if (errno != ENOENT || !EndOfLinks(path, target_)) return OpenInPlace();
    return CreateTemporary(-1) || OpenInPlace();
  }
  if (!S_ISREG(status.st_mode) || !EndOfLinks(path, target_))
    return OpenInPlace();
  // A file that can't be written is refused, as it is when opened to be
  // written: a move must not get around a permission the user set.
  const int writable = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (writable == -1) return false;
  close(writable);
  return CreateTemporary(static_cast<int>(status.st_mode & 07777)) ||
         OpenInPlace();
}

bool OutputFile::CreateTemporary(int permission_bits) {
  const std::string folder = FolderPrefix(target_);
  const std::string process = std::to_string(getpid());
  for (int i = 0; i < kNameTries; ++i) {
    const std::string name = folder + ".vantrel-" + process + "-" +
                             std::to_string(temporary_serial++) + ".tmp";
    InterruptsHeld held;
    // 0666: a new file's permissions, less the umask, as fopen gives it.
    const int fd =
        open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd == -1) {
      if (errno == EEXIST) continue;
      return false;
    }
    temporary_ = name;
    PendingTemporaries::Add(*this);
    // A file replaced keeps its permission bits.
    if (permission_bits >= 0 &&
        fchmod(fd, static_cast<mode_t>(permission_bits)) != 0) {
      close(fd);
    } else if ((file_ = fdopen(fd, "wb")) == nullptr) {
      close(fd);
    }
    if (file_ == nullptr) {
      RemoveTemporary();
      return false;
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);  // as OpenFile's files
    return true;
  }
  return false;
}

bool OutputFile::CanReplace() const { return true; }

#endif

OutputFile* CommitOutputs(std::span<OutputFile* const> outputs) {
  InterruptsHeld held;
  OutputFile* failed = nullptr;
  for (OutputFile* output : outputs) {
    if (!output->Close()) {
      failed = output;
      break;
    }
  }
  for (OutputFile* output : outputs) {
    if (failed == nullptr && !output->CanReplace()) failed = output;
  }
  for (OutputFile* output : outputs) {
    if (failed == nullptr && !output->Move()) failed = output;
  }
  if (failed != nullptr) {
    for (OutputFile* output : outputs) output->RemoveTemporary();
  }
  return failed;
}
