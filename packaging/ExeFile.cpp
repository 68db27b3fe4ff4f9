/*
 * Reads a PE image's headers and writes a copy with one more section. Read opens the file, reads
 * only the headers through PeHeaders and keeps them with the path; AppendSection needs a
 * successful Read, reopens the input and the payload, lets PlanAppendedSection decide the layout,
 * then streams the copy through FilesToFile into an OutputFile. Commit is called only after every
 * write has succeeded.
 */
#include "packaging/ExeFile.h"

#include <ctime>
#include <utility>

#include "packaging/OutputFile.h"
#include "pe/SectionAppender.h"
#include "platform/Platform.h"

namespace {

using File = kvplatform::UniqueFile;

// The appended image streamed from the input and the payload file into the output.
class FilesToFile : public kvpe::AppendedImageSink {
public:
  // Holds the FILE pointers without owning them; the files opened in AppendSection outlive this
  // sink.
  FilesToFile(FILE* input, FILE* payload, std::uint64_t payloadLength, kvbuild::OutputFile& output)
      : input(input), payload(payload), payloadLength(payloadLength), output(output) {}

  bool CopyInput(std::uint64_t from, std::uint64_t count) override {
    // A zero count copies nothing and needs no seek.
    return count == 0 || (kvplatform::SeekFile(input, from) && output.CopyFrom(input, count));
  }
  bool Write(const std::string& bytes) override { return output.Write(bytes); }
  bool PadTo(std::uint64_t offset) override { return output.PadTo(offset); }
  // The section's raw data is payloadLength bytes from the payload; the header passed in is not
  // needed.
  bool WriteSectionData(const kvpe::SectionHeader&) override { return output.CopyFrom(payload, payloadLength); }
  bool WriteAt(std::uint64_t offset, const std::string& bytes) override { return output.WriteAt(offset, bytes); }

private:
  FILE* input;
  FILE* payload;
  std::uint64_t payloadLength;
  kvbuild::OutputFile& output;
};

}  // namespace

bool KVExeFile::Read(const std::string& filePath) {
  // State is reset first, so a failed Read leaves no image from an earlier one.
  loaded = false;
  headers = kvpe::PeHeaders();
  File file(kvplatform::OpenFile(filePath, "rb"));
  if (!file) return false;
  // Set as soon as the file opens, even when the rest fails, as Path() promises.
  path = filePath;

  std::uint64_t length = 0;
  if (!kvplatform::FileLength(file.get(), length)) return false;
  kvpe::PeHeaders read;
  const bool isImage = read.Read([&](std::uint64_t at, std::uint64_t count, std::string& out) {
    // Every header read goes through ReadAt with the file length as its bound.
    return kvplatform::ReadAt(file.get(), length, at, count, out);
  });
  // The headers are kept only when the appender could write them back.
  if (!isImage || !kvpe::SectionTableFollowsDirectories(read)) return false;
  headers = std::move(read);
  loaded = true;
  return true;
}

std::uint32_t KVExeFile::LastSectionOffset() const {
  // Takes the raw-data offset of the last entry in the table, e.g. 0x1400 for a last section whose
  // raw data starts there.
  return Sections().empty() ? 0 : Sections().back().pointerToRawData;
}

bool KVExeFile::AppendSection(const std::string& outputPath, const std::string& payloadPath,
                              const std::string& sectionName, std::uint32_t characteristics) {
  // A program without sections has nothing that could run the section's contents.
  if (!loaded || outputPath == path || Sections().empty()) return false;
  File input(kvplatform::OpenFile(path, "rb"));
  File payload(kvplatform::OpenFile(payloadPath, "rb"));
  std::uint64_t inputLength = 0;
  kvpe::AppendRequest request;
  request.name = sectionName;
  request.characteristics = characteristics;
  // The new header's time stamp is the current time cut to 32 bits.
  request.timeDateStamp = static_cast<std::uint32_t>(std::time(nullptr));
  kvpe::AppendPlan plan;
  const auto read = [&](std::uint64_t at, std::uint64_t count, std::string& out) {
    return kvplatform::ReadAt(input.get(), inputLength, at, count, out);
  };
  // The payload's length becomes the section's data length; any open, length or planning failure
  // returns before the output file is created.
  if (!input || !payload || !kvplatform::FileLength(input.get(), inputLength) ||
      !kvplatform::FileLength(payload.get(), request.dataLength) ||
      !kvpe::PlanAppendedSection(headers, read, inputLength, request, plan)) {
    return false;
  }
  kvbuild::OutputFile output(outputPath);
  FilesToFile sink(input.get(), payload.get(), request.dataLength, output);
  // Commit runs last and only after the whole image has been written.
  return output.IsOpen() && kvpe::WriteAppendedImage(headers, plan, inputLength, sink) && output.Commit();
}
