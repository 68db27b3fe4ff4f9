/*
 * The block is assembled in one string from offset 0. Each header is first written with
 * placeholder lengths, and those lengths are patched with SetU16 once the bytes after them are
 * known. Only the string entries vary in size: with S their byte count, padding included, the
 * outer block is 220 + S bytes, StringFileInfo 60 + S and the string table 24 + S. Any length over
 * 65,535 returns false.
 */
#include "packaging/VersionBlock.h"

#include <cstddef>
#include <limits>
#include <utility>

#include "common/ByteIO.h"
#include "common/Text.h"

namespace kvversion {

namespace {

using kvbytes::PutU16;
using kvbytes::PutU32;

constexpr std::uint16_t kBinary = 0;
constexpr std::uint16_t kText = 1;
constexpr std::size_t kMaxLength = std::numeric_limits<std::uint16_t>::max();

// These are the three 16-bit fields every structure starts with, in order: total length, value
// length, type.
void PutHeader(std::string& out, std::uint16_t length, std::uint16_t valueLength, std::uint16_t type) {
  PutU16(out, length);
  PutU16(out, valueLength);
  PutU16(out, type);
}

// UTF-16 with its terminator; returns the number of units written.
std::size_t PutWide(std::string& out, const std::string& utf8) {
  const kvtext::WideString wide = kvtext::Utf8ToWide(utf8);
  for (const kvtext::WideChar unit : wide) PutU16(out, static_cast<std::uint16_t>(unit));
  PutU16(out, 0);
  // The count includes the terminator: "Translation" gives 12 units, 24 bytes.
  return wide.size() + 1;
}

// Padding is counted from the start of out, which is the block's start because BuildVersionBlock
// begins with an empty string.
void Align4(std::string& out) {
  while (out.size() % 4 != 0) out.push_back('\0');
}

// One string entry and its trailing padding. The padding is not part of its wLength.
bool PutStringEntry(std::string& out, const VersionString& entry) {
  const std::size_t start = out.size();
  PutHeader(out, 0, 0, kText);
  PutWide(out, entry.key);
  Align4(out);
  const std::size_t units = PutWide(out, entry.value);
  // For example, key "ProductName" takes 6 + 24 bytes, padded to 32, and value "App" 8 more, so
  // length is 40 and units is 4.
  const std::size_t length = out.size() - start;
  if (length > kMaxLength || units > kMaxLength) return false;
  kvbytes::SetU16(out, start, static_cast<std::uint16_t>(length));
  kvbytes::SetU16(out, start + 2, static_cast<std::uint16_t>(units));
  Align4(out);
  return true;
}

}  // namespace

// Version {1, 0, 0, 1} gives high 0x00010000 and low 0x00000001; bits of version[0] above 16 shift
// out of the result.
std::uint32_t VersionHigh(const VersionNumbers& version) {
  return static_cast<std::uint32_t>(version[0]) << 16 | (static_cast<std::uint32_t>(version[1]) & 0xFFFF);
}

std::uint32_t VersionLow(const VersionNumbers& version) {
  return static_cast<std::uint32_t>(version[2]) << 16 | (static_cast<std::uint32_t>(version[3]) & 0xFFFF);
}

bool BuildVersionBlock(const VersionNumbers& fileVersion, const VersionNumbers& productVersion,
                       const std::vector<VersionString>& strings, std::string& block) {
  block.clear();
  std::string out;

  PutHeader(out, 0, 52, kBinary);  // wLength = 220 + S, set below
  PutWide(out, "VS_VERSION_INFO");
  Align4(out);
  PutU32(out, 0xFEEF04BD);  // signature
  PutU32(out, 0x00010000);  // structure version 1.0
  PutU32(out, VersionHigh(fileVersion));
  PutU32(out, VersionLow(fileVersion));
  PutU32(out, VersionHigh(productVersion));
  PutU32(out, VersionLow(productVersion));
  PutU32(out, 0x3F);        // flags mask
  PutU32(out, 0);           // flags
  PutU32(out, 0x00040004);  // VOS_NT_WINDOWS32
  PutU32(out, 1);           // VFT_APP
  PutU32(out, 0);           // subtype
  PutU32(out, 0);           // date, high
  PutU32(out, 0);           // date, low

  // These positions are kept so their lengths can be set once S is known.
  const std::size_t stringFileInfo = out.size();
  PutHeader(out, 0, 0, kText);  // 60 + S
  PutWide(out, "StringFileInfo");
  Align4(out);
  const std::size_t stringTable = out.size();
  PutHeader(out, 0, 0, kText);  // 24 + S
  PutWide(out, "040904b0");
  Align4(out);

  const std::size_t entriesStart = out.size();
  for (const VersionString& entry : strings) {
    if (!PutStringEntry(out, entry) || out.size() > kMaxLength) return false;
  }
  const std::size_t s = out.size() - entriesStart;

  // The tail has fixed sizes: 32 bytes for the VarFileInfo header and name, then 36 for the
  // Translation var (32 header bytes and its 4-byte value).
  PutHeader(out, 68, 0, kText);
  PutWide(out, "VarFileInfo");
  Align4(out);
  PutHeader(out, 36, 4, kBinary);
  PutWide(out, "Translation");
  Align4(out);
  PutU32(out, 0x04B00409);  // language 0x0409, code page 1200

  // out holds exactly 220 + s bytes here, so this check also keeps the three patched lengths from
  // truncating.
  if (out.size() > kMaxLength) return false;
  kvbytes::SetU16(out, 0, static_cast<std::uint16_t>(220 + s));
  kvbytes::SetU16(out, stringFileInfo, static_cast<std::uint16_t>(60 + s));
  kvbytes::SetU16(out, stringTable, static_cast<std::uint16_t>(24 + s));
  block = std::move(out);
  return true;
}

}  // namespace kvversion
