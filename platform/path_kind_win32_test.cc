#include "platform/path_kind.h"

#include <gtest/gtest.h>

namespace {

// A path that is not UTF-8 can't be turned into a Windows path at all, so
// whether anything is there can't be told.
TEST(KindOfPath, PathNotUtf8CantBeTold) {
  EXPECT_EQ(KindOfPath("caf\xe9"), PathKind::kUnknown);
}

}  // namespace
