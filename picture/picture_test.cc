#include "picture/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

}  // namespace
