#include "pe/SectionAppender.h"

#include <algorithm>

#include "common/ByteIO.h"
#include "pe/PeFormat.h"

namespace kvpe {

namespace {

// No linker we meet aligns beyond 64 KiB; larger values only come from damaged headers and
// would have us write gigabytes of padding.
constexpr std::uint64_t kMaxAlignment = 0x10000;

bool IsPowerOfTwo(std::uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

bool PlanPlacement(const PeHeaders& headers, std::uint64_t inputLength, std::uint64_t payloadLength,
                   AppendPlan& plan) {
  const std::uint64_t fileAlign = headers.Optional().fileAlignment;
  const std::uint64_t sectAlign = headers.Optional().sectionAlignment;
  if (!IsPowerOfTwo(fileAlign) || !IsPowerOfTwo(sectAlign) || fileAlign > sectAlign || sectAlign > kMaxAlignment) {
    return false;
  }

  // Section raw data is copied as one block, from the first byte any section owns to the end
  // of the file: sections without raw data (uninitialised data) take no part, and whatever
  // follows the last section (a symbol table, say) is kept.
  plan.rawStart = inputLength;
  std::uint64_t virtualEnd = 0;
  std::uint64_t lowestAddress = kMax32;
  for (const SectionHeader& section : headers.Sections()) {
    if (section.sizeOfRawData != 0) {
      if (std::uint64_t{section.pointerToRawData} + section.sizeOfRawData > inputLength) return false;
      plan.rawStart = std::min<std::uint64_t>(plan.rawStart, section.pointerToRawData);
    }
    const std::uint64_t extent = section.virtualSize != 0 ? section.virtualSize : section.sizeOfRawData;
    virtualEnd = std::max(virtualEnd, section.virtualAddress + extent);
    lowestAddress = std::min<std::uint64_t>(lowestAddress, section.virtualAddress);
  }

  // The headers with one more section header must still end before the first section in
  // memory; on disk the raw data moves down when the new header would overrun it.
  plan.headersNeeded = std::uint64_t{headers.HeadersEnd()} + kSectionHeaderSize;
  if (plan.headersNeeded > lowestAddress) return false;
  plan.room = RoundUp(plan.headersNeeded, fileAlign);
  plan.shift = plan.rawStart < plan.room ? plan.room - plan.rawStart : 0;

  const std::uint64_t address = RoundUp(virtualEnd, sectAlign);
  const std::uint64_t pointer = RoundUp(inputLength + plan.shift, fileAlign);
  plan.sizeOfImage = RoundUp(address + payloadLength, sectAlign);
  plan.outputLength = RoundUp(pointer + payloadLength, sectAlign);
  if (plan.sizeOfImage > kMax32 || plan.outputLength > kMax32) return false;
  plan.added.virtualSize = static_cast<std::uint32_t>(payloadLength);
  plan.added.virtualAddress = static_cast<std::uint32_t>(address);
  plan.added.sizeOfRawData = static_cast<std::uint32_t>(RoundUp(payloadLength, fileAlign));
  plan.added.pointerToRawData = static_cast<std::uint32_t>(pointer);
  return true;
}

// The new section header goes where the section table ends: those bytes must be free, not a
// bound-import table or other data a directory points at.
bool HeaderRoomIsFree(const PeHeaders& headers, const PeHeaders::ReadAt& read, const AppendPlan& plan) {
  const std::uint64_t from = headers.HeadersEnd();
  const std::uint64_t to = std::min(plan.headersNeeded, plan.rawStart);
  if (to > from) {
    std::string bytes;
    if (!read(from, to - from, bytes)) return false;
    if (bytes.find_first_not_of('\0') != std::string::npos) return false;
  }
  const std::vector<DataDirectory>& directories = headers.Directories();
  for (std::size_t d = 0; d < directories.size(); ++d) {
    const DataDirectory& directory = directories[d];
    if (d == kCertificateDirectory || directory.rva == 0) continue;
    const std::uint64_t end = std::uint64_t{directory.rva} + std::max<std::uint32_t>(directory.size, 1);
    if (directory.rva < plan.headersNeeded && end > from) return false;
  }
  return true;
}

// File offsets that follow the raw data when it moves down: the certificate table and the
// debug entries' data. False when they cannot be followed (a debug directory outside any
// section's raw data, or an offset that would pass 32 bits).
bool PlanMovedOffsets(const PeHeaders& headers, const PeHeaders::ReadAt& read, AppendPlan& plan) {
  if (plan.shift == 0) return true;
  ImageMove move;
  move.fileFrom = plan.rawStart;
  move.fileDelta = plan.shift;
  const std::vector<DataDirectory>& directories = headers.Directories();
  if (directories.size() > kCertificateDirectory) {
    std::uint32_t certificates = directories[kCertificateDirectory].rva;
    if (!FollowFileMove(certificates, move)) return false;
    if (certificates != directories[kCertificateDirectory].rva) plan.certificates = certificates;
  }
  if (directories.size() <= kDebugDirectory) return true;
  return DebugEntryPatches(headers.Sections(), directories[kDebugDirectory], read, move, plan.debugPointers);
}

}  // namespace

bool SectionTableFollowsDirectories(const PeHeaders& headers) {
  return headers.DirectoriesAt() + kDataDirectorySize * headers.Optional().numberOfRvaAndSizes ==
         headers.SectionTableAt();
}

bool PlanAppendedSection(const PeHeaders& headers, const PeHeaders::ReadAt& read, std::uint64_t inputLength,
                         std::uint64_t dataLength, const std::string& name, std::uint32_t characteristics,
                         AppendPlan& plan) {
  plan = AppendPlan();
  if (headers.Sections().empty() || headers.Sections().size() >= kMaxSections || name.size() > kSectionNameSize ||
      !SectionTableFollowsDirectories(headers) || dataLength > kMax32 ||
      !PlanPlacement(headers, inputLength, dataLength, plan) || !HeaderRoomIsFree(headers, read, plan) ||
      !PlanMovedOffsets(headers, read, plan)) {
    return false;
  }
  plan.added.SetName(name);
  plan.added.characteristics = characteristics;
  return true;
}

std::string AppendedHeaders(const PeHeaders& headers, const AppendPlan& plan, std::uint64_t inputLength,
                            std::uint32_t timeDateStamp) {
  // The headers as read up to the section table (Read made sure the table follows the
  // directories), with the counts and sizes of the new image.
  std::string out = headers.Raw().substr(0, static_cast<std::size_t>(headers.SectionTableAt() - headers.NtAt()));
  const std::uint64_t optionalAt = headers.OptionalAt() - headers.NtAt();
  kvbytes::SetU16(out, kNumberOfSectionsAt, static_cast<std::uint16_t>(headers.Sections().size() + 1));
  kvbytes::SetU32(out, kTimeDateStampAt, timeDateStamp);
  const std::uint32_t symbolTable = headers.File().pointerToSymbolTable;
  if (symbolTable != 0 && symbolTable >= plan.rawStart && symbolTable <= inputLength) {
    kvbytes::SetU32(out, kPointerToSymbolTableAt, static_cast<std::uint32_t>(symbolTable + plan.shift));
  }
  kvbytes::SetU32(out, optionalAt + kSizeOfImageAt, static_cast<std::uint32_t>(plan.sizeOfImage));
  if (plan.certificates != 0) {
    const std::uint64_t certificatesAt = headers.DirectoriesAt() - headers.NtAt() + kCertificateDirectory * kDataDirectorySize;
    kvbytes::SetU32(out, certificatesAt, plan.certificates);
  }
  if (headers.Optional().sizeOfHeaders < plan.headersNeeded) {
    kvbytes::SetU32(out, optionalAt + kSizeOfHeadersAt, static_cast<std::uint32_t>(plan.room));
  }

  for (SectionHeader section : headers.Sections()) {
    if (section.sizeOfRawData != 0) section.pointerToRawData += static_cast<std::uint32_t>(plan.shift);
    section.AppendTo(out);
  }
  plan.added.AppendTo(out);
  return out;
}

}  // namespace kvpe
