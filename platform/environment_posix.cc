// The environment on Linux (POSIX): the bytes as the process holds them.

#include "platform/environment.h"

#include <cstdlib>

std::string EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}
