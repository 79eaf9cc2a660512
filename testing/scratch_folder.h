#ifndef VANTREL_TESTING_SCRATCH_FOLDER_H_
#define VANTREL_TESTING_SCRATCH_FOLDER_H_

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

/// A fresh, empty folder under the system's temporary folder, made the
/// working folder for a test's life; the old working folder comes back
/// and the folder goes, with all in it, at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& stem) {
    const auto tick =
        std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            (stem + "_" + std::to_string(tick));
    std::filesystem::create_directories(path_);
    old_working_folder_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchFolder() {
    std::filesystem::current_path(old_working_folder_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path old_working_folder_;
};

#endif  // VANTREL_TESTING_SCRATCH_FOLDER_H_
