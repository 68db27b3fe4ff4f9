// Appending one section to a PE image (PE32 or PE32+): where its header, its raw data and
// everything that moves for them go. The image is read through a callback and written by
// the caller, so that images of any size stream from file to file.
//
// The new section's raw data starts after everything the image holds, data after its last
// section included. When the new section header would overrun the first section's raw data,
// all raw data moves down by whole FileAlignment units, and the certificate table, the debug
// entries' file offsets and the symbol-table pointer follow it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe/ImageMove.h"
#include "pe/PeHeaders.h"

namespace kvpe {

struct AppendPlan {
  std::uint64_t rawStart = 0;       // first byte of section raw data in the input
  std::uint64_t shift = 0;          // how far that data moves down in the output
  std::uint64_t headersNeeded = 0;  // end of the section table with the new header
  std::uint64_t room = 0;           // headersNeeded rounded up to the file alignment
  std::uint64_t sizeOfImage = 0;
  std::uint64_t outputLength = 0;   // a multiple of the section alignment
  SectionHeader added;
  // The certificate table's file offset in the output (0: none, or unchanged).
  std::uint32_t certificates = 0;
  // The debug entries' file offsets that follow the moved data, in the output.
  std::vector<FieldPatch> debugPointers;
};

// The section table is written back right after the data directories, while the loader
// finds it through SizeOfOptionalHeader: both places must be the same.
bool SectionTableFollowsDirectories(const PeHeaders& headers);

// Plans a section named name (at most 8 bytes) with dataLength bytes of raw data after the
// image of inputLength bytes that read gives. False when the result would not be a valid
// image: no sections or no room for one more, alignments that are no powers of two or
// unlikely large, raw data outside the image, header bytes or directories where the new
// header goes, moved offsets that cannot be followed, or sizes past 32 bits.
bool PlanAppendedSection(const PeHeaders& headers, const PeHeaders::ReadAt& read, std::uint64_t inputLength,
                         std::uint64_t dataLength, const std::string& name, std::uint32_t characteristics,
                         AppendPlan& plan);

// The output's bytes from the NT headers to the end of its section table: the headers as
// read with the new counts, sizes and time stamp, the moved offsets, and the new header.
std::string AppendedHeaders(const PeHeaders& headers, const AppendPlan& plan, std::uint64_t inputLength,
                            std::uint32_t timeDateStamp);

}  // namespace kvpe
