#include "platform/path_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A name longer than the file system takes (255 bytes): the system refuses
// the question, so whether anything is there can't be told.
TEST(KindOfPath, NameTooLongCantBeTold) {
  const std::string name(300, 'n');
  EXPECT_EQ(KindOfPath(name.c_str()), PathKind::kUnknown);
}

}  // namespace
