#include "platform/icon.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace penmap::platform {
namespace {

unsigned le(const std::string& bytes, std::size_t at, int size) {
  unsigned v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

TEST(Icon, BlueJAndRedKOnWhite) {
  std::set<std::uint32_t> colours;
  for (int y = 0; y < kIconSize; ++y) {
    ASSERT_EQ(kIconRows[static_cast<std::size_t>(y)].size(), std::size_t{kIconSize});
    for (int x = 0; x < kIconSize; ++x) colours.insert(palette_rgb(icon_pixel(x, y)));
  }
  EXPECT_EQ(colours, (std::set<std::uint32_t>{0xffffff, 0x0000ff, 0xff0000}));
  // The J stands left of the K; the border is white.
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const std::uint32_t rgb = palette_rgb(icon_pixel(x, y));
      if (rgb == 0x0000ff) {
        EXPECT_LT(x, 7);
      }
      if (rgb == 0xff0000) {
        EXPECT_GE(x, 8);
      }
      if (x == 0 || y == 0 || x == 15 || y == 15) {
        EXPECT_EQ(rgb, 0xffffffu);
      }
    }
  }
}

TEST(Icon, FileHoldsOneSixteenColourImage) {
  const std::string ico = icon_file_bytes();
  ASSERT_EQ(ico.size(), std::size_t{22 + 40 + 64 + 128 + 64});
  EXPECT_EQ(le(ico, 2, 2), 1u);   // icon
  EXPECT_EQ(le(ico, 4, 2), 1u);   // one image
  EXPECT_EQ(le(ico, 6, 1), 16u);  // 16 x 16
  EXPECT_EQ(le(ico, 7, 1), 16u);
  EXPECT_EQ(le(ico, 8, 1), 16u);  // 16 colours
  EXPECT_EQ(le(ico, 12, 2), 4u);  // bits per pixel
  EXPECT_EQ(le(ico, 14, 4), ico.size() - 22);
  EXPECT_EQ(le(ico, 18, 4), 22u);
  EXPECT_EQ(le(ico, 22 + 8, 4), 32u);  // colour and mask bitmaps
  // The top left pixel is the high half of the first byte of the last row.
  const std::size_t pixels = 22 + 40 + 64;
  EXPECT_EQ(static_cast<unsigned char>(ico[pixels + 15 * 8]) >> 4, 15u);
  // Row 2 from the top: white, then the J's bar in blue.
  EXPECT_EQ(static_cast<unsigned char>(ico[pixels + 13 * 8]), 0xf9u);
}

// The icon resource of penmap.exe is this file: made by penmap-icon, it must stay in step.
TEST(Icon, CommittedIconFileIsTheIcon) {
  std::ifstream in(PENMAP_ICON_FILE, std::ios::binary);
  ASSERT_TRUE(in) << PENMAP_ICON_FILE;
  const std::string committed((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
  EXPECT_TRUE(committed == icon_file_bytes()) << "regenerate it: penmap-icon " << PENMAP_ICON_FILE;
}

}  // namespace
}  // namespace penmap::platform
