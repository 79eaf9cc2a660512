#ifndef VANTREL_TESTING_LOAD_ERROR_CASE_H_
#define VANTREL_TESTING_LOAD_ERROR_CASE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ldraw/subfile_tree.h"

namespace vantrel_testing {

/// A tree of sub-files whose loading stops at an error: the text of the
/// file it starts from, the library's files, and the error.
struct LoadErrorCase {
  const char* name;
  std::string top;
  std::vector<std::pair<std::string, std::string>> files;  // name, text
  LoadStatus status;
  std::string subject;
  std::string referrer = "";  // kNotFound: the file that refers, and where
  std::int64_t line = 0;
};

/// Shows a case by its name (see testing/case_table.h).
inline void PrintTo(const LoadErrorCase& c, std::ostream* os) {
  *os << c.name;
}

/// Expects `got` to be the case's error.
inline void ExpectLoadError(const LoadResult& got, const LoadErrorCase& want) {
  EXPECT_EQ(got.status, want.status);
  EXPECT_EQ(got.subject, want.subject);
  EXPECT_EQ(got.referrer, want.referrer);
  EXPECT_EQ(got.line, want.line);
}

}  // namespace vantrel_testing

#endif  // VANTREL_TESTING_LOAD_ERROR_CASE_H_
