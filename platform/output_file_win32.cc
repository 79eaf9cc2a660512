// The output files on Windows: the console's interrupts, wide paths, and
// the ways an output is created, by what stands at its path.

#include "platform/output_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/output_file_native.h"
#include "platform/text_file.h"

namespace {

// The lock that interrupts wait for: the console's handler runs on a
// thread of its own.
SRWLOCK interrupt_lock = SRWLOCK_INIT;

// Set, under the lock, once the outputs are in place: the run finishes.
bool run_finishing = false;

// Each temporary of a run gets a name of its own.
unsigned temporary_serial = 0;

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

namespace native {

void CatchInterrupts() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  SetConsoleCtrlHandler(OnConsoleInterrupt, TRUE);
}

// The console's handler waits for the lock.
void HoldInterrupts() { AcquireSRWLockExclusive(&interrupt_lock); }
void LetInterruptsIn() { ReleaseSRWLockExclusive(&interrupt_lock); }

// Interrupts wait while the outputs are put in place; once they are,
// Ctrl-C no longer ends the run. After a failure they end it as before.
void StartFinishing() {
  CatchInterrupts();
  AcquireSRWLockExclusive(&interrupt_lock);
}

void EndFinishing(bool kept) {
  if (kept) run_finishing = true;
  ReleaseSRWLockExclusive(&interrupt_lock);
}

Path FolderPrefix(const Path& path) {
  const std::size_t end = path.find_last_of(L"\\/:");
  return end == std::wstring::npos ? std::wstring() : path.substr(0, end + 1);
}

Path TemporaryName(const Path& folder) {
  return folder + L".vantrel-" + std::to_wstring(GetCurrentProcessId()) +
         L"-" + std::to_wstring(temporary_serial++) + L".tmp";
}

bool NameTaken() {
  const DWORD error = GetLastError();
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

bool Exists(const Path& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
bool RemoveFile(const Path& path) { return DeleteFileW(path.c_str()) != 0; }
bool MoveOver(const Path& from, const Path& to) {
  return MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
bool MoveToNewName(const Path& from, const Path& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}
bool SecondName(const Path& file, const Path& name) {
  return CreateHardLinkW(name.c_str(), file.c_str(), nullptr) != 0;
}

// Deleted when closed, by the system, however the process ends; in the
// user's temporary folder where `folder` takes none.
std::FILE* AnonymousFile(const Path& folder) {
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

}  // namespace native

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
    return CreateTemporaryBeside(nullptr);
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
  if (info.nNumberOfLinks <= 1 && CreateTemporaryBeside(nullptr)) return true;
  place_ = _wopen(target_.c_str(), _O_RDWR | _O_BINARY);
  if (place_ == -1) place_ = _wopen(target_.c_str(), _O_WRONLY | _O_BINARY);
  if (place_ == -1) return false;
  return HoldNewContentAside();
}

// The temporary takes nothing on from the file it replaces (Replaced is
// not defined here): the move keeps the temporary's own attributes and the
// security the folder gives a new file.
bool OutputFile::CreateTemporaryBeside(const Replaced*) {
  const std::wstring folder = native::FolderPrefix(target_);
  for (int i = 0; i < kNameTries; ++i) {
    const std::wstring name = native::TemporaryName(folder);
    InterruptsHeld held;
    // Shared for deleting, so that an interrupt can delete it while open.
    const HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (native::NameTaken()) continue;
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
