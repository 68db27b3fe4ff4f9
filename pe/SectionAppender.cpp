#include "pe/SectionAppender.h"

#include <algorithm>

#include "common/ByteIO.h"
#include "pe/PeFormat.h"

namespace kvpe {

namespace {

// No linker we meet aligns beyond 64 KiB.
constexpr std::uint64_t kMaxAlignment = 0x10000;

bool IsPowerOfTwo(std::uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Where the new section's raw data goes and how the input's bytes move for it.
bool PlanPlacement(const PeHeaders& headers, std::uint64_t inputLength, const AppendRequest& request,
                   AppendPlan& plan) {
  const OptionalHeader& optional = headers.Optional();
  const std::uint64_t fileAlign = optional.fileAlignment;
  const std::uint64_t sectAlign = optional.sectionAlignment;

  // Section raw data is copied as one block, from the first byte any section owns: sections
  // without raw data (uninitialised data) take no part.
  std::uint64_t rawEnd = optional.sizeOfHeaders;
  std::uint64_t firstRaw = kMax32 + 1;
  std::uint64_t lowestAddress = kMax32;
  for (const SectionHeader& section : headers.Sections()) {
    if (section.sizeOfRawData != 0) {
      const std::uint64_t end = std::uint64_t{section.pointerToRawData} + section.sizeOfRawData;
      if (end > inputLength) return false;
      firstRaw = std::min<std::uint64_t>(firstRaw, section.pointerToRawData);
      rawEnd = std::max(rawEnd, end);
    }
    lowestAddress = std::min<std::uint64_t>(lowestAddress, section.virtualAddress);
  }
  plan.insertAt = request.at == AppendAt::kEndOfFile ? inputLength : rawEnd;
  if (plan.insertAt > inputLength) return false;
  plan.rawStart = std::min(firstRaw, plan.insertAt);

  // The headers with one more section header must still end before the first section in
  // memory, the new one included; on disk the raw data moves down when the new header would
  // overrun it.
  plan.headersNeeded = std::uint64_t{headers.HeadersEnd()} + kSectionHeaderSize;
  const std::uint64_t address = AppendedSectionAddress(headers);
  if (plan.headersNeeded > lowestAddress || plan.headersNeeded > address) return false;
  plan.room = RoundUp(plan.headersNeeded, fileAlign);
  plan.shift = plan.rawStart < plan.room ? plan.room - plan.rawStart : 0;

  const std::uint64_t pointer = RoundUp(plan.insertAt + plan.shift, fileAlign);
  const std::uint64_t rawSize = RoundUp(request.dataLength, fileAlign);
  const std::uint64_t overlay = inputLength - plan.insertAt;
  // One move is all the fix-ups follow: the sections' data for the new header, or what
  // comes after the new section's place (checked even when nothing does, so that an image
  // whose offsets could not be followed is refused however long its overlay is).
  if (plan.shift != 0) {
    if (overlay != 0) return false;
    plan.move.fileFrom = plan.rawStart;
    plan.move.fileDelta = plan.shift;
  } else if (request.at == AppendAt::kBeforeOverlay) {
    plan.move.fileFrom = plan.insertAt;
    plan.move.fileDelta = pointer + rawSize - plan.insertAt;
  }
  plan.sizeOfImage = RoundUp(address + request.dataLength, sectAlign);
  // Appended at the end, the file takes whole pages of memory as the image does.
  plan.outputLength = request.at == AppendAt::kEndOfFile ? RoundUp(pointer + request.dataLength, sectAlign)
                                                         : pointer + rawSize + overlay;
  plan.sizeOfInitializedData = optional.sizeOfInitializedData;
  if ((request.characteristics & kSectionInitializedData) != 0) plan.sizeOfInitializedData += rawSize;
  if (plan.sizeOfImage > kMax32 || plan.outputLength > kMax32 || plan.sizeOfInitializedData > kMax32) return false;
  plan.added.virtualSize = static_cast<std::uint32_t>(request.dataLength);
  plan.added.virtualAddress = static_cast<std::uint32_t>(address);
  plan.added.sizeOfRawData = static_cast<std::uint32_t>(rawSize);
  plan.added.pointerToRawData = static_cast<std::uint32_t>(pointer);
  return true;
}

// The new section header goes where the section table ends: those bytes must be free, not a
// bound-import table or other data a directory points at. No directory but the one the
// section serves may point into the new section's memory either: one that pointed at
// nothing before would point into the new data afterwards.
bool RoomIsFree(const PeHeaders& headers, const PeHeaders::ReadAt& read, const AppendPlan& plan) {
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
    if (d == kCertificateDirectory || d == plan.directory || directory.rva == 0) continue;
    const std::uint64_t end = std::uint64_t{directory.rva} + std::max<std::uint32_t>(directory.size, 1);
    if (directory.rva < plan.headersNeeded && end > from) return false;
    if (directory.rva >= plan.added.virtualAddress && directory.rva < plan.sizeOfImage) return false;
  }
  return true;
}

// The header fields that follow the move: the symbol-table pointer, the certificate table
// and the debug entries' data, and the directory the new section serves. False when they
// cannot be followed (a debug directory outside any section's raw data, or an offset that
// would pass 32 bits).
bool PlanHeaderFields(const PeHeaders& headers, const PeHeaders::ReadAt& read, std::uint64_t inputLength,
                      AppendPlan& plan) {
  plan.symbolTable = headers.File().pointerToSymbolTable;
  if (plan.symbolTable <= inputLength && !FollowFileMove(plan.symbolTable, plan.move)) return false;
  plan.directories = headers.Directories();
  if (plan.directories.size() > kCertificateDirectory &&
      !FollowFileMove(plan.directories[kCertificateDirectory].rva, plan.move))
    return false;
  if (plan.directory != AppendRequest::kNoDirectory) {
    plan.directories[plan.directory] = {plan.added.virtualAddress, plan.added.virtualSize};
  }
  if (plan.directories.size() <= kDebugDirectory) return true;
  return DebugEntryPatches(headers.Sections(), headers.Directories()[kDebugDirectory], read, plan.move,
                           plan.debugPointers);
}

}  // namespace

bool SectionTableFollowsDirectories(const PeHeaders& headers) {
  return headers.DirectoriesAt() + kDataDirectorySize * headers.Optional().numberOfRvaAndSizes ==
         headers.SectionTableAt();
}

bool AlignmentsUsable(const OptionalHeader& optional) {
  return IsPowerOfTwo(optional.fileAlignment) && IsPowerOfTwo(optional.sectionAlignment) &&
         optional.fileAlignment <= optional.sectionAlignment && optional.sectionAlignment <= kMaxAlignment;
}

std::uint64_t AppendedSectionAddress(const PeHeaders& headers) {
  const OptionalHeader& optional = headers.Optional();
  // The headers take the image's first page in memory too: a section never starts at RVA 0.
  std::uint64_t end = std::max<std::uint64_t>({optional.sizeOfImage, optional.sizeOfHeaders, 1});
  for (const SectionHeader& section : headers.Sections()) {
    // A section takes at least one byte of memory, so that the new one comes after it, and
    // as much as its raw data, so that no reader finds the new address inside it.
    const std::uint64_t extent = std::max<std::uint64_t>({section.virtualSize, section.sizeOfRawData, 1});
    end = std::max(end, section.virtualAddress + extent);
  }
  return RoundUp(end, optional.sectionAlignment == 0 ? 1 : optional.sectionAlignment);
}

bool PlanAppendedSection(const PeHeaders& headers, const PeHeaders::ReadAt& read, std::uint64_t inputLength,
                         const AppendRequest& request, AppendPlan& plan) {
  plan = AppendPlan();
  plan.directory = request.directory;
  plan.timeDateStamp = request.timeDateStamp;
  if (headers.Sections().size() >= kMaxSections || request.name.size() > kSectionNameSize ||
      request.dataLength > kMax32 || !AlignmentsUsable(headers.Optional()) ||
      (request.directory != AppendRequest::kNoDirectory && request.directory >= headers.Directories().size()) ||
      !PlanPlacement(headers, inputLength, request, plan) || !RoomIsFree(headers, read, plan) ||
      !PlanHeaderFields(headers, read, inputLength, plan)) {
    return false;
  }
  plan.added.SetName(request.name);
  plan.added.characteristics = request.characteristics;
  return true;
}

std::string AppendedHeaders(const PeHeaders& headers, const AppendPlan& plan) {
  // The headers as read up to the section table, with the counts, sizes and directories of
  // the new image.
  std::string out = headers.Raw().substr(0, static_cast<std::size_t>(headers.SectionTableAt() - headers.NtAt()));
  const std::uint64_t optionalAt = headers.OptionalAt() - headers.NtAt();
  kvbytes::SetU16(out, kNumberOfSectionsAt, static_cast<std::uint16_t>(headers.Sections().size() + 1));
  kvbytes::SetU32(out, kTimeDateStampAt, plan.timeDateStamp);
  kvbytes::SetU32(out, kPointerToSymbolTableAt, plan.symbolTable);
  kvbytes::SetU32(out, optionalAt + kSizeOfInitializedDataAt, static_cast<std::uint32_t>(plan.sizeOfInitializedData));
  kvbytes::SetU32(out, optionalAt + kSizeOfImageAt, static_cast<std::uint32_t>(plan.sizeOfImage));
  if (headers.Optional().sizeOfHeaders < plan.headersNeeded) {
    kvbytes::SetU32(out, optionalAt + kSizeOfHeadersAt, static_cast<std::uint32_t>(plan.room));
  }
  const std::uint64_t directoriesAt = headers.DirectoriesAt() - headers.NtAt();
  for (std::size_t d = 0; d < plan.directories.size(); ++d) {
    kvbytes::SetU32(out, directoriesAt + d * kDataDirectorySize, plan.directories[d].rva);
    kvbytes::SetU32(out, directoriesAt + d * kDataDirectorySize + 4, plan.directories[d].size);
  }

  for (SectionHeader section : headers.Sections()) {
    if (section.sizeOfRawData != 0) section.pointerToRawData += static_cast<std::uint32_t>(plan.shift);
    section.AppendTo(out);
  }
  plan.added.AppendTo(out);
  return out;
}

bool WriteAppendedImage(const PeHeaders& headers, const AppendPlan& plan, std::uint64_t inputLength,
                        AppendedImageSink& sink) {
  // DOS header and stub as they are, the new headers, what the headers held after the section
  // table, the sections' raw data (moved down by the shift), the new section, then what
  // followed the sections' raw data.
  const std::uint64_t headerRest = plan.rawStart > plan.headersNeeded ? plan.rawStart - plan.headersNeeded : 0;
  const std::uint64_t dataEnd = std::uint64_t{plan.added.pointerToRawData} + plan.added.sizeOfRawData;
  if (!sink.CopyInput(0, headers.NtAt()) || !sink.Write(AppendedHeaders(headers, plan)) ||
      !sink.CopyInput(plan.headersNeeded, headerRest) || !sink.PadTo(plan.rawStart + plan.shift) ||
      !sink.CopyInput(plan.rawStart, plan.insertAt - plan.rawStart) || !sink.PadTo(plan.added.pointerToRawData) ||
      !sink.WriteSectionData(plan.added) || !sink.PadTo(dataEnd) ||
      !sink.CopyInput(plan.insertAt, inputLength - plan.insertAt) || !sink.PadTo(plan.outputLength)) {
    return false;
  }
  for (const FieldPatch& patch : plan.debugPointers) {
    std::string value;
    kvbytes::PutU32(value, patch.value);
    if (!sink.WriteAt(patch.at, value)) return false;
  }
  return true;
}

}  // namespace kvpe
