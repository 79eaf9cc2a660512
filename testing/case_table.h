#ifndef VANTREL_TESTING_CASE_TABLE_H_
#define VANTREL_TESTING_CASE_TABLE_H_

// A parameterised test over a table of cases, each case a struct whose
// member `name` names it:
//
//   VANTREL_CASE_TABLE(FormatFixed6Test, FormatCase, kFormatCases);
//
// registers one test per row, called Cases/<fixture>.<test>/<name>, and
// shows a row in failure messages by its name rather than by its bytes.
// Use it in the namespace of the case struct, so that GoogleTest finds the
// PrintTo that it declares.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vantrel_testing {

struct CaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace vantrel_testing

#define VANTREL_CASE_TABLE(fixture, Case, cases)                   \
  [[maybe_unused]] void PrintTo(const Case& c, std::ostream* os) { \
    *os << c.name;                                                 \
  }                                                                \
  INSTANTIATE_TEST_SUITE_P(Cases, fixture, testing::ValuesIn(cases), \
                           vantrel_testing::CaseName())

#endif  // VANTREL_TESTING_CASE_TABLE_H_
