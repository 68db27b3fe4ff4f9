// `kvcli inspect` on damaged and hostile executables: each must fail with a message, quickly,
// and print nothing a terminal would act on.
#include "tools/cli/InspectCommand.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/packaging/PeFixture.h"
#include "tests/common/TempFolder.h"
#include "tests/tools/PayloadFixture.h"

using kvtest::TempFolder;

namespace {

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the command with stdout and stderr sent to files.
Result Inspect(const std::string& path) {
  // The capture files live in a folder that exists only for this call, and both are read back
  // before it goes out of scope.
  TempFolder temp;
  const std::string outPath = temp / "out.txt", errPath = temp / "err.txt";
  // Flushing before the swap keeps text the test process buffered earlier from ending up in the
  // capture files.
  std::fflush(stdout);
  std::fflush(stderr);
  // Duplicates of the real descriptors 1 and 2 are kept so the original streams can be put back
  // once the command returns.
  const int savedOut = dup(1), savedErr = dup(2);
  FILE* out = std::fopen(outPath.c_str(), "w");
  FILE* err = std::fopen(errPath.c_str(), "w");
  // Descriptors 1 and 2 are redirected rather than the FILE objects, so anything the command
  // writes goes to the files, whether through stdio or straight to the descriptors.
  dup2(fileno(out), 1);
  dup2(fileno(err), 2);
  Result result;
  result.exitCode = kvcli::RunInspectCommand({path});
  // Whatever stdio still buffers must reach the files now; after the dup2 calls below it would go
  // to the restored streams instead.
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  // The saved duplicates are closed once they have been copied back, so each call leaves no extra
  // descriptors open.
  close(savedOut);
  close(savedErr);
  // Nothing was written through these FILE handles themselves; closing them releases the
  // descriptors that 1 and 2 were copied from.
  std::fclose(out);
  std::fclose(err);
  result.out = TempFolder::Read(outPath);
  result.err = TempFolder::Read(errPath);
  return result;
}

// .text, then a snapshot section holding payload, and .rsrc holding tree when it is given.
std::string Executable(const std::string& payload, const std::string& tree = {},
                       const std::string& textName = ".text") {
  // Every section's raw data starts out zero-filled; the payload and tree are copied over that
  // fill afterwards, so the file keeps the length the fixture gave it.
  kvtest::PeFixture fixture;
  const auto add = [&fixture](const std::string& name, std::uint32_t rva, std::uint32_t size) {
    kvtest::PeFixtureSection section;
    section.name = name;
    section.virtualAddress = rva;
    section.virtualSize = size;
    // Raw sizes round up to 0x200, so a payload of 0x201 bytes gets (0x201 + 0x1FF) / 0x200 *
    // 0x200 = 0x400.
    section.sizeOfRawData = (size + 0x1FF) / 0x200 * 0x200;
    section.fill = 0;
    fixture.sections.push_back(section);
  };
  add(textName, 0x1000, 0x200);
  add("snapshot", 0x2000, static_cast<std::uint32_t>(payload.size()));
  // .rsrc starts at the first 0x1000 boundary past the snapshot; for a 4500-byte payload, (4500 +
  // 0xFFF) / 0x1000 = 2, giving 0x2000 + 0x2000 = 0x4000.
  const std::uint32_t rsrcRva = 0x2000 + (static_cast<std::uint32_t>(payload.size()) + 0xFFF) / 0x1000 * 0x1000;
  if (!tree.empty()) add(".rsrc", rsrcRva, static_cast<std::uint32_t>(tree.size()));
  fixture.LayOutRawData(0x400);
  std::string bytes = fixture.Bytes();
  // The finished image is parsed again to learn where the fixture placed each section's raw data.
  const kvtest::ParsedPe parsed = kvtest::ParsePe(bytes);
  bytes.replace(parsed.sections[1].pointerToRawData, payload.size(), payload);
  if (!tree.empty()) {
    bytes.replace(parsed.sections[2].pointerToRawData, tree.size(), tree);
    // Data directories start after the 4-byte signature, the 20-byte COFF header and the optional
    // header's fixed part; entry 2, 16 bytes in, is the resource directory, holding its RVA and
    // then its size.
    const std::size_t directories = parsed.lfanew + 24 + fixture.OptionalHeaderSize();
    kvtest::SetLeU32(bytes, directories + 2 * 8, rsrcRva);
    kvtest::SetLeU32(bytes, directories + 2 * 8 + 4, static_cast<std::uint32_t>(tree.size()));
  }
  return bytes;
}

// main.js is 4000 + 9 = 4009 bytes, the dataSize the success test looks for.
kvtest::FixturePayload SmallPayload() {
  return kvtest::BuildPayload({{kvpayload::PayloadTable::Source, "main.js", std::string(4000, 'a') + "print(1);"},
                               {kvpayload::PayloadTable::Window, "main.win", "<Window/>"}});
}

// A payload of many sources sharing one stream that decompresses to a mebibyte each.
std::string SharedStreamPayload(int count) {
  // Only the first entry carries data; the others are built empty so that each gets its own table
  // record to rewrite.
  std::vector<kvtest::FixtureEntry> entries{{kvpayload::PayloadTable::Source, "big.js", std::string(1 << 20, '\0')}};
  for (int i = 1; i < count; ++i) entries.push_back({kvpayload::PayloadTable::Source, "s" + std::to_string(i), ""});
  kvtest::FixturePayload payload = kvtest::BuildPayload(entries);
  const kvpayload::PayloadEntry& first = payload.entries[0];
  // Index 0 is the first entry itself, so rewriting starts at 1; with 300 entries the payload
  // declares 300 MiB of sources over one stream far smaller than the file.
  for (std::size_t i = 1; i < payload.records.size(); ++i) {
    kvtest::SetLeU32(payload.bytes, payload.records[i], first.dataOffset);
    kvtest::SetLeU32(payload.bytes, payload.records[i] + 4, first.dataSize);
    kvtest::SetLeU32(payload.bytes, payload.records[i] + 8, first.packedSize);
  }
  return payload.bytes;
}

// A resource directory whose one entry leads back to itself.
std::string LoopingTree() {
  // A 16-byte directory header followed by one 8-byte entry; every other header field stays zero.
  std::string tree(16 + 8, '\0');
  kvtest::SetLeU16(tree, 14, 1);            // one entry by id
  kvtest::SetLeU32(tree, 16, 3);            // RT_ICON
  kvtest::SetLeU32(tree, 20, 0x80000000u);  // subdirectory at offset 0: the root again
  return tree;
}

}  // namespace

TEST(InspectCommand, AWholeExecutableSucceeds) {
  TempFolder temp;
  const std::string path = temp / "App.exe";
  TempFolder::Write(path, Executable(SmallPayload().bytes));
  const Result result = Inspect(path);
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  // No tree is passed, so the image has no .rsrc section and the command must report no resources.
  EXPECT_NE(result.out.find("source main.js 4009 "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("resources: none"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "");
}

TEST(InspectCommand, DamagedExecutablesFailWithAMessage) {
  const std::string whole = Executable(SmallPayload().bytes);
  const kvtest::ParsedPe parsed = kvtest::ParsePe(whole);
  struct Case {
    const char* name;
    std::string bytes;
    const char* printed;
  };
  // The first case ends the file 16 bytes into the snapshot's raw data, so its section header
  // promises bytes that are missing.
  const Case cases[] = {
      {"snapshot past the end of the file", whole.substr(0, parsed.sections[1].pointerToRawData + 16),
       "payload: damaged"},
      {"resource tree with a loop", Executable(SmallPayload().bytes, LoopingTree()), "resources: damaged"},
      {"entries declaring far more than the file holds", Executable(SharedStreamPayload(300)),
       "more than 256 times the file's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const std::string path = temp / "App.exe";
    TempFolder::Write(path, c.bytes);
    const Result result = Inspect(path);
    // Each case must fail, print its own line on stdout and report "is damaged" on stderr.
    EXPECT_NE(result.exitCode, 0) << result.out;
    EXPECT_NE(result.out.find(c.printed), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("is damaged"), std::string::npos) << result.err;
  }
}

TEST(InspectCommand, SectionNamesAreEscaped) {
  TempFolder temp;
  const std::string path = temp / "App.exe";
  // The 7-byte name holds control bytes and one byte above 0x7F; each must appear as a \xNN
  // escape, and no raw ESC or BEL byte may reach stdout.
  TempFolder::Write(path, Executable(SmallPayload().bytes, {}, "\x1B]0;x\x07\xFF"));
  const Result result = Inspect(path);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("\\x1B]0;x\\x07\\xFF"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(result.out.find('\x07'), std::string::npos);
}
