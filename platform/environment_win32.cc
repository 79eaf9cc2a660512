// The environment on Windows: the wide variable, converted to UTF-8.

#include "platform/environment.h"

#include <windows.h>

#include <string>

std::string EnvironmentVariable(const char* name) {
  std::wstring wide_name;
  for (const char* c = name; *c != '\0'; ++c)
    wide_name.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
  // The size asked for first includes the terminating NUL; 0 when the
  // variable is not set, or is set to nothing.
  const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size <= 1) return {};
  std::wstring value(size, L'\0');
  const DWORD length =
      GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  if (length == 0 || length >= size) return {};
  value.resize(length);
  const int n = WideCharToMultiByte(CP_UTF8, 0, value.data(),
                                    static_cast<int>(value.size()), nullptr,
                                    0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()),
                      utf8.data(), n, nullptr, nullptr);
  return utf8;
}
