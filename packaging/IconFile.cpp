/*
 * Reads an .ico file's directory and each image's own header, then hands out images by index as
 * stored bytes, decoded pixels or one macOS icon element written to a path. Load checks everything
 * it can first and fills path, entries and images together only at the end, so a failed Load
 * leaves the object empty. Methods that need image bytes reopen the file at path through
 * ImageBytes instead of keeping them in memory. DecodeImage sends PNG streams to the platform
 * codec and the rest to DecodeIconBitmap, and the three writers sit on top of it;
 * IconGroupResource works from a directory alone.
 */
#include "packaging/IconFile.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "packaging/Icns.h"
#include "packaging/OutputFile.h"
#include "common/ByteIO.h"
#include "platform/PngCodec.h"
#include "platform/Platform.h"

namespace {

// The 6-byte directory header is three 16-bit fields (reserved, type, count), followed by one
// 16-byte entry per image.
constexpr std::uint64_t kDirectoryHeader = 6;
constexpr std::uint64_t kEntrySize = 16;
// Also the most Load reads of any image, enough for a bitmap header and for the 24 bytes a PNG
// header needs.
constexpr std::uint64_t kBitmapHeader = 40;
constexpr char kPngSignature[] = "\x89PNG\r\n\x1A\n";
constexpr std::uint64_t kPngSignatureSize = 8;
// Signature, then the IHDR chunk's length and type, then its width and height.
constexpr std::uint64_t kPngHeadSize = 24;
// The directory cannot describe anything larger; beyond it a PNG would only cost memory.
constexpr std::int32_t kLargestIconSide = 256;

// Reads four bytes at at; the caller must have checked that at + 4 fits, as ReadImageHeader does
// with kPngHeadSize for offsets 16 and 20.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// Anything shorter than the signature is never taken for PNG.
bool IsPng(std::string_view head) {
  return head.size() >= kPngSignatureSize && head.compare(0, kPngSignatureSize, kPngSignature, kPngSignatureSize) == 0;
}

// OutputFile deletes path when the write or the close fails, so a failed element leaves no file
// behind.
bool WriteWhole(const std::string& path, const std::string& bytes) {
  kvbuild::OutputFile out(path);
  return out.Write(bytes) && out.Commit();
}

// For PNG, the IHDR type must sit at offset 12, after the 8-byte signature and 4-byte chunk
// length. bitCount is set to 32 so SelectImage ranks a PNG with the deepest bitmaps.
bool ReadImageHeader(std::string_view head, KVIconImage& image) {
  if (IsPng(head)) {
    if (head.size() < kPngHeadSize || head.compare(12, 4, "IHDR") != 0) return false;
    image.isPng = true;
    image.width = static_cast<std::int32_t>(BigEndian(head, 16));
    image.height = static_cast<std::int32_t>(BigEndian(head, 20));
    image.bitCount = 32;
    return true;
  }
  // The bitmap fields need 36 bytes; the 16 skipped are compression, image size and the two
  // resolutions. planes is read only to move past it.
  kvbytes::ByteReader in(head);
  std::uint32_t width = 0, height = 0;
  std::uint16_t planes = 0;
  if (!in.u32(image.headerSize) || !in.u32(width) || !in.u32(height) || !in.u16(planes) ||
      !in.u16(image.bitCount) || !in.skip(16) || !in.u32(image.coloursUsed)) {
    return false;
  }
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  return true;
}

}  // namespace

// Cleared first so that every early false leaves the object empty.
bool KVIconFile::Load(const std::string& from) {
  path.clear();
  entries.clear();
  images.clear();

  kvplatform::UniqueFile file(kvplatform::OpenFile(from, "rb"));
  std::uint64_t length = 0;
  if (!file || !kvplatform::FileLength(file.get(), length)) return false;

  std::string header;
  if (!kvplatform::ReadAt(file.get(), length, 0, kDirectoryHeader, header)) return false;
  kvbytes::ByteReader headerIn(header);
  std::uint16_t reserved = 0, type = 0, count = 0;
  // reserved and type are read only to move past them; a count of zero fails.
  if (!headerIn.u16(reserved) || !headerIn.u16(type) || !headerIn.u16(count) || count == 0) return false;

  std::string directory;
  if (!kvplatform::ReadAt(file.get(), length, kDirectoryHeader, kEntrySize * count, directory)) return false;
  kvbytes::ByteReader in(directory);
  std::vector<KVIconEntry> readEntries(count);
  std::vector<KVIconImage> readImages(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    KVIconEntry& e = readEntries[i];
    if (!in.u8(e.width) || !in.u8(e.height) || !in.u8(e.colourCount) || !in.u8(e.reserved) || !in.u16(e.planes) ||
        !in.u16(e.bitCount) || !in.u32(e.bytesInImage) || !in.u32(e.offset)) {
      return false;
    }
    // The whole image must lie inside the file, and its header inside the image.
    if (e.offset > length || e.bytesInImage > length - e.offset) return false;
    // An image smaller than 40 bytes gives a shorter head, which ReadImageHeader then accepts only
    // as PNG.
    const std::uint64_t headSize = std::min<std::uint64_t>(e.bytesInImage, kBitmapHeader);
    std::string head;
    if (!kvplatform::ReadAt(file.get(), length, e.offset, headSize, head)) return false;
    if (!ReadImageHeader(head, readImages[i])) return false;
  }
  // Every image is copied into a build once per entry: entries sharing bytes would let a
  // small file multiply into a huge executable, so each image must have bytes of its own,
  // apart from the directory.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  spans.reserve(count + 1u);
  // The directory's own span, so an image that starts inside the directory is refused too.
  spans.emplace_back(0, kDirectoryHeader + kEntrySize * count);
  // Summed in 64 bits, so offset plus size cannot wrap even near the 32-bit limit.
  for (const KVIconEntry& e : readEntries) spans.emplace_back(e.offset, std::uint64_t{e.offset} + e.bytesInImage);
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) {
    // The check is strict, so spans that only touch are allowed. For example, a one-image
    // directory spans [0, 22) and an image at offset 22 spans [22, 22 + size), which passes.
    if (spans[i].first < spans[i - 1].second) return false;
  }

  // Stored only now, after every check has passed.
  path = from;
  entries = std::move(readEntries);
  images = std::move(readImages);
  return true;
}

// Compares the raw width byte, so 0 picks 256-wide images. Depth comes from the image's own
// header, not the directory. With 32-wide images at 8 and then 32 bits, index 1 wins; the strict
// comparison keeps the first of equals.
int KVIconFile::SelectImage(std::uint8_t widthByte) const {
  int best = -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].width != widthByte) continue;
    if (best < 0 || images[i].bitCount > images[static_cast<std::size_t>(best)].bitCount) best = static_cast<int>(i);
  }
  return best;
}

bool KVIconFile::ImageBytes(std::uint32_t index, std::string& out) const {
  out.clear();
  if (index >= entries.size()) return false;
  // Reopened on each call; Load keeps no handle open.
  kvplatform::UniqueFile file(kvplatform::OpenFile(path, "rb"));
  std::uint64_t length = 0;
  if (!file || !kvplatform::FileLength(file.get(), length)) return false;
  // The file may have changed since Load; ReadAt checks the range again.
  return kvplatform::ReadAt(file.get(), length, entries[index].offset, entries[index].bytesInImage, out);
}

bool KVIconFile::WithinIconSize(std::uint32_t index) const {
  if (index >= images.size()) return false;
  const KVIconImage& image = images[index];
  // Bitmaps always pass here; DecodeIconBitmap applies its own side limit.
  return !image.isPng || (image.width > 0 && image.height > 0 && image.width <= kLargestIconSide &&
                          image.height <= kLargestIconSide);
}

bool KVIconFile::DecodeImage(std::uint32_t index, KVPixels& out) const {
  out = KVPixels{};
  std::string bytes;
  if (!ImageBytes(index, bytes)) return false;
  // Whether the bytes are PNG is decided from the bytes read now. A bitmap gets the directory's
  // height byte, where 0 stands for 256.
  if (!IsPng(bytes)) return DecodeIconBitmap(bytes, entries[index].height, out);

  // Refused before decoding, using the header values Load recorded.
  if (!WithinIconSize(index)) return false;
  const KVIconImage& image = images[index];
  KVPixels decoded;
  // The file may have changed since Load: the stream must still be the size Load saw.
  if (!kvplatform::DecodePng(bytes, decoded) || decoded.width != static_cast<std::uint32_t>(image.width) ||
      decoded.height != static_cast<std::uint32_t>(image.height)) {
    return false;
  }
  out = std::move(decoded);
  return true;
}

bool KVIconFile::DecodeAtListedSize(std::uint32_t index, KVPixels& out) const {
  if (!DecodeImage(index, out)) return false;
  // A listed 0 means 256: an entry listing 0 by 0 needs 256 by 256 pixels.
  const auto side = [](std::uint8_t listed) { return listed == 0 ? 256u : std::uint32_t{listed}; };
  if (out.width == side(entries[index].width) && out.height == side(entries[index].height)) return true;
  out = KVPixels{};
  return false;
}

bool KVIconFile::WriteRleRgb(std::uint32_t index, const std::string& to) const {
  KVPixels pixels;
  // When decoding fails, WriteWhole is never reached and the file at to is not touched.
  return DecodeAtListedSize(index, pixels) && WriteWhole(to, IcnsRgbData(pixels));
}

bool KVIconFile::WriteAlphaMask(std::uint32_t index, const std::string& to) const {
  KVPixels pixels;
  return DecodeAtListedSize(index, pixels) && WriteWhole(to, IcnsMaskData(pixels));
}

bool KVIconFile::WritePng(std::uint32_t index, const std::string& to) const {
  if (index >= images.size()) return false;
  // A PNG image is copied as stored, without decoding, so WithinIconSize is not applied on this
  // path.
  if (images[index].isPng) {
    std::string bytes;
    return ImageBytes(index, bytes) && WriteWhole(to, bytes);
  }
  KVPixels pixels;
  return DecodeImage(index, pixels) && kvplatform::WritePngFile(pixels, to);
}

std::string IconGroupResource(const std::vector<KVIconEntry>& entries) {
  std::string out;
  const auto count = static_cast<std::uint16_t>(entries.size());
  // Header: reserved 0, type 1, then the image count.
  kvbytes::PutU16(out, 0);
  kvbytes::PutU16(out, 1);
  kvbytes::PutU16(out, count);
  for (std::uint16_t i = 0; i < count; ++i) {
    const KVIconEntry& e = entries[i];
    // Each entry repeats the directory entry except that the 4-byte file offset is replaced by a
    // 2-byte resource id, giving 14 bytes.
    out.push_back(static_cast<char>(e.width));
    out.push_back(static_cast<char>(e.height));
    out.push_back(static_cast<char>(e.colourCount));
    out.push_back(static_cast<char>(e.reserved));
    kvbytes::PutU16(out, e.planes);
    kvbytes::PutU16(out, e.bitCount);
    kvbytes::PutU32(out, e.bytesInImage);
    // Ids start at 1: image 0 is RT_ICON 1.
    kvbytes::PutU16(out, static_cast<std::uint16_t>(i + 1));
  }
  return out;
}
