/*
 * Tests how KVIconFile loads Windows icon files and picks an image by size and depth, how
 * DecodeIconBitmap turns bitmaps into top-down BGRA pixels, and the icon-group resource built from
 * directory entries. Icon files are built in memory by fixture helpers, then written to a
 * TempFolder and loaded. Expected pixels are written as 0xAARRGGBB with the top row first, while
 * bitmaps store their rows bottom-up. Each decode case therefore checks row order, row padding,
 * palette lookup and mask handling together. A malformed file must fail to load and leave the
 * object empty, and a malformed bitmap must fail with no pixels.
 */
#include "packaging/IconFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packaging/IconImage.h"
#include "common/ByteIO.h"
#include "tests/packaging/IconFixtures.h"
#include "tests/common/TempFolder.h"

using kvtest::BitmapImage;
using kvtest::BitmapLayout;
using kvtest::Bytes;
using kvtest::IconFileBytes;
using kvtest::IconPart;
using kvtest::TempFolder;

namespace {

// Entries are stored blue, green, red, then a zero byte, so PaletteEntry(0x10, 0x20, 0x30) decodes
// to 0xFF302010.
std::string PaletteEntry(int b, int g, int r) { return Bytes({b, g, r, 0}); }

std::string PngHead(std::uint32_t width, std::uint32_t height) {
  // Only the signature and an IHDR chunk of length 13 with a big-endian width and height are
  // built, with no image data. This is enough for Load to read the size, but DecodeImage fails on
  // it.
  std::string out("\x89PNG\r\n\x1A\n", 8);
  out += Bytes({0, 0, 0, 13}) + "IHDR";
  for (const std::uint32_t v : {width, height}) {
    out += Bytes({static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>(v & 0xFF)});
  }
  return out + Bytes({8, 6, 0, 0, 0}) + Bytes({0, 0, 0, 0});  // depth, RGBA, ..., CRC not checked
}

// A 16x16 image of the given depth, all palette index 1 or a plain colour, no transparency.
std::string Square16(std::uint16_t bits) {
  // Height 32 is twice 16 because the header counts the colour rows and the mask rows.
  BitmapLayout s{16, 32, bits};
  std::string palette;
  if (bits <= 8) {
    // Grey entries, so entry i is i, i, i and entry 0x11 of an 8-bit image is 0x111111.
    for (int i = 0; i < (1 << bits); ++i) palette += PaletteEntry(i, i, i);
  }
  const std::size_t stride = (16u * bits + 31) / 32 * 4;
  // Stride is 16 * bits rounded up to whole words: 8 bytes at 4 bits, 16 at 8 and 64 at 32. The
  // all-zero mask leaves every pixel opaque.
  return BitmapImage(s, palette, std::string(stride * 16, '\x11'), std::string(4 * 16, '\0'));
}

// 0xAARRGGBB of the pixel at x, y counted from the top.
std::uint32_t Pixel(const KVPixels& p, std::uint32_t x, std::uint32_t y) {
  // bgra rows run top-down, width * 4 bytes each, with no padding.
  const std::uint8_t* at = p.bgra.data() + (static_cast<std::size_t>(y) * p.width + x) * 4;
  return static_cast<std::uint32_t>(at[3]) << 24 | static_cast<std::uint32_t>(at[2]) << 16 |
         static_cast<std::uint32_t>(at[1]) << 8 | at[0];
}

// Decodes from a heap block of exactly the image's size, so that a read past its end is caught
// by the address sanitizer.
bool DecodeExact(const std::string& image, std::uint32_t iconHeight, KVPixels& out) {
  // An empty image still gets one byte, because new char[0] is avoided; the view keeps size 0.
  std::unique_ptr<char[]> exact(new char[image.size() + (image.empty() ? 1 : 0)]);
  std::copy(image.begin(), image.end(), exact.get());
  return DecodeIconBitmap(std::string_view(exact.get(), image.size()), iconHeight, out);
}

TEST(IconFileTest, LoadReadsDirectoryAndImageHeaders) {
  TempFolder folder;
  const std::string path = folder / "app.ico";
  // Directory bit count 0 leaves the depth to each image header, which Load reads as 4, 8 or 32.
  TempFolder::Write(path, IconFileBytes({{16, 16, 0, Square16(4)},
                                         {16, 16, 0, Square16(8)},
                                         {16, 16, 0, Square16(32)},
                                         {0, 0, 32, PngHead(256, 256) + std::string(30, 'x')},
                                         {32, 32, 8, Square16(8)}}));
  KVIconFile icon;
  ASSERT_TRUE(icon.Load(path));
  EXPECT_EQ(icon.Path(), path);
  ASSERT_EQ(icon.Count(), 5u);

  const KVIconEntry& first = icon.Entries()[0];
  EXPECT_EQ(first.width, 16);
  EXPECT_EQ(first.height, 16);
  EXPECT_EQ(first.planes, 1);
  EXPECT_EQ(first.bitCount, 0);  // kept as the file has it, for the icon-group resource
  // Images start after the six-byte header and five sixteen-byte directory entries.
  EXPECT_EQ(first.offset, 6u + 16u * 5u);
  EXPECT_EQ(first.bytesInImage, Square16(4).size());

  struct Expect {
    bool isPng;
    std::uint32_t headerSize;
    std::int32_t width, height;
    std::uint16_t bitCount;
  };
  // headerSize is 40 for bitmaps and 0 for the PNG, and bitmap heights are the doubled
  // colour-plus-mask value from the header.
  const Expect expected[] = {{false, 40, 16, 32, 4}, {false, 40, 16, 32, 8}, {false, 40, 16, 32, 32},
                             {true, 0, 256, 256, 32}, {false, 40, 16, 32, 8}};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const KVIconImage& image = icon.Images()[i];
    EXPECT_EQ(image.isPng, expected[i].isPng);
    EXPECT_EQ(image.headerSize, expected[i].headerSize);
    EXPECT_EQ(image.width, expected[i].width);
    EXPECT_EQ(image.height, expected[i].height);
    EXPECT_EQ(image.bitCount, expected[i].bitCount);
  }

  // Selection goes by directory width, so 32 still finds the mismatched last entry, and 0 finds
  // the 256x256 PNG.
  EXPECT_EQ(icon.SelectImage(16), 2);
  EXPECT_EQ(icon.SelectImage(0), 3);
  EXPECT_EQ(icon.SelectImage(32), 4);
  EXPECT_EQ(icon.SelectImage(128), -1);

  KVPixels pixels;
  // A failed decode leaves pixels empty.
  EXPECT_FALSE(icon.DecodeImage(3, pixels));  // a PNG header without image data
  EXPECT_TRUE(pixels.bgra.empty());
  // Image 1 is the 8-bit square, whose 0x11 bytes index the grey entry 0x11.
  ASSERT_TRUE(icon.DecodeImage(1, pixels));
  EXPECT_EQ(pixels.width, 16u);
  EXPECT_EQ(pixels.height, 16u);
  EXPECT_EQ(Pixel(pixels, 0, 0), 0xFF111111u);  // palette entry 0x11
  // Index 5 is one past the last of the five images.
  EXPECT_FALSE(icon.DecodeImage(5, pixels));

  std::string bytes;
  // ImageBytes returns the stored bytes even when they do not decode.
  ASSERT_TRUE(icon.ImageBytes(3, bytes));
  EXPECT_EQ(bytes, PngHead(256, 256) + std::string(30, 'x'));
}

TEST(IconFileTest, SelectImagePicksMostBitsFirstOfEquals) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint8_t, std::uint16_t>> images;  // width byte, header bit count
    std::uint8_t wanted;
    int expected;
  };
  const Case cases[] = {
      {"deepest of the size", {{16, 4}, {16, 8}, {16, 32}}, 16, 2},
      {"deepest listed first", {{16, 32}, {16, 8}, {16, 4}}, 16, 0},
      {"equal depths take the first", {{32, 8}, {16, 8}, {16, 8}}, 16, 1},
      {"other sizes ignored", {{32, 32}, {16, 1}, {48, 32}}, 16, 1},
      {"256 is width byte 0", {{16, 32}, {0, 32}}, 0, 1},
      {"no image of the size", {{16, 32}, {48, 32}}, 32, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<IconPart> parts;
    // Every image is a 16x16 bitmap whatever the directory width says, and directory depth 0
    // leaves each header's bit count to decide the deepest.
    for (const auto& image : c.images) parts.push_back({image.first, 16, 0, Square16(image.second)});
    TempFolder folder;
    TempFolder::Write(folder / "a.ico", IconFileBytes(parts));
    KVIconFile icon;
    ASSERT_TRUE(icon.Load(folder / "a.ico"));
    EXPECT_EQ(icon.SelectImage(c.wanted), c.expected);
  }
}

// Three pixels wide, so that every depth below 32 has padded rows; two rows high, and the
// mask makes the top right pixel transparent. Rows are given bottom-up as the file stores
// them; expected pixels top-down.
TEST(IconFileTest, DecodesEveryDepthWithPaddedRows) {
  // Mask rows take four bytes each, bottom row first; 0x20 in the second stored row sets the bit
  // for x = 2 of the top row.
  const std::string mask = Bytes({0x00, 0, 0, 0}) + Bytes({0x20, 0, 0, 0});
  std::string palette16;
  // Entry i has blue i * 16, green i and red 255 - i, so index 2 gives 0xFFFD0220.
  for (int i = 0; i < 16; ++i) palette16 += PaletteEntry(i * 16, i, 255 - i);
  struct Case {
    const char* name;
    BitmapLayout layout;
    std::string palette;
    std::string colour;
    std::vector<std::uint32_t> expected;  // six pixels, top row first
  };
  // In the 1-bit case the first stored row, 0xA0, holds indices 1, 0, 1 and becomes the bottom
  // row. The second, 0x60, holds 0, 1, 1 and becomes the top row, whose third pixel the mask
  // clears. The 24-bit rows hold nine bytes padded to twelve.
  const Case cases[] = {
      {"1 bit",
       {3, 4, 1},
       PaletteEntry(0x10, 0x20, 0x30) + PaletteEntry(0x40, 0x50, 0x60),
       Bytes({0xA0, 0, 0, 0}) + Bytes({0x60, 0, 0, 0}),
       {0xFF302010, 0xFF605040, 0, 0xFF605040, 0xFF302010, 0xFF605040}},
      {"4 bits",
       {3, 4, 4},
       palette16,
       Bytes({0x2F, 0x70, 0, 0}) + Bytes({0x10, 0x30, 0, 0}),
       {0xFFFE0110, 0xFFFF0000, 0, 0xFFFD0220, 0xFFF00FF0, 0xFFF80770}},
      {"8 bits, four palette entries",
       {3, 4, 8, 0, 4},
       PaletteEntry(1, 2, 3) + PaletteEntry(4, 5, 6) + PaletteEntry(7, 8, 9) + PaletteEntry(10, 11, 12),
       Bytes({3, 0, 2, 0}) + Bytes({1, 2, 3, 0}),
       {0xFF060504, 0xFF090807, 0, 0xFF0C0B0A, 0xFF030201, 0xFF090807}},
      {"24 bits",
       {3, 4, 24},
       "",
       Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}) + Bytes({10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0}),
       {0xFF0C0B0A, 0xFF0F0E0D, 0, 0xFF030201, 0xFF060504, 0xFF090807}},
      {"32 bits with alpha, straight, mask ignored",
       {3, 4, 32},
       "",
       Bytes({200, 100, 50, 255, 200, 100, 50, 128, 7, 7, 7, 0}) +
           Bytes({10, 20, 30, 255, 255, 255, 255, 51, 9, 9, 9, 255}),
       {0xFF1E140A, 0x33FFFFFF, 0xFF090909, 0xFF3264C8, 0x803264C8, 0}},
      {"32 bits without alpha use the mask",
       {3, 4, 32},
       "",
       Bytes({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}) + Bytes({10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0}),
       {0xFF0C0B0A, 0xFF0F0E0D, 0, 0xFF030201, 0xFF060504, 0xFF090807}},
      {"no mask: every pixel opaque",
       {3, 2, 24},
       "",
       Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}) + Bytes({10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0}),
       {0xFF0C0B0A, 0xFF0F0E0D, 0xFF121110, 0xFF030201, 0xFF060504, 0xFF090807}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A header height of 4 is twice the icon height of 2, so mask rows follow the colour rows; a
    // height of 2 means no mask.
    const bool withMask = c.layout.height == 4;
    KVPixels pixels;
    ASSERT_TRUE(DecodeExact(BitmapImage(c.layout, c.palette, c.colour, withMask ? mask : ""), 2, pixels));
    ASSERT_EQ(pixels.width, 3u);
    ASSERT_EQ(pixels.height, 2u);
    // Three by two pixels at four bytes each, so no source row padding reaches the output.
    ASSERT_EQ(pixels.bgra.size(), 24u);
    // When some alpha bytes are nonzero, alpha is kept straight and the mask is ignored, and a
    // pixel with alpha 0 comes out as 0 with its colour dropped. When every alpha byte is 0, the
    // mask decides instead.
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(Pixel(pixels, i % 3, i / 3), c.expected[i]) << "pixel " << i;
  }
}

TEST(IconFileTest, MaskBitsMakeExactlyThosePixelsTransparent) {
  const auto transparent = [](std::uint32_t x, std::uint32_t y) { return (x + 2 * y) % 5 == 0 || y == 15; };
  std::string palette;
  // All sixteen entries are one colour, so only the mask decides each pixel.
  for (int i = 0; i < 16; ++i) palette += PaletteEntry(0x80, 0x40, 0x20);
  // Eight bytes hold sixteen 4-bit pixels, so the rows need no padding.
  std::string colour(8 * 16, '\x77');
  std::string mask;
  for (std::uint32_t fileRow = 0; fileRow < 16; ++fileRow) {
    // File rows run bottom-up, so file row 0 holds y = 15, which is fully transparent.
    const std::uint32_t y = 15 - fileRow;
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    for (std::uint32_t x = 0; x < 16; ++x) {
      if (transparent(x, y)) bytes[x / 8] = static_cast<std::uint8_t>(bytes[x / 8] | (0x80 >> (x % 8)));
    }
    mask.append(reinterpret_cast<const char*>(bytes), 4);
  }
  KVPixels pixels;
  ASSERT_TRUE(DecodeExact(BitmapImage({16, 32, 4}, palette, colour, mask), 16, pixels));
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      // A transparent pixel must be 0 as a whole, colour included.
      EXPECT_EQ(Pixel(pixels, x, y), transparent(x, y) ? 0u : 0xFF204080u) << x << "," << y;
    }
  }
}

TEST(IconFileTest, GroupResourceNamesIconsOneToN) {
  std::vector<KVIconEntry> entries(3);
  entries[0] = {16, 16, 16, 0, 1, 4, 0x128, 0x36};
  entries[1] = {32, 32, 0, 0, 1, 32, 0x10A8, 0x15E};
  entries[2] = {0, 0, 0, 0, 1, 32, 0x12345, 0x1206};
  // The header is reserved 0, type 1 and count 3, all little-endian. Each 14-byte entry copies the
  // first six values, writes the seventh as a 32-bit field and replaces the eighth with a resource
  // id counting from 1.
  const std::string expected = Bytes({0, 0, 1, 0, 3, 0}) +
                               Bytes({16, 16, 16, 0, 1, 0, 4, 0, 0x28, 0x01, 0, 0, 1, 0}) +
                               Bytes({32, 32, 0, 0, 1, 0, 32, 0, 0xA8, 0x10, 0, 0, 2, 0}) +
                               Bytes({0, 0, 0, 0, 1, 0, 32, 0, 0x45, 0x23, 0x01, 0, 3, 0});
  EXPECT_EQ(IconGroupResource(entries), expected);
  EXPECT_EQ(kIconGroupId, 107);
  // These are the standard Windows resource type numbers for single icons and icon groups.
  EXPECT_EQ(kResourceTypeIcon, 3);
  EXPECT_EQ(kResourceTypeGroupIcon, 14);
}

TEST(IconFileTest, MalformedFilesFailToLoadAndLeaveNothing) {
  // The header and two sixteen-byte directory entries are followed by a 4-bit bitmap and a bare
  // PNG head. In the cases below, entry i starts at 6 + 16 * i, and +8 is its image size and +12
  // its offset.
  const std::string good = IconFileBytes({{16, 16, 4, Square16(4)}, {0, 0, 32, PngHead(256, 256)}});
  struct Case {
    const char* name;
    std::function<std::string()> bytes;
  };
  const Case cases[] = {
      {"empty", [] { return std::string(); }},
      {"header cut short", [&] { return good.substr(0, 5); }},
      {"no images", [&] { std::string b = good; kvbytes::SetU16(b, 4, 0); return b; }},
      {"directory past the end", [&] { return good.substr(0, 6 + 16 + 8); }},
      {"count larger than the directory", [&] { std::string b = good.substr(0, 6 + 32); kvbytes::SetU16(b, 4, 3); return b; }},
      {"image offset past the end", [&] { std::string b = good; kvbytes::SetU32(b, 6 + 12, 0xFFFFFFF0u); return b; }},
      {"image size past the end", [&] { std::string b = good; kvbytes::SetU32(b, 6 + 8, 0xFFFFFFFFu); return b; }},
      {"image shorter than its header", [&] { std::string b = good; kvbytes::SetU32(b, 6 + 8, 20); return b; }},
      {"PNG cut before its size", [&] { std::string b = good; kvbytes::SetU32(b, 6 + 16 + 8, 16); return b; }},
      {"file cut inside the last image", [&] { return good.substr(0, good.size() - 1); }},
      // Overlapping entries would be copied once each into a build.
      {"two entries with one image", [&] { std::string b = good; b.replace(6 + 16, 16, b, 6, 16); return b; }},
      {"images sharing bytes", [&] { std::string b = good; kvbytes::SetU32(b, 6 + 8, static_cast<std::uint32_t>(Square16(4).size() + 1)); return b; }},
      {"image over the directory", [&] { std::string b = good; kvbytes::SetU32(b, 6 + 12, 6 + 8); return b; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    TempFolder::Write(folder / "good.ico", good);
    TempFolder::Write(folder / "bad.ico", c.bytes());
    KVIconFile icon;
    // The good file is loaded first to show that a failed Load clears the earlier contents instead
    // of keeping them.
    ASSERT_TRUE(icon.Load(folder / "good.ico"));
    EXPECT_FALSE(icon.Load(folder / "bad.ico"));
    EXPECT_EQ(icon.Count(), 0u);
    EXPECT_TRUE(icon.Path().empty());
    EXPECT_EQ(icon.SelectImage(16), -1);
    KVPixels pixels;
    EXPECT_FALSE(icon.DecodeImage(0, pixels));
  }
  KVIconFile icon;
  TempFolder folder;
  // A file that does not exist fails to load as well.
  EXPECT_FALSE(icon.Load(folder / "missing.ico"));
}

TEST(IconFileTest, MalformedBitmapsFailWithoutReadingPastTheEnd) {
  const std::string palette = PaletteEntry(1, 1, 1) + PaletteEntry(2, 2, 2);
  const std::string colour = std::string(4 * 16, '\x55');
  const std::string mask = std::string(4 * 16, '\0');
  struct Case {
    const char* name;
    std::string image;
    std::uint32_t iconHeight;
  };
  // A 16x16 one-bit icon: colour rows and mask rows each pad to four bytes, so both take 64 bytes.
  BitmapLayout oneBit{16, 32, 1};
  const Case cases[] = {
      {"colour rows cut", BitmapImage(oneBit, palette, colour.substr(1), ""), 16},
      {"mask cut", BitmapImage(oneBit, palette, colour, mask.substr(1)), 16},
      {"palette cut", BitmapImage(oneBit, palette.substr(0, 5), "", ""), 16},
      {"header cut", BitmapImage(oneBit, "", "", "").substr(0, 39), 16},
      {"height neither the icon's nor twice it", BitmapImage({16, 31, 1}, palette, colour, mask), 16},
      {"compressed", BitmapImage({16, 32, 1, 1}, palette, colour, mask), 16},
      {"16 bits", BitmapImage({16, 32, 16}, "", colour + colour + colour + colour, mask), 16},
      {"more palette entries than the depth has", BitmapImage({16, 32, 1, 0, 3}, palette + palette, colour, mask), 16},
      {"header size past the end", BitmapImage({16, 32, 1, 0, 0, 0xFFFFFFFFu}, palette, colour, mask), 16},
      {"header size below 40", BitmapImage({16, 32, 1, 0, 0, 12}, palette, colour, mask), 16},
      {"top-down height", BitmapImage({16, -32, 1}, palette, colour, mask), 16},
      {"zero width", BitmapImage({0, 32, 1}, palette, colour, mask), 16},
      {"huge width", BitmapImage({0x40000000, 32, 1}, palette, colour, mask), 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KVPixels pixels;
    EXPECT_FALSE(DecodeExact(c.image, c.iconHeight, pixels));
    // The cut cases must fail without reading past the exact-sized block, and a failure leaves
    // pixels empty.
    EXPECT_TRUE(pixels.bgra.empty());
  }
  KVPixels pixels;
  // The uncut image decodes, so each failure above comes from the one change its case makes.
  EXPECT_TRUE(DecodeExact(BitmapImage(oneBit, palette, colour, mask), 16, pixels));
}

}  // namespace
