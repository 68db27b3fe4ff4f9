// Appending one section to a PE image (PE32 or PE32+): where its header, its raw data and
// everything that moves for them go, and the new image written in file order. The image is
// read through a callback and written through a sink, so that images of any size stream
// from file to file and images in memory are rewritten in memory.
//
// The new section's raw data goes either after everything the image holds, or right after
// the sections' raw data with what follows it (an overlay) moving down. When the new section
// header would overrun the first section's raw data, all raw data moves down by whole
// FileAlignment units. The certificate table, the debug entries' file offsets and the
// symbol-table pointer follow whatever moves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe/ImageMove.h"
#include "pe/PeHeaders.h"

namespace kvpe {

enum class AppendAt {
  kEndOfFile,      // after every byte of the image, data after its last section included
  kBeforeOverlay,  // after the last section's raw data; bytes after that follow the new section
};

struct AppendRequest {
  static constexpr std::size_t kNoDirectory = ~std::size_t{0};

  std::string name;  // at most 8 bytes
  std::uint32_t characteristics = 0;
  std::uint64_t dataLength = 0;
  AppendAt at = AppendAt::kEndOfFile;
  // The data directory the new section holds from its first byte, dataLength long.
  std::size_t directory = kNoDirectory;
  std::uint32_t timeDateStamp = 0;
};

struct AppendPlan {
  std::uint64_t rawStart = 0;       // first byte of section raw data in the input
  std::uint64_t insertAt = 0;       // input offset the new raw data goes before
  std::uint64_t shift = 0;          // how far raw data moves down for the new header
  std::uint64_t headersNeeded = 0;  // end of the section table with the new header
  std::uint64_t room = 0;           // headersNeeded rounded up to the file alignment
  std::uint64_t sizeOfImage = 0;
  std::uint64_t sizeOfInitializedData = 0;
  std::uint64_t outputLength = 0;
  SectionHeader added;
  std::size_t directory = AppendRequest::kNoDirectory;
  std::uint32_t timeDateStamp = 0;
  // How input bytes move in the output, and the header fields that follow them.
  ImageMove move;
  std::uint32_t symbolTable = 0;
  std::vector<DataDirectory> directories;  // every directory as the output holds it
  // The debug entries' file offsets that follow the moved data, in the output.
  std::vector<FieldPatch> debugPointers;
};

// Whether the section table follows the data directories right away, as linkers write it.
bool SectionTableFollowsDirectories(const PeHeaders& headers);

// Alignments a rewritten image can keep: powers of two, the file's no larger than the
// section's, and neither beyond what any linker writes (a damaged header would otherwise
// have us write gigabytes of padding).
bool AlignmentsUsable(const OptionalHeader& optional);

// The RVA a section appended to the image gets: after the headers and every section, at the
// section alignment. More than 32 bits when the address space is used up.
std::uint64_t AppendedSectionAddress(const PeHeaders& headers);

// Plans the section request describes after the image of inputLength bytes that read gives.
// False when the result would not be a valid image: no room for one more section header,
// unusable alignments, raw data outside the image, header bytes or directories where the new
// header or the new section goes, moved offsets that cannot be followed, raw data and an
// overlay that would move by different amounts, or sizes past 32 bits.
bool PlanAppendedSection(const PeHeaders& headers, const PeHeaders::ReadAt& read, std::uint64_t inputLength,
                         const AppendRequest& request, AppendPlan& plan);

// The output's bytes from the NT headers to the end of its section table: the headers as
// read with the new counts, sizes, directories and time stamp, and the new section header.
std::string AppendedHeaders(const PeHeaders& headers, const AppendPlan& plan);

// Where the appended image goes, written from its first byte to its last.
class AppendedImageSink {
public:
  virtual ~AppendedImageSink() = default;
  // count bytes of the input from offset from.
  virtual bool CopyInput(std::uint64_t from, std::uint64_t count) = 0;
  virtual bool Write(const std::string& bytes) = 0;
  // Zero bytes up to offset of the output.
  virtual bool PadTo(std::uint64_t offset) = 0;
  // The new section's raw data: the request's dataLength bytes, and at most its
  // SizeOfRawData (what is short of that is padded with zeros).
  virtual bool WriteSectionData(const SectionHeader& added) = 0;
  // Overwrites bytes already written.
  virtual bool WriteAt(std::uint64_t offset, const std::string& bytes) = 0;
};

// Writes the image plan describes to sink.
bool WriteAppendedImage(const PeHeaders& headers, const AppendPlan& plan, std::uint64_t inputLength,
                        AppendedImageSink& sink);

}  // namespace kvpe
