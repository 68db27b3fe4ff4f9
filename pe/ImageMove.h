// How rewriting a PE image moves the bytes it holds, and the fields outside the section
// table that must follow them: the certificate table's file offset and the debug entries'
// RVAs and file offsets. The section appender and the resource writer both move data and
// share these fix-ups.
#pragma once

#include <cstdint>
#include <vector>

#include "pe/PeHeaders.h"

namespace kvpe {

struct ImageMove {
  static constexpr std::uint64_t kNowhere = ~std::uint64_t{0};

  std::uint64_t fileFrom = kNowhere;  // bytes at this file offset and after move by fileDelta
  std::uint64_t fileDelta = 0;
  std::uint64_t rvaFrom = kNowhere;  // addresses at this RVA and after move by rvaDelta
  std::uint64_t rvaDelta = 0;

  bool Moves() const { return fileDelta != 0 || rvaDelta != 0; }
  // Where the byte at offset of the old image is in the new one.
  std::uint64_t FileOffset(std::uint64_t offset) const { return offset >= fileFrom ? offset + fileDelta : offset; }
};

// A field that holds a file offset (the certificate table's), 0 meaning none. False when the
// moved offset would not fit its 32 bits.
bool FollowFileMove(std::uint32_t& offset, const ImageMove& move);

// A 32-bit value to write at an offset of the new image.
struct FieldPatch {
  std::uint64_t at;
  std::uint32_t value;
};

// The debug entries' AddressOfRawData and PointerToRawData that follow the move, as patches
// of the new image. The debug directory is found through the old image's sections and read
// with read. False when something moves and the directory does not lie whole in one
// section's raw data, or a moved value would not fit its 32 bits.
bool DebugEntryPatches(const std::vector<SectionHeader>& sections, const DataDirectory& debug,
                       const PeHeaders::ReadAt& read, const ImageMove& move, std::vector<FieldPatch>& patches);

}  // namespace kvpe
