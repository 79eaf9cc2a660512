#ifndef VANTREL_TESTING_LDRAW_TEXT_H_
#define VANTREL_TESTING_LDRAW_TEXT_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// LDraw files written as text, and numbers compared as bits, for the tests
// of the readers, the sub-files and the fuzz targets.

namespace vantrel_testing {

/// `text`, `count` times over.
inline std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

/// "1 colour x y z 1 0 0 0 1 0 0 0 1 name": a reference that moves its
/// file, not turning it.
inline std::string Moved(int x, int y, int z, const std::string& name,
                         const std::string& colour = "16") {
  return "1 " + colour + " " + std::to_string(x) + " " + std::to_string(y) +
         " " + std::to_string(z) + " 1 0 0 0 1 0 0 0 1 " + name + "\n";
}

/// The byte-order mark that may open a file.
inline const std::string kByteOrderMark = "\xEF\xBB\xBF";

/// A type-0 comment of `length` characters before its line end whose
/// characters from the 1024th on read "<tail>...": a reader that took the
/// line in 1023-character pieces would take the tail for a record.
inline std::string LongComment(const std::string& tail, std::size_t length) {
  std::string line = "0 " + std::string(1021, 'c') + tail;
  line.resize(length, 'c');
  return line + "\n";
}

/// Coordinates as bits, so that a comparison tells -0.0 from 0.0.
template <std::size_t N>
std::vector<std::array<std::uint64_t, N>> Bits(
    const std::vector<std::array<double, N>>& coordinates) {
  std::vector<std::array<std::uint64_t, N>> out;
  for (const std::array<double, N>& c : coordinates) {
    std::array<std::uint64_t, N> bits;
    for (std::size_t i = 0; i < N; ++i)
      bits[i] = std::bit_cast<std::uint64_t>(c[i]);
    out.push_back(bits);
  }
  return out;
}

}  // namespace vantrel_testing

#endif  // VANTREL_TESTING_LDRAW_TEXT_H_
