// The output files on Linux (POSIX): signals, paths of bytes, and the
// ways an output is created, by what stands at its path.

#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/output_file_native.h"

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// The signal mask before InterruptsHeld, put back when it ends. The
// output files are made, discarded and committed on one thread (the
// pending list is not shared either), and holds never nest: one is
// enough.
sigset_t mask_before_hold;

// The interrupts' actions before the commit, put back after a failure.
struct sigaction actions_before_finishing[std::size(kInterrupts)];

// Each temporary of a run gets a name of its own.
unsigned temporary_serial = 0;

// Removes the temporaries, then lets the signal end the process as it
// would have without the handler (the exit status tells the signal).
void OnInterrupt(int signal) {
  PendingTemporaries::RemoveAll();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

std::string FolderOrHere(const std::string& path) {
  const std::string folder = native::FolderPrefix(path);
  return folder.empty() ? std::string(".") : folder;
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
                                : native::FolderPrefix(path) + target.native();
  }
  end = path;
  return LinkEnd::kFile;
}

// The descriptor that `path` (an entry of /proc) names, when it is one of
// this process's; else -1.
int OwnDescriptor(const std::string& path) {
  const std::string folder = native::FolderPrefix(path);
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

// The descriptor of this process that `path` (an entry of /proc) names,
// when it is open to write; else -1: a descriptor opened only for reading,
// or another process's, is opened anew by its path.
int OwnWritableDescriptor(const std::string& path) {
  const int fd = OwnDescriptor(path);
  const int flags = fd == -1 ? -1 : fcntl(fd, F_GETFL);
  if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY) return -1;
  return fd;
}

// A copy of the descriptor `fd`, opened as it is (nothing is cut) and
// unbuffered; null when it can't be made.
std::FILE* CopyToWrite(int fd) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy == -1) return nullptr;
  std::FILE* file = fdopen(copy, "wb");
  if (file == nullptr) {
    close(copy);
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);  // as OpenFile's files
  return file;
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

}  // namespace

namespace native {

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

// Blocks the interrupts; they arrive when unblocked.
void HoldInterrupts() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kInterrupts) sigaddset(&set, signal);
  sigprocmask(SIG_BLOCK, &set, &mask_before_hold);
}

void LetInterruptsIn() { sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr); }

// Interrupts are ignored while the outputs are put in place and, once they
// are, until the process ends; after a failure they act as before. An
// interrupt that came meanwhile is dropped: ignoring a signal discards it
// where it is pending.
void StartFinishing() {
  InterruptsHeld held;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (std::size_t i = 0; i < std::size(kInterrupts); ++i)
    sigaction(kInterrupts[i], &ignore, &actions_before_finishing[i]);
}

void EndFinishing(bool kept) {
  if (kept) return;
  for (std::size_t i = 0; i < std::size(kInterrupts); ++i)
    sigaction(kInterrupts[i], &actions_before_finishing[i], nullptr);
}

Path FolderPrefix(const Path& path) {
  const std::size_t end = path.rfind('/');
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

Path TemporaryName(const Path& folder) {
  return folder + ".vantrel-" + std::to_string(getpid()) + "-" +
         std::to_string(temporary_serial++) + ".tmp";
}

bool NameTaken() { return errno == EEXIST; }

bool Exists(const Path& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}
bool RemoveFile(const Path& path) { return unlink(path.c_str()) == 0; }
bool MoveOver(const Path& from, const Path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}
// The names are the process's own: nothing else makes one between the
// look and the move.
bool MoveToNewName(const Path& from, const Path& to) {
  if (Exists(to)) {
    errno = EEXIST;
    return false;
  }
  return MoveOver(from, to);
}
bool SecondName(const Path& file, const Path& name) {
  return link(file.c_str(), name.c_str()) == 0;
}

std::FILE* AnonymousFile(const Path& folder) {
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

}  // namespace native

// The file the temporary replaces, whose owner, group and permission bits
// it takes on.
struct OutputFile::Replaced {
  struct stat status;
};

bool OutputFile::Create(const char* path) {
  path_ = path;
  if (path_.empty()) return false;  // no file has an empty name
  std::string end;
  switch (EndOfLinks(path_, end)) {
    case LinkEnd::kThroughProc: {
      // A descriptor of this process is written through a copy of it,
      // which shares its position: the console, on standard output, then
      // writes after the output, not over it.
      const int own = OwnWritableDescriptor(end);
      if (own == -1) return OpenAsItComes();
      return TakeAsItComes(CopyToWrite(own));
    }
    case LinkEnd::kUnreadable:
      return false;
    case LinkEnd::kFile:
      break;
  }
  target_ = end;
  Replaced replaced;
  if (stat(path, &replaced.status) != 0) {
    // Nothing there yet, or a link to nothing: a new file where the links
    // end. Where no temporary can be made, no new file can be.
    return errno == ENOENT && CreateTemporaryBeside(nullptr);
  }
  if (!S_ISREG(replaced.status.st_mode)) return OpenAsItComes();
  // A file that can't be written is refused, as it is when opened to be
  // written: a move must not get around a permission the user set. Open,
  // it is the place to copy the output into, if it is written in place.
  place_ = open(target_.c_str(), O_RDWR | O_CLOEXEC);
  if (place_ == -1) place_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (place_ == -1) return false;
  // A file of other names as well is written in place, so that they all
  // see the new content.
  if (replaced.status.st_nlink == 1 && CreateTemporaryBeside(&replaced)) {
    close(place_);
    place_ = -1;
    return true;
  }
  return HoldNewContentAside();
}

bool OutputFile::CreateTemporaryBeside(const Replaced* replaced) {
  const std::string folder = native::FolderPrefix(target_);
  for (int i = 0; i < kNameTries; ++i) {
    const std::string name = native::TemporaryName(folder);
    InterruptsHeld held;
    // 0666: a new file's permissions, less the umask, as fopen gives it.
    const int fd =
        open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd == -1) {
      if (native::NameTaken()) continue;
      return false;
    }
    temporary_ = name;
    PendingTemporaries::Add(*this);
    if ((replaced == nullptr || KeepOwnerAndMode(fd, replaced->status)) &&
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
