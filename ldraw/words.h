#ifndef VANTREL_LDRAW_WORDS_H_
#define VANTREL_LDRAW_WORDS_H_

#include <cstddef>
#include <string_view>

// The words of a meta statement ("0 BFC CERTIFY CCW", "0 FILE a.dat"):
// separated by the white space of the "C" locale.

inline bool IsWordSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

/// `text` without the white space around it.
inline std::string_view TrimmedWords(std::string_view text) {
  while (!text.empty() && IsWordSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWordSpace(text.back())) text.remove_suffix(1);
  return text;
}

/// The next word of `text`, taken off it; empty at the end.
inline std::string_view NextWord(std::string_view& text) {
  std::size_t i = 0;
  while (i < text.size() && IsWordSpace(text[i])) ++i;
  std::size_t end = i;
  while (end < text.size() && !IsWordSpace(text[end])) ++end;
  const std::string_view word = text.substr(i, end - i);
  text.remove_prefix(end);
  return word;
}

#endif  // VANTREL_LDRAW_WORDS_H_
