#include "platform/find_file.h"

#include <gtest/gtest.h>

namespace {

// '\' separates folders as '/' does, and a drive stays with its folder.
TEST(FolderOf, BackslashSeparatesFoldersToo) {
  EXPECT_EQ(FolderOf("C:\\lib\\part.dat"), "C:\\lib");
  EXPECT_EQ(FolderOf("lib/s\\part.dat"), "lib/s");
}

}  // namespace
