#include "platform/environment.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "testing/case_table.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace {

constexpr const char* kName = "VANTREL_ENVIRONMENT_TEST";

// Sets the variable (value in UTF-8; null: unset) as a script would: on
// Windows through the wide call, so that the read's conversion is what is
// tested.
void SetVariable(const char* value) {
#ifdef _WIN32
  std::wstring wide;
  if (value != nullptr) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, value, -1, nullptr, 0);
    wide.resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, value, -1, wide.data(), n);
    wide.pop_back();  // the terminating NUL
  }
  SetEnvironmentVariableW(L"VANTREL_ENVIRONMENT_TEST",
                          value != nullptr ? wide.c_str() : nullptr);
#else
  if (value != nullptr)
    setenv(kName, value, 1);
  else
    unsetenv(kName);
#endif
}

struct EnvironmentCase {
  const char* name;
  const char* value;  // null: not set
  std::string expected;
};

const EnvironmentCase kEnvironmentCases[] = {
    {"unset", nullptr, ""},
    {"empty", "", ""},
    {"folder_with_space", "ldraw lib/parts", "ldraw lib/parts"},
    {"non_ascii", "C:/Bibliothek Gr\xc3\xbcn/\xe2\x82\xac",
     "C:/Bibliothek Gr\xc3\xbcn/\xe2\x82\xac"},
};

class EnvironmentTest : public testing::TestWithParam<EnvironmentCase> {
 protected:
  void TearDown() override { SetVariable(nullptr); }
};

VANTREL_CASE_TABLE(EnvironmentTest, EnvironmentCase, kEnvironmentCases);

TEST_P(EnvironmentTest, ReadsTheValueInUtf8) {
  const EnvironmentCase& c = GetParam();
  SetVariable(c.value);
  EXPECT_EQ(EnvironmentVariable(kName), c.expected);
}

// Another variable's value is not taken.
TEST(EnvironmentVariable, OnlyTheOneNamed) {
  SetVariable("x");
  EXPECT_EQ(EnvironmentVariable("VANTREL_ENVIRONMENT_TEST_OTHER"), "");
  SetVariable(nullptr);
}

}  // namespace
