#include "platform/output_file.h"

#include <csignal>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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

// Set, under the lock, once the outputs are in place: the run finishes.
bool run_finishing = false;

class InterruptsHeld {
 public:
  InterruptsHeld() { AcquireSRWLockExclusive(&interrupt_lock); }
  ~InterruptsHeld() { ReleaseSRWLockExclusive(&interrupt_lock); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

BOOL WINAPI OnConsoleInterrupt(DWORD event) {
  AcquireSRWLockExclusive(&interrupt_lock);
  if (run_finishing) {
    ReleaseSRWLockExclusive(&interrupt_lock);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    // The console is closing: the run finishes meanwhile, or the system
    // ends it when it has waited long enough.
    Sleep(INFINITE);
  }
  // The lock is never released: nothing is created or moved any more while
  // the process ends.
  PendingTemporaries::RemoveAll();
  return FALSE;  // the next handler, the system's, ends the process
}

void CatchInterrupts() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  SetConsoleCtrlHandler(OnConsoleInterrupt, TRUE);
}

// Interrupts wait while the outputs are put in place; once they are,
// Ctrl-C no longer ends the run. After a failure they end it as before.
class Finishing {
 public:
  Finishing() {
    CatchInterrupts();
    AcquireSRWLockExclusive(&interrupt_lock);
  }
  ~Finishing() { ReleaseSRWLockExclusive(&interrupt_lock); }
  void Keep() { run_finishing = true; }
  Finishing(const Finishing&) = delete;
  Finishing& operator=(const Finishing&) = delete;
};

// The text of `path` up to and including its last separator, or the drive
// of a drive-relative path ("C:name"): the folder its temporary goes in.
std::wstring FolderPrefix(const std::wstring& path) {
  const std::size_t end = path.find_last_of(L"\\/:");
  return end == std::wstring::npos ? std::wstring() : path.substr(0, end + 1);
}

std::wstring TemporaryName(const std::wstring& folder) {
  return folder + L".vantrel-" + std::to_wstring(GetCurrentProcessId()) +
         L"-" + std::to_wstring(temporary_serial++) + L".tmp";
}

bool NameTaken() {
  const DWORD error = GetLastError();
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
bool RemoveFile(const std::wstring& path) {
  return DeleteFileW(path.c_str()) != 0;
}
bool MoveOver(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
// Fails, NameTaken(), where `to` exists.
bool MoveToNewName(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}
bool SecondName(const std::wstring& file, const std::wstring& name) {
  return CreateHardLinkW(name.c_str(), file.c_str(), nullptr) != 0;
}

int ReadSome(int fd, char* data, std::size_t size) {
  return _read(fd, data, static_cast<unsigned>(size));
}
int WriteSome(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(size));
}
bool ToStart(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }
bool CutAt(int fd, std::uint64_t size) {
  return _chsize_s(fd, static_cast<__int64>(size)) == 0;
}
void CloseDescriptor(int fd) { _close(fd); }

// A file of no name: deleted when closed, by the system, however the
// process ends. In `folder`, else in the user's temporary folder.
std::FILE* AnonymousFile(const std::wstring& folder) {
  std::wstring elsewhere(MAX_PATH + 1, L'\0');
  const DWORD length = GetTempPathW(static_cast<DWORD>(elsewhere.size()),
                                    elsewhere.data());
  elsewhere.resize(length <= MAX_PATH ? length : 0);
  const std::wstring* const places[] = {&folder, &elsewhere};
  for (const std::wstring* where : places) {
    for (int i = 0; i < kNameTries; ++i) {
      const HANDLE handle = CreateFileW(
          TemporaryName(*where).c_str(), GENERIC_READ | GENERIC_WRITE,
          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
          CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
          nullptr);
      if (handle == INVALID_HANDLE_VALUE) {
        if (NameTaken()) continue;
        break;
      }
      const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle),
                                     _O_RDWR | _O_BINARY);
      if (fd == -1) {
        CloseHandle(handle);
        return nullptr;
      }
      std::FILE* file = _fdopen(fd, "w+b");
      if (file == nullptr) {
        _close(fd);
        return nullptr;
      }
      std::setvbuf(file, nullptr, _IONBF, 0);  // as OpenFile's files
      return file;
    }
  }
  return nullptr;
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

// Interrupts are ignored while the outputs are put in place and, once they
// are, until the process ends; after a failure they act as before. An
// interrupt that came meanwhile is dropped: ignoring a signal discards it
// where it is pending.
class Finishing {
 public:
  Finishing() {
    InterruptsHeld held;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < std::size(kInterrupts); ++i)
      sigaction(kInterrupts[i], &ignore, &saved_[i]);
  }
  ~Finishing() {
    if (kept_) return;
    for (std::size_t i = 0; i < std::size(kInterrupts); ++i)
      sigaction(kInterrupts[i], &saved_[i], nullptr);
  }
  void Keep() { kept_ = true; }
  Finishing(const Finishing&) = delete;
  Finishing& operator=(const Finishing&) = delete;

 private:
  struct sigaction saved_[std::size(kInterrupts)];
  bool kept_ = false;
};

std::string FolderPrefix(const std::string& path) {
  const std::size_t end = path.rfind('/');
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::string TemporaryName(const std::string& folder) {
  return folder + ".vantrel-" + std::to_string(getpid()) + "-" +
         std::to_string(temporary_serial++) + ".tmp";
}

bool NameTaken() { return errno == EEXIST; }

bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}
bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }
bool MoveOver(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}
// Fails, NameTaken(), where `to` exists. The names are the process's own:
// nothing else makes one between the look and the move.
bool MoveToNewName(const std::string& from, const std::string& to) {
  if (Exists(to)) {
    errno = EEXIST;
    return false;
  }
  return MoveOver(from, to);
}
bool SecondName(const std::string& file, const std::string& name) {
  return link(file.c_str(), name.c_str()) == 0;
}

int ReadSome(int fd, char* data, std::size_t size) {
  ssize_t n;
  do {
    n = read(fd, data, size);
  } while (n == -1 && errno == EINTR);
  return static_cast<int>(n);
}
int WriteSome(int fd, const char* data, std::size_t size) {
  ssize_t n;
  do {
    n = write(fd, data, size);
  } while (n == -1 && errno == EINTR);
  return static_cast<int>(n);
}
bool ToStart(int fd) { return lseek(fd, 0, SEEK_SET) == 0; }
bool CutAt(int fd, std::uint64_t size) {
  return ftruncate(fd, static_cast<off_t>(size)) == 0;
}
void CloseDescriptor(int fd) { close(fd); }

std::string FolderOrHere(const std::string& path) {
  const std::string folder = FolderPrefix(path);
  return folder.empty() ? std::string(".") : folder;
}

// A file of no name, gone however the process ends: in `folder` where it
// takes one, else in the system's temporary folder.
std::FILE* AnonymousFile(const std::string& folder) {
  std::FILE* file = nullptr;
#ifdef O_TMPFILE
  const int fd = open(folder.empty() ? "." : folder.c_str(),
                      O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd != -1 && (file = fdopen(fd, "w+b")) == nullptr) close(fd);
#endif
  if (file == nullptr) file = std::tmpfile();
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

// The folder of `path` is one of /proc's: its entries stand for what
// processes have open (/proc/self/fd, reached by /dev/fd and /dev/stdout).
bool InProc(const std::string& path) {
  constexpr long kProcFileSystem = 0x9fa0;  // PROC_SUPER_MAGIC
  struct statfs info;
  return statfs(FolderOrHere(path).c_str(), &info) == 0 &&
         static_cast<long>(info.f_type) == kProcFileSystem;
}

enum class LinkEnd {
  kFile,         // a path of the file system
  kThroughProc,  // the way passes through /proc
  kUnreadable,   // a link on the way can't be read
};

// Sets `end` to the path that `path` leads to through symbolic links,
// whether or not a file is there, or, where the way passes through /proc,
// to the path of the entry there: /dev/stdout, /dev/fd/3 and
// /proc/self/fd/3 stand for a file already open, which is written as it
// comes (what such a link reads is not always a path). The same bound as
// the system's own on links in a row: a loop of links is left for opening
// the file to report.
LinkEnd EndOfLinks(std::string path, std::string& end) {
  constexpr int kMostLinks = 40;
  for (int link = 0; link < kMostLinks; ++link) {
    if (InProc(path)) {
      end = path;
      return LinkEnd::kThroughProc;
    }
    std::error_code error;
    const std::filesystem::path target =
        std::filesystem::read_symlink(path, error);
    if (error == std::errc::invalid_argument ||
        error == std::errc::no_such_file_or_directory)
      break;  // not a link, or nothing there
    if (error) return LinkEnd::kUnreadable;
    path = target.is_absolute() ? target.native()
                                : FolderPrefix(path) + target.native();
  }
  end = path;
  return LinkEnd::kFile;
}

// The descriptor that `path` (an entry of /proc) names, when it is one of
// this process's; else -1.
int OwnDescriptor(const std::string& path) {
  const std::string folder = FolderPrefix(path);
  const std::string name = path.substr(folder.size());
  if (name.empty() || name.size() > 9 ||
      name.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  std::error_code error;
  const std::filesystem::path real =
      std::filesystem::canonical(FolderOrHere(path), error);
  if (error ||
      real.native() != "/proc/" + std::to_string(getpid()) + "/fd")
    return -1;
  return std::stoi(name);
}

// Gives the temporary `fd` the owner, group and permission bits of the
// file it replaces; false where that is not permitted. The bits go last:
// a change of owner may clear the set-user-ID and set-group-ID bits.
bool KeepOwnerAndMode(int fd, const struct stat& replaced) {
  struct stat made;
  if (fstat(fd, &made) != 0) return false;
  if ((made.st_uid != replaced.st_uid || made.st_gid != replaced.st_gid) &&
      fchown(fd, replaced.st_uid, replaced.st_gid) != 0)
    return false;
  return fchmod(fd, replaced.st_mode & 07777) == 0;
}

#endif

// Copies the whole of `from` over `to`, from their starts, and cuts `to`
// to that length. The new content is written over the old before the rest
// is cut off, so that no more room is taken than the longer of the two.
bool CopyContent(int from, int to) {
  if (!ToStart(from) || !ToStart(to)) return false;
  std::unique_ptr<char[]> block(new char[kTextFileBlockSize]);
  std::uint64_t copied = 0;
  for (;;) {
    const int n = ReadSome(from, block.get(), kTextFileBlockSize);
    if (n == 0) break;
    if (n < 0) return false;
    for (int done = 0; done < n;) {
      const int written =
          WriteSome(to, block.get() + done, static_cast<std::size_t>(n - done));
      if (written <= 0) return false;
      done += written;
    }
    copied += static_cast<std::uint64_t>(n);
  }
  return CutAt(to, copied);
}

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
  Release();
}

bool OutputFile::OpenAsItComes() {
  file_ = OpenFile(path_.c_str(), /*for_writing=*/true);
  if (file_ == nullptr) return false;
  way_ = Way::kAsItComes;
  return true;
}

bool OutputFile::HoldAside() {
  file_ = AnonymousFile(FolderPrefix(target_));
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
  if (place_ != -1) CloseDescriptor(place_);
  place_ = -1;
  kept_.clear();
  moved_ = false;
  way_ = Way::kNone;
}

void OutputFile::RemoveTemporary() {
  if (temporary_.empty()) return;
  Close();  // Windows deletes no file that is open
  RemoveFile(temporary_);
  PendingTemporaries::Remove(*this);
  temporary_.clear();
}

// Keeps the file the temporary replaces under a temporary name beside it
// until the commit has succeeded: a second name of it where one can be
// made (the file stays where it is meanwhile), else the file itself moved
// aside.
bool OutputFile::KeepReplacedFile() {
  if (!Exists(target_)) return true;  // a new file: nothing to keep
  const NativePath folder = FolderPrefix(target_);
  for (int i = 0; i < kNameTries; ++i) {
    const NativePath name = TemporaryName(folder);
    if (SecondName(target_, name)) {
      kept_ = name;
      kept_by_link_ = true;
      return true;
    }
    if (!NameTaken()) break;
  }
  for (int i = 0; i < kNameTries; ++i) {
    const NativePath name = TemporaryName(folder);
    if (MoveToNewName(target_, name)) {
      kept_ = name;
      kept_by_link_ = false;
      return true;
    }
    if (!NameTaken()) return false;
  }
  return false;
}

bool OutputFile::Prepare() {
  switch (way_) {
    case Way::kNone:
      return true;
    case Way::kAsItComes:
      return Close();
    case Way::kReplaced:
      return Close() && CanReplace() && KeepReplacedFile();
    case Way::kHeldAside:
      if (std::fflush(file_) != 0 || std::ferror(file_)) return false;
      // The old content, to put back after a failure. A file that can't be
      // read has none: it is put in place last (Rank).
      saved_ = AnonymousFile(FolderPrefix(target_));
      if (saved_ != nullptr && !CopyContent(place_, fileno(saved_))) {
        std::fclose(saved_);
        saved_ = nullptr;
      }
      return true;
  }
  return false;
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

bool OutputFile::Move() {
  if (way_ == Way::kHeldAside) {
    moved_ = true;
    return CopyContent(fileno(file_), place_);
  }
  if (!MoveOver(temporary_, target_)) return false;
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
    if (moved_) RemoveFile(target_);  // a new file
  } else if (moved_ || !kept_by_link_) {
    // Where that fails, the old file stays under the name it was kept as.
    if (MoveOver(kept_, target_)) kept_.clear();
  }
}

void OutputFile::Finish(bool committed) {
  // Kept under a second name only: the file itself is where it was.
  if (!kept_.empty() && (committed || (kept_by_link_ && !moved_)))
    RemoveFile(kept_);
  kept_.clear();
  RemoveTemporary();
  Release();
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
  if (path_.empty()) return false;  // no file has an empty name
  std::wstring wide;
  if (!WidePath(path, wide)) return false;
  // Opened for no access at all, only to ask what it is.
  const HANDLE handle = CreateFileW(
      wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return OpenAsItComes();
    target_ = wide;  // a new file
    return CreateTemporary();
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  const bool regular =
      GetFileType(handle) == FILE_TYPE_DISK &&
      GetFileInformationByHandle(handle, &info) != 0 &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  const bool named = regular && FinalPath(handle, target_);
  CloseHandle(handle);
  if (!named) return OpenAsItComes();  // a device, or a folder (which fails)
  if (!Writable(target_, info.dwFileAttributes)) return false;
  // A file of other names as well is written in place, so that they all
  // see the new content.
  if (info.nNumberOfLinks <= 1 && CreateTemporary()) return true;
  place_ = _wopen(target_.c_str(), _O_RDWR | _O_BINARY);
  if (place_ == -1) place_ = _wopen(target_.c_str(), _O_WRONLY | _O_BINARY);
  if (place_ == -1) return false;
  return HoldAside();
}

bool OutputFile::CreateTemporary() {
  const std::wstring folder = FolderPrefix(target_);
  for (int i = 0; i < kNameTries; ++i) {
    const std::wstring name = TemporaryName(folder);
    InterruptsHeld held;
    // Shared for deleting, so that an interrupt can delete it while open.
    const HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (NameTaken()) continue;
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
    way_ = Way::kReplaced;
    return true;
  }
  return false;
}

// A file that another program holds open without letting others delete it
// can't be replaced; MoveFileExW would fail on it.
bool OutputFile::CanReplace() const {
  const HANDLE handle = CreateFileW(
      target_.c_str(), DELETE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_FILE_NOT_FOUND;  // nothing to replace
  BY_HANDLE_FILE_INFORMATION info = {};
  const bool folder = GetFileInformationByHandle(handle, &info) != 0 &&
                      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  CloseHandle(handle);
  return !folder;
}

#else

bool OutputFile::Create(const char* path) {
  path_ = path;
  if (path_.empty()) return false;  // no file has an empty name
  std::string end;
  switch (EndOfLinks(path_, end)) {
    case LinkEnd::kThroughProc:
      return OpenThroughProc(end);
    case LinkEnd::kUnreadable:
      return false;
    case LinkEnd::kFile:
      break;
  }
  target_ = end;
  struct stat status;
  if (stat(path, &status) != 0) {
    // Nothing there yet, or a link to nothing: a new file where the links
    // end. Where no temporary can be made, no new file can be.
    return errno == ENOENT && CreateTemporary(nullptr);
  }
  if (!S_ISREG(status.st_mode)) return OpenAsItComes();
  // A file that can't be written is refused, as it is when opened to be
  // written: a move must not get around a permission the user set. Open,
  // it is the place to copy the output into, if it is written in place.
  place_ = open(target_.c_str(), O_RDWR | O_CLOEXEC);
  if (place_ == -1) place_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (place_ == -1) return false;
  // A file of other names as well is written in place, so that they all
  // see the new content.
  if (status.st_nlink == 1 && CreateTemporary(&status)) {
    close(place_);
    place_ = -1;
    return true;
  }
  return HoldAside();
}

// A descriptor of this process is written through a copy of it, which
// shares its position: the console, on standard output, then writes after
// the output, not over it. A descriptor opened only for reading, or
// another process's, is opened anew by its path.
bool OutputFile::OpenThroughProc(const std::string& at) {
  const int fd = OwnDescriptor(at);
  const int flags = fd == -1 ? -1 : fcntl(fd, F_GETFL);
  if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY) return OpenAsItComes();
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy == -1) return false;
  file_ = fdopen(copy, "wb");  // opened as it is: nothing is cut
  if (file_ == nullptr) {
    close(copy);
    return false;
  }
  std::setvbuf(file_, nullptr, _IONBF, 0);  // as OpenFile's files
  way_ = Way::kAsItComes;
  return true;
}

bool OutputFile::CreateTemporary(const struct stat* replaced) {
  const std::string folder = FolderPrefix(target_);
  for (int i = 0; i < kNameTries; ++i) {
    const std::string name = TemporaryName(folder);
    InterruptsHeld held;
    // 0666: a new file's permissions, less the umask, as fopen gives it.
    const int fd =
        open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd == -1) {
      if (NameTaken()) continue;
      return false;
    }
    temporary_ = name;
    PendingTemporaries::Add(*this);
    if ((replaced == nullptr || KeepOwnerAndMode(fd, *replaced)) &&
        (file_ = fdopen(fd, "wb")) != nullptr) {
      std::setvbuf(file_, nullptr, _IONBF, 0);  // as OpenFile's files
      way_ = Way::kReplaced;
      return true;
    }
    close(fd);
    RemoveTemporary();
    return false;
  }
  return false;
}

// A folder now standing at the target takes no file moved over it; in a
// folder with the sticky bit (/tmp), only the owner of the file or of the
// folder may replace the file.
bool OutputFile::CanReplace() const {
  struct stat status;
  if (lstat(target_.c_str(), &status) != 0) return errno == ENOENT;
  if (S_ISDIR(status.st_mode)) return false;
  struct stat folder;
  if (stat(FolderOrHere(target_).c_str(), &folder) != 0) return false;
  const uid_t user = geteuid();
  return (folder.st_mode & S_ISVTX) == 0 || user == 0 ||
         user == status.st_uid || user == folder.st_uid;
}

#endif

OutputFile* CommitOutputs(std::span<OutputFile* const> outputs) {
  Finishing finishing;
  OutputFile* failed = nullptr;
  for (OutputFile* output : outputs) {
    if (!output->Prepare()) {
      failed = output;
      break;
    }
  }
  std::vector<OutputFile*> moved;
  for (int rank = 0; rank <= 2 && failed == nullptr; ++rank) {
    for (OutputFile* output : outputs) {
      if (output->Rank() != rank) continue;
      moved.push_back(output);
      if (!output->Move()) {
        failed = output;
        break;
      }
    }
  }
  if (failed != nullptr) {
    for (auto output = moved.rbegin(); output != moved.rend(); ++output)
      (*output)->Undo();
    // Those moved aside in Prepare but never moved over.
    for (OutputFile* output : outputs) {
      if (!output->moved_) output->Undo();
    }
  } else {
    finishing.Keep();
  }
  for (OutputFile* output : outputs) output->Finish(failed == nullptr);
  return failed;
}
