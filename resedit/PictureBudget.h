// How large a picture the bitmap viewer shows. A compressed file can claim far more pixels
// than it holds bytes (a 2 MB PNG may claim 23,000 x 23,000), and the viewer keeps the
// picture several times over (the decoder's pixels, the display bitmap, the image list), so
// a picture is refused before it is decoded when it has more than kMaximumPixels pixels
// (64 megapixels, 8192 x 8192, about 256 MB each copy) or more than kMaximumSide pixels on
// either side (the longest a window may be).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvimage {

inline constexpr std::uint64_t kMaximumPixels = 8192ull * 8192ull;
inline constexpr std::uint32_t kMaximumSide = 32767;

// Why a picture of this size is not shown, to follow "is not shown: ", or empty when it is.
std::string PictureSizeRefusal(std::uint32_t width, std::uint32_t height);

// The size a PNG, JPEG, GIF or BMP file's header claims, read from the file's first bytes;
// false when head is none of these or ends before the size. Every read is checked.
bool ClaimedPictureSize(std::string_view head, std::uint32_t& width, std::uint32_t& height);

}  // namespace kvimage
