#ifndef VANTREL_PLATFORM_ENVIRONMENT_H_
#define VANTREL_PLATFORM_ENVIRONMENT_H_

#include <string>

/// The value of the environment variable `name` (ASCII) in UTF-8, or ""
/// when it is not set (an empty value reads the same). On Windows the
/// variable is read as UTF-16 and converted, as paths are, so that a
/// value naming a folder in any script can be opened.
std::string EnvironmentVariable(const char* name);

#endif  // VANTREL_PLATFORM_ENVIRONMENT_H_
