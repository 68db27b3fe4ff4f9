/*
 * Builds the runtime pack and attaches it to a Windows executable as a new last section. BuildPack
 * keeps the icon file unchanged and XZ-compresses the three runtimes in the order 64-bit Windows,
 * 32-bit Windows, macOS. LayOutPack writes a header of offset and size pairs followed by the
 * entries. AttachPack writes the pack to a side file and appends it as section kSectionName
 * through KVExeFile. It then verifies the result with CheckPacked and copies the input's
 * permissions, and only then replaces the output path.
 */
#include "tools/pack/RuntimePackWriter.h"

#include <lzma.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "packaging/ExeFile.h"
#include "common/ByteIO.h"
#include "platform/Platform.h"

namespace kvpack {

namespace {

bool ReadWhole(const std::string& path, std::string& bytes, std::string& error) {
  if (kvplatform::ReadFileBytes(path, bytes)) return true;
  error = "cannot read " + path;
  return false;
}

std::string SectionName(const KVExeFile::SectionHeader& header) {
  // The name ends at the first NUL, or takes all bytes when there is none.
  std::string name(reinterpret_cast<const char*>(header.name.data()), header.name.size());
  return name.substr(0, name.find('\0'));
}

// The output as the IDE will read it: the last section is the pack, byte for byte.
bool CheckPacked(const std::string& path, std::size_t sectionCount, const std::string& pack, std::string& error) {
  KVExeFile packed;
  // The section count must grow by exactly one, or the append went wrong.
  if (!packed.Read(path) || packed.Sections().size() != sectionCount + 1) {
    error = path + " does not read back as an image with one more section";
    return false;
  }
  const KVExeFile::SectionHeader& last = packed.Sections().back();
  std::string bytes;
  if (!ReadWhole(path, bytes, error)) return false;
  std::string_view stored;
  // The name, characteristics, virtual size and stored bytes must all match the pack; a failed
  // slice counts as a mismatch.
  if (SectionName(last) != kSectionName || last.characteristics != kSectionCharacteristics ||
      last.virtualSize != pack.size() ||
      !kvbytes::ByteReader::slice(bytes, last.pointerToRawData, pack.size(), stored) || stored != pack) {
    error = path + ": the appended section does not hold the pack";
    return false;
  }
  return true;
}

}  // namespace

bool CompressXz(std::string_view data, std::string& xz, std::string& error) {
  // Sized to the worst-case bound, so the single-call encoder cannot run out of room.
  xz.resize(lzma_stream_buffer_bound(data.size()));
  std::size_t written = 0;
  // Preset 6 with the extreme flag, a CRC64 integrity check, and the default allocator.
  const lzma_ret result = lzma_easy_buffer_encode(
      6 | LZMA_PRESET_EXTREME, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(data.data()),
      data.size(), reinterpret_cast<std::uint8_t*>(xz.data()), &written, xz.size());
  if (result != LZMA_OK) {
    error = "XZ compression failed (lzma error " + std::to_string(static_cast<int>(result)) + ")";
    xz.clear();
    return false;
  }
  // Shrinks the buffer from the bound to the bytes actually written.
  xz.resize(written);
  return true;
}

bool LayOutPack(const std::array<std::string, kEntryCount>& stored, std::string& pack, std::string& error) {
  // Entries follow the header at kHeaderSize. Each header slot is a 32-bit offset and a 32-bit
  // size, in the order the entries are stored.
  std::uint64_t offset = kHeaderSize;
  std::string header;
  for (const std::string& entry : stored) {
    // The end of each entry must fit in 32 bits; an entry ending at 4,294,967,296 fails the whole
    // pack.
    if (offset + entry.size() > UINT32_MAX) {
      error = "the pack does not fit 32-bit offsets";
      return false;
    }
    kvbytes::PutU32(header, static_cast<std::uint32_t>(offset));
    kvbytes::PutU32(header, static_cast<std::uint32_t>(entry.size()));
    offset += entry.size();
  }
  // The header comes first and the entries are appended behind it in the same order as their
  // offsets.
  pack = std::move(header);
  pack.reserve(static_cast<std::size_t>(offset));
  for (const std::string& entry : stored) pack += entry;
  return true;
}

bool BuildPack(const std::string& icon, const std::string& windows64, const std::string& windows32,
               const std::string& macOS, std::string& pack, std::string& error) {
  std::array<std::string, kEntryCount> stored;
  // Slot 0 holds the icon as read, uncompressed.
  if (!ReadWhole(icon, stored[0], error)) return false;
  const std::string* runtimes[] = {&windows64, &windows32, &macOS};
  for (std::size_t i = 0; i < 3; ++i) {
    std::string plain;
    if (!ReadWhole(*runtimes[i], plain, error)) return false;
    // The runtimes go to slots 1 to 3, and a failure names the runtime's path.
    if (!CompressXz(plain, stored[i + 1], error)) {
      error = *runtimes[i] + ": " + error;
      return false;
    }
  }
  return LayOutPack(stored, pack, error);
}

bool AttachPack(const std::string& outputExe, const std::string& inputExe, const std::string& pack,
                std::string& error) {
  KVExeFile image;
  // At least one section is needed, because the last one is inspected next.
  if (!image.Read(inputExe) || image.Sections().empty()) {
    error = inputExe + " is not a PE image with sections";
    return false;
  }
  const KVExeFile::SectionHeader& last = image.Sections().back();
  // An input whose last section already has the pack's name is refused, so packing twice fails.
  if (SectionName(last) == kSectionName) {
    error = inputExe + " already carries a runtime pack";
    return false;
  }
  const std::string payloadPath = outputExe + ".kvpack";
  const std::string newPath = outputExe + ".kvpack-new";
  if (!kvplatform::WriteFileBytes(payloadPath, pack)) {
    error = "cannot write " + payloadPath;
    return false;
  }
  const bool appended = image.AppendSection(newPath, payloadPath, kSectionName, kSectionCharacteristics);
  // The side file is removed whether or not the append succeeded.
  kvplatform::DeleteFileAt(payloadPath);
  if (!appended) {
    error = "cannot append a section to " + inputExe + " (its sections' data runs past its end, or no room)";
    return false;
  }
  // Compared against the input's section count from before the append.
  if (!CheckPacked(newPath, image.Sections().size(), pack, error)) {
    kvplatform::DeleteFileAt(newPath);
    return false;
  }
  // The packed image is as executable as the linked one was.
  std::error_code ignored;
  // Errors are ignored here, so the permissions copy is only attempted.
  std::filesystem::permissions(std::filesystem::u8path(newPath),
                               std::filesystem::status(std::filesystem::u8path(inputExe), ignored).permissions(),
                               ignored);
  // Any existing output is removed before the move.
  if (kvplatform::PathExists(outputExe)) kvplatform::DeleteFileAt(outputExe);
  if (!kvplatform::MoveFileTo(newPath, outputExe)) {
    kvplatform::DeleteFileAt(newPath);
    error = "cannot move the packed image to " + outputExe;
    return false;
  }
  return true;
}

}  // namespace kvpack
