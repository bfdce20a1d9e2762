#include "text/bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace penmap::text::bytes {
namespace {

// Every length a short copy takes: exactly those bytes, in order, and none after them.
TEST(CopyShort, EveryLength) {
  std::string from(64, '\0');
  for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<char>('A' + i);
  for (std::size_t n = 0; n <= 64; ++n) {
    std::string to(80, '.');
    EXPECT_EQ(copy_short(to.data(), from.data(), n), to.data() + n);
    EXPECT_EQ(to, from.substr(0, n) + std::string(80 - n, '.')) << n;
  }
}

// The 64-byte look gives the masks the general one gives, and the line's stop where
// line_stop finds it, with every byte value at every place and stops among TABs and LFs.
TEST(Classify64, AsTheGeneralLook) {
  for (int value = 0; value < 256; ++value) {
    for (std::size_t at = 0; at < 64; ++at) {
      std::string bytes(64, 'x');
      for (std::size_t i = at % 3; i < 64; i += 7) bytes[i] = i % 2 ? '\t' : ' ';
      if (at > 9) bytes[at / 2] = '\n';
      bytes[at] = static_cast<char>(value);
      const Masks quick = classify64(bytes.data());
      const Masks general = classify(bytes.data(), 64, 0);
      ASSERT_EQ(quick.field, general.field) << value << " at " << at;
      ASSERT_EQ(quick.blank, general.blank) << value << " at " << at;
      ASSERT_EQ(line_stop64(bytes.data(), quick), line_stop(bytes.data(), 64))
          << value << " at " << at;
    }
  }
}

}  // namespace
}  // namespace penmap::text::bytes
