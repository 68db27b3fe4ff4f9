#include "packaging/ExeFile.h"

#include <ctime>
#include <utility>

#include "packaging/OutputFile.h"
#include "common/ByteIO.h"
#include "pe/SectionAppender.h"
#include "platform/Platform.h"

namespace {

using File = kvplatform::UniqueFile;

}  // namespace

bool KVExeFile::Read(const std::string& filePath) {
  loaded = false;
  headers = kvpe::PeHeaders();
  File file(kvplatform::OpenFile(filePath, "rb"));
  if (!file) return false;
  path = filePath;

  std::uint64_t length = 0;
  if (!kvplatform::FileLength(file.get(), length)) return false;
  kvpe::PeHeaders read;
  const bool isImage = read.Read([&](std::uint64_t at, std::uint64_t count, std::string& out) {
    return kvplatform::ReadAt(file.get(), length, at, count, out);
  });
  if (!isImage || !kvpe::SectionTableFollowsDirectories(read)) return false;
  headers = std::move(read);
  loaded = true;
  return true;
}

std::uint32_t KVExeFile::LastSectionOffset() const {
  return Sections().empty() ? 0 : Sections().back().pointerToRawData;
}

bool KVExeFile::AppendSection(const std::string& outputPath, const std::string& payloadPath,
                              const std::string& sectionName, std::uint32_t characteristics) {
  if (!loaded || outputPath == path) return false;
  File input(kvplatform::OpenFile(path, "rb"));
  File payload(kvplatform::OpenFile(payloadPath, "rb"));
  std::uint64_t inputLength = 0;
  std::uint64_t payloadLength = 0;
  kvpe::AppendPlan plan;
  const auto read = [&](std::uint64_t at, std::uint64_t count, std::string& out) {
    return kvplatform::ReadAt(input.get(), inputLength, at, count, out);
  };
  if (!input || !payload || !kvplatform::FileLength(input.get(), inputLength) ||
      !kvplatform::FileLength(payload.get(), payloadLength) ||
      !kvpe::PlanAppendedSection(headers, read, inputLength, payloadLength, sectionName, characteristics, plan)) {
    return false;
  }

  // DOS header and stub as they are, the new headers, what the headers held after the section
  // table, then the raw data and what follows it (moved down by the shift), then the payload.
  kvbuild::OutputFile output(outputPath);
  const std::uint64_t headerRest = plan.rawStart > plan.headersNeeded ? plan.rawStart - plan.headersNeeded : 0;
  const std::string newHeaders =
      kvpe::AppendedHeaders(headers, plan, inputLength, static_cast<std::uint32_t>(std::time(nullptr)));
  if (!output.IsOpen() || !kvplatform::SeekFile(input.get(), 0) || !output.CopyFrom(input.get(), headers.NtAt()) ||
      !output.Write(newHeaders) || !kvplatform::SeekFile(input.get(), plan.headersNeeded) ||
      !output.CopyFrom(input.get(), headerRest) || !output.PadTo(plan.rawStart + plan.shift) ||
      !kvplatform::SeekFile(input.get(), plan.rawStart) || !output.CopyFrom(input.get(), inputLength - plan.rawStart) ||
      !output.PadTo(plan.added.pointerToRawData) || !output.CopyFrom(payload.get(), payloadLength) ||
      !output.PadTo(plan.outputLength)) {
    return false;
  }
  for (const kvpe::FieldPatch& patch : plan.debugPointers) {
    std::string value;
    kvbytes::PutU32(value, patch.value);
    if (!output.WriteAt(patch.at, value)) return false;
  }
  return output.Commit();
}
