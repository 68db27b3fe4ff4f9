/*
 * Checks kvimage::ClaimedPictureSize, which reads a width and height from the first bytes of a
 * PNG, JPEG, GIF or BMP, and kvimage::PictureSizeRefusal, which returns an empty string for a size
 * it allows and a sentence otherwise. The helpers below build just enough header bytes for each
 * format.
 */
#include "resedit/PictureBudget.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Png(std::uint32_t width, std::uint32_t height) {
  // The explicit length of 16 is needed because the literal holds NUL bytes; width and height then
  // follow big-endian, so Png(23000, 23000) is 29 bytes long and cutting it to 23 drops the last
  // byte of the height.
  std::string head("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
  for (const std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) head += static_cast<char>(v >> shift & 0xFF);
  }
  return head + std::string("\x08\x06\0\0\0", 5);
}

// Low byte first: LittleEndian(300, 2) gives 0x2C, then 0x01.
std::string LittleEndian(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  return out;
}

// SOI, an APP1 segment of 6 bytes, then a baseline frame header.
std::string Jpeg(std::uint16_t width, std::uint16_t height, char frameMarker = '\xC0') {
  // The APP1 length of 8 counts its own two bytes plus the six of Exif and its two NULs; the frame
  // segment stores height before width, so cutting the 22-byte result to 20 ends inside the width.
  return std::string("\xFF\xD8\xFF\xE1\0\x08" "Exif\0\0\xFF", 13) + frameMarker + std::string("\0\x11\x08", 3) +
         static_cast<char>(height >> 8) + static_cast<char>(height & 0xFF) + static_cast<char>(width >> 8) +
         static_cast<char>(width & 0xFF) + std::string("\x03", 1);
}

std::string Bmp(std::int32_t width, std::int32_t height) {
  // Twelve zero bytes bring the 40-byte info header to offset 14; a negative height is passed
  // through as its two's-complement bits.
  return "BM" + std::string(12, '\0') + LittleEndian(40, 4) + LittleEndian(static_cast<std::uint32_t>(width), 4) +
         LittleEndian(static_cast<std::uint32_t>(height), 4);
}

}  // namespace

TEST(PictureBudget, TheHeaderSizeOfEachCommonFormatIsRead) {
  const struct {
    const char* what;
    std::string head;
    bool read;
    std::uint32_t width, height;
  } cases[] = {
      {"png", Png(23000, 23000), true, 23000, 23000},
      {"png cut short", Png(23000, 23000).substr(0, 23), false, 0, 0},
      {"jpeg after an APP1", Jpeg(640, 480), true, 640, 480},
      {"progressive jpeg", Jpeg(65535, 2, '\xC2'), true, 65535, 2},
      {"jpeg whose segments end first", Jpeg(640, 480).substr(0, 20), false, 0, 0},
      {"jpeg with a DHT before the frame", std::string("\xFF\xD8\xFF\xC4\0\x02", 6) + Jpeg(9, 7).substr(2), true, 9, 7},
      {"gif", std::string("GIF89a") + LittleEndian(65535, 2) + LittleEndian(300, 2), true, 65535, 300},
      {"bmp", Bmp(800, 600), true, 800, 600},
      {"top-down bmp", Bmp(800, -600), true, 800, 600},
      {"core bmp", "BM" + std::string(12, '\0') + LittleEndian(12, 4) + LittleEndian(20, 2) + LittleEndian(10, 2),
       true, 20, 10},
      {"text", "hello, world: no picture here", false, 0, 0},
      {"empty", "", false, 0, 0},
  };
  for (const auto& c : cases) {
    std::uint32_t width = 0, height = 0;
    EXPECT_EQ(kvimage::ClaimedPictureSize(c.head, width, height), c.read) << c.what;
    if (c.read) {
      EXPECT_EQ(width, c.width) << c.what;
      EXPECT_EQ(height, c.height) << c.what;
    }
  }
}

// The area limit is 64 × 1024 × 1024 = 67,108,864 pixels, so 8192 × 8192 is exactly allowed and
// 8193 × 8192 is not; 0xFFFFFFFF squared overflows 32 bits and must still be refused.
TEST(PictureBudget, PicturesOverSixtyFourMegapixelsOrAWindowsLengthAreRefused) {
  const struct {
    std::uint32_t width, height;
    bool shown;
  } cases[] = {{8192, 8192, true},   {8193, 8192, false}, {32767, 2048, true}, {32768, 1, false},
               {1, 32768, false},    {23000, 23000, false}, {0xFFFFFFFF, 0xFFFFFFFF, false}, {1, 1, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(kvimage::PictureSizeRefusal(c.width, c.height).empty(), c.shown) << c.width << " x " << c.height;
  }
  EXPECT_EQ(kvimage::PictureSizeRefusal(23000, 23000),
            "it is 23000 \xC3\x97 23000 pixels, more than the viewer's limit of 64 megapixels and 32767 pixels a side");
}
