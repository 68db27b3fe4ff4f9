/*
 * Reads the width and height that a PNG, JPEG, GIF or BMP header claims from a file's first bytes,
 * and turns a size over the budget into the reason it is refused. ClaimedPictureSize tries each
 * format in turn. Each reader first checks its own signature, so at most one can match, and every
 * read stays inside head. PictureSizeRefusal then judges the claimed size before any decoding.
 */
#include "resedit/PictureBudget.h"

#include "common/ByteIO.h"

namespace kvimage {

namespace {

// Reads count bytes starting at at as one unsigned big-endian number; the caller must already have
// checked that they lie inside bytes. Example: the bytes 01 02 give 0x0102, which is 258.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

bool PngSize(std::string_view head, std::uint32_t& width, std::uint32_t& height) {
  constexpr std::string_view kSignature("\x89PNG\r\n\x1A\n", 8);
  // The 24 bytes cover the signature, the first chunk's length and type, and the IHDR width and
  // height at offsets 16 and 20.
  if (head.size() < 24 || head.substr(0, 8) != kSignature || head.substr(12, 4) != "IHDR") return false;
  width = BigEndian(head, 16, 4);
  height = BigEndian(head, 20, 4);
  return true;
}

bool GifSize(std::string_view head, std::uint32_t& width, std::uint32_t& height) {
  if (head.substr(0, 6) != "GIF87a" && head.substr(0, 6) != "GIF89a") return false;
  kvbytes::ByteReader in(head);
  std::uint16_t w = 0, h = 0;
  // The logical screen width and height follow the six signature bytes as little-endian 16-bit
  // values; the reader fails when head ends first.
  if (!in.skip(6) || !in.u16(w) || !in.u16(h)) return false;
  width = w;
  height = h;
  return true;
}

bool BmpSize(std::string_view head, std::uint32_t& width, std::uint32_t& height) {
  if (head.substr(0, 2) != "BM") return false;
  kvbytes::ByteReader in(head);
  std::uint32_t headerSize = 0, w = 0, h = 0;
  if (!in.skip(14) || !in.u32(headerSize)) return false;
  if (headerSize == 12) {  // the old core header has 16-bit sides
    std::uint16_t w16 = 0, h16 = 0;
    if (!in.u16(w16) || !in.u16(h16)) return false;
    width = w16;
    height = h16;
    return true;
  }
  if (!in.u32(w) || !in.u32(h)) return false;
  // Negative sides are legal: a negative height stores the rows top-down.
  const auto magnitude = [](std::uint32_t v) {
    const auto s = static_cast<std::int32_t>(v);
    // Example: a stored 0xFFFFFF9C is -100 as a signed value and gives a side of 100.
    return s < 0 ? 0u - v : v;
  };
  width = magnitude(w);
  height = magnitude(h);
  return true;
}

// The frame header (SOF0 to SOF15, but not DHT, JPG and DAC) after the segments before it.
bool JpegSize(std::string_view head, std::uint32_t& width, std::uint32_t& height) {
  if (head.size() < 2 || static_cast<std::uint8_t>(head[0]) != 0xFF || static_cast<std::uint8_t>(head[1]) != 0xD8) {
    return false;
  }
  std::size_t at = 2;
  while (at + 4 <= head.size()) {
    if (static_cast<std::uint8_t>(head[at]) != 0xFF) return false;
    const std::uint8_t marker = static_cast<std::uint8_t>(head[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const std::uint32_t length = BigEndian(head, at + 2, 2);
    if (length < 2) return false;
    // Excluding C4, C8 and CC leaves the start-of-frame markers, whose segment holds precision,
    // height and then width.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > head.size()) return false;
      height = BigEndian(head, at + 5, 2);
      width = BigEndian(head, at + 7, 2);
      return true;
    }
    // Once the scan or end marker is reached without a frame header, no later header can be found
    // by this walk.
    if (marker == 0xDA || marker == 0xD9) return false;  // image data or its end before any frame header
    // Skips the marker's two bytes and the segment; the segment length counts its own two length
    // bytes.
    at += 2 + static_cast<std::size_t>(length);
  }
  return false;
}

}  // namespace

std::string PictureSizeRefusal(std::uint32_t width, std::uint32_t height) {
  // The product is taken in 64 bits because two 32-bit sides can overflow 32 bits. Example: 9000 x
  // 8000 is 72,000,000 pixels, which is over 8192 x 8192 = 67,108,864, so it is refused even
  // though both sides are within 32767.
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
  if (pixels <= kMaximumPixels && width <= kMaximumSide && height <= kMaximumSide) return {};
  return "it is " + std::to_string(width) + " \xC3\x97 " + std::to_string(height) +
         " pixels, more than the viewer's limit of 64 megapixels and 32767 pixels a side";
}

bool ClaimedPictureSize(std::string_view head, std::uint32_t& width, std::uint32_t& height) {
  return PngSize(head, width, height) || JpegSize(head, width, height) || GifSize(head, width, height) ||
         BmpSize(head, width, height);
}

}  // namespace kvimage
