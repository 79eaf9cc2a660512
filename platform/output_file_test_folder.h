#ifndef VANTREL_PLATFORM_OUTPUT_FILE_TEST_FOLDER_H_
#define VANTREL_PLATFORM_OUTPUT_FILE_TEST_FOLDER_H_

// The fixture of the output file tests, shared by output_file_test.cc and
// the platforms' own (output_file_posix_test.cc, output_file_win32_test.cc).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

#include "platform/output_file.h"

// A fresh folder, the working folder while the test runs.
class OutputFileTest : public testing::Test {
 protected:
  // The permission bits of the file an output replaces, where they are kept.
  static constexpr std::filesystem::perms kOldPermissions =
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
      std::filesystem::perms::group_read;

  // Whether a replaced file keeps its permission bits, and a file written
  // in place its own; defined by each platform's test file.
  static const bool kPermissionBitsKept;

  void SetUp() override {
    const auto tick =
        std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = std::filesystem::temp_directory_path() /
              ("vantrel_output_file_" + std::to_string(tick));
    std::filesystem::create_directories(folder_);
    old_working_folder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }

  void TearDown() override {
    std::filesystem::current_path(old_working_folder_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static void Write(const std::filesystem::path& path,
                    const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  static bool WriteAll(OutputFile& output, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), output.file()) ==
           text.size();
  }

  // Every name in the folder, those in sub-folders as "sub/name"; links
  // are listed, not followed.
  static std::set<std::string> Listing() {
    std::set<std::string> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::recursive_directory_iterator("."))
      names.insert(entry.path().lexically_relative(".").generic_string());
    return names;
  }

  std::filesystem::path folder_;
  std::filesystem::path old_working_folder_;
};

#endif  // VANTREL_PLATFORM_OUTPUT_FILE_TEST_FOLDER_H_
