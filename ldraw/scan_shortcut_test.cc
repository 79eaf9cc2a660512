// ScanDouble reads the plain decimals that files hold by a shortcut; it
// must read every literal as std::from_chars does (after white space, which
// ScanDouble skips): the same value to the bit, and the same text.
// The literals are random in the forms around the shortcut's limits: digit
// counts up to 25, up to 25 decimals, leading zeros, a point without digits
// on one side, exponents, and integers near 2^53; and literals that any
// byte follows, with more text after it.
// Short literals are read eight bytes at a time, so these are also placed at
// the very end of a buffer of their own size (where a read past the text is
// a fault the address sanitizer reports), after white space and a sign of
// every length, with each digit run 0 to 9 long around the eight bytes of a
// word, and any byte after them.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testing/splitmix64.h"
#include "ldraw/scan.h"

namespace {

std::string Digits(SplitMix64& random, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>('0' + random.Next() % 10);
  return s;
}

std::vector<std::string> Literals() {
  std::vector<std::string> literals = {
      "0", "0.", ".0", ".", "00", "9007199254740992", "9007199254740993",
      "9007199254740992.5", "900719925474099.25", "18446744073709551615",
      "18446744073709551616", "1e5", "1.5e", "1.5E-3", "0.0000000000000000000001",
      "0.00000000000000000000001", "1234567890123456789", "12345678901234567890",
      "1.", "1.x", "2 24", "3.25abc", "7.000000\n"};
  SplitMix64 random(11);
  for (int i = 0; i < 20000; ++i) {
    const int whole = static_cast<int>(random.Next() % 20);
    const int decimals = static_cast<int>(random.Next() % 26);
    std::string s = std::string(random.Next() % 4 == 0 ? 2 : 0, '0') +
                    Digits(random, whole);
    if (decimals > 0 || random.Next() % 2 == 0) {
      s += '.';
      s += Digits(random, decimals);
    }
    switch (random.Next() % 8) {
      case 0:
        s += 'e';
        s += std::to_string(static_cast<int>(random.Next() % 40) - 20);
        break;
      case 1:
        s += " 1.5";
        break;
      case 2:
        s += static_cast<char>(random.Next() % 256);
        s += "987654321 2 24";
        break;
      default:
        break;
    }
    literals.push_back(s);
  }
  return literals;
}

// Reads `text` with ScanDouble and checks it against std::from_chars: what
// it reads, where it stops, and whether it reads at all. Where `text` is
// alone in a buffer of its own size, AddressSanitizer also catches a read
// outside it.
void ExpectReadAsFromChars(std::string_view text) {
  SCOPED_TRACE(testing::Message() << '"' << text << '"');
  const std::size_t start =
      std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size());
  std::size_t literal = start;
  if (literal < text.size() && (text[literal] == '+' || text[literal] == '-'))
    ++literal;
  const bool negative = literal != start && text[start] == '-';
  double expected = -1;
  const std::from_chars_result r = std::from_chars(
      text.data() + literal, text.data() + text.size(), expected);
  std::string_view rest = text;
  double value = -1;
  const bool read = ScanDouble(rest, value);
  const bool sign_then_sign = literal != start && literal < text.size() &&
                              (text[literal] == '+' || text[literal] == '-');
  if (r.ec == std::errc::invalid_argument || sign_then_sign) {
    EXPECT_FALSE(read);
    return;
  }
  ASSERT_TRUE(read);
  EXPECT_EQ(rest.data(), r.ptr);
  if (r.ec == std::errc{}) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value),
              std::bit_cast<std::uint64_t>(negative ? -expected : expected));
  }
}

TEST(ScanDoubleShortcut, ReadsAsFromChars) {
  for (const std::string& literal : Literals()) ExpectReadAsFromChars(literal);
}

TEST(ScanDoubleShortcut, ReadsShortLiteralsAtTheEndOfTheirBuffer) {
  SplitMix64 random(27);
  const char kAfter[] = {' ', '\n', '\0', '.', 'e', 'E', '/', ':', '+',
                         '-', '\xfa', '\xff', '\xc9', '0', '5'};
  for (int i = 0; i < 200000; ++i) {
    std::string s(random.Next() % 4, ' ');
    if (random.Next() % 2 == 0) s += "\t\r"[random.Next() % 2];
    switch (random.Next() % 4) {
      case 0: s += '-'; break;
      case 1: s += '+'; break;
      default: break;
    }
    s += Digits(random, static_cast<int>(random.Next() % 10));
    if (random.Next() % 4 != 0) {
      s += '.';
      s += Digits(random, static_cast<int>(random.Next() % 10));
    }
    const int after = static_cast<int>(random.Next() % 4);
    for (int k = 0; k < after; ++k)
      s += kAfter[random.Next() % sizeof kAfter];
    // The text alone in a buffer of its size, or after up to 9 more bytes
    // that the scan must not read.
    const std::size_t before = random.Next() % 2 == 0 ? 0 : random.Next() % 10;
    const std::unique_ptr<char[]> buffer(new char[before + s.size()]);
    std::memset(buffer.get(), '7', before);
    std::memcpy(buffer.get() + before, s.data(), s.size());
    ExpectReadAsFromChars(std::string_view(buffer.get() + before, s.size()));
  }
}

}  // namespace
