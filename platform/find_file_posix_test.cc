#include "platform/find_file.h"

#include <gtest/gtest.h>

namespace {

// '\' is a name's character here, not a separator.
TEST(FolderOf, BackslashIsPartOfAName) {
  EXPECT_EQ(FolderOf("lib/s\\part.dat"), "lib");
}

}  // namespace
