/*
 * Offsets and RVAs at or past the move's start are shifted by its delta, 0 stays as "none", and a
 * result over 32 bits fails instead of wrapping. DebugEntryPatches reads the debug directory from
 * the old image and returns patches addressed in the new one, which the caller applies after
 * copying the moved bytes.
 */
#include "pe/ImageMove.h"

#include <string>

#include "common/ByteIO.h"
#include "pe/PeFormat.h"

namespace kvpe {

bool FollowFileMove(std::uint32_t& offset, const ImageMove& move) {
  // For example, fileFrom 0x600 with delta 0x200 moves 0x800 to 0xA00 and leaves 0x400 as it is.
  if (offset == 0 || offset < move.fileFrom) return true;
  if (offset + move.fileDelta > kMax32) return false;
  offset = static_cast<std::uint32_t>(offset + move.fileDelta);
  return true;
}

bool DebugEntryPatches(const std::vector<SectionHeader>& sections, const DataDirectory& debug,
                       const PeHeaders::ReadAt& read, const ImageMove& move, std::vector<FieldPatch>& patches) {
  patches.clear();
  // With no directory, less than one entry, or nothing moving, this returns true with no patches.
  if (debug.rva == 0 || debug.size < kDebugEntrySize || !move.Moves()) return true;
  // The whole directory must lie in one section's raw data: entries read past it would be
  // other bytes, and would be rewritten as debug entries.
  std::uint64_t directoryAt = 0;
  bool found = false;
  for (const SectionHeader& section : sections) {
    // The raw data size, not the virtual size, bounds the search because the entries are read from
    // the file.
    if (debug.rva >= section.virtualAddress && debug.rva - section.virtualAddress < section.sizeOfRawData) {
      const std::uint64_t offset = debug.rva - section.virtualAddress;
      if (debug.size > section.sizeOfRawData - offset) return false;
      directoryAt = section.pointerToRawData + offset;
      found = true;
      break;
    }
  }
  if (!found) return false;
  // A partial trailing entry is ignored: size 60 gives two entries, 56 bytes.
  const std::uint64_t count = debug.size / kDebugEntrySize;
  std::string entries;
  if (!read(directoryAt, count * kDebugEntrySize, entries)) return false;
  kvbytes::ByteReader reader(entries);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t entry = i * kDebugEntrySize;
    std::uint32_t address = 0, pointer = 0;
    if (!reader.seek(entry + kDebugAddressOfRawDataAt) || !reader.u32(address) || !reader.u32(pointer)) return false;
    if (address != 0 && address >= move.rvaFrom) {
      if (address + move.rvaDelta > kMax32) return false;
      // The patch is placed where the entry lies in the new image, since the directory itself may
      // sit in moved bytes.
      patches.push_back({move.FileOffset(directoryAt + entry) + kDebugAddressOfRawDataAt,
                         static_cast<std::uint32_t>(address + move.rvaDelta)});
    }
    if (pointer != 0 && pointer >= move.fileFrom) {
      if (pointer + move.fileDelta > kMax32) return false;
      patches.push_back({move.FileOffset(directoryAt + entry) + kDebugPointerToRawDataAt,
                         static_cast<std::uint32_t>(pointer + move.fileDelta)});
    }
  }
  return true;
}

}  // namespace kvpe
