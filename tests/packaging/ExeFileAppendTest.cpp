/*
 * Tests KVExeFile::Read followed by AppendSection, which writes a copy of a PE image with one
 * extra section holding the bytes of a payload file. Each test builds a synthetic image with
 * PeFixture and hands it to Append, which writes the input and payload into a temporary folder,
 * appends, and parses both images with kvtest's own parser rather than KVExeFile. The checks then
 * compare headers and raw data byte for byte. Parameterised cases run on PE32 and PE32+ and cover
 * a new header that fits, raw data that must move down, and trailing data, certificates and debug
 * pointers that must follow it. Refusals and failures must leave no output and an unchanged input.
 */
#include "packaging/ExeFile.h"

#include <ctime>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/packaging/PeFixture.h"
#include "tests/common/TempFolder.h"

using kvtest::ParsedPe;
using kvtest::PeFixture;
using kvtest::TempFolder;

namespace {

// Byte i is (i * 7 + 3) modulo 256, giving 3, 10, 17 and so on. A payload copied to the wrong
// offset or cut short therefore shows up in the byte comparisons.
std::string Payload(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

// The input image, the appended output and both parsed independently of KVExeFile.
struct Appended {
  std::string input;
  std::string output;
  ParsedPe before;
  ParsedPe after;
};

// The default name "snapshot" takes the two-argument AppendSection, so the default name and
// characteristics are exercised. Any other name passes both values explicitly.
Appended Append(const TempFolder& temp, const std::string& inputBytes, const std::string& payload,
                const std::string& name = "snapshot", std::uint32_t characteristics = KVExeFile::kDiscardable) {
  Appended result;
  result.input = inputBytes;
  result.before = kvtest::ParsePe(inputBytes);
  TempFolder::Write(temp / "in.exe", inputBytes);
  TempFolder::Write(temp / "payload.bin", payload);
  KVExeFile image;
  EXPECT_TRUE(image.Read(temp / "in.exe"));
  EXPECT_TRUE(name == "snapshot" ? image.AppendSection(temp / "out.exe", temp / "payload.bin")
                                 : image.AppendSection(temp / "out.exe", temp / "payload.bin", name, characteristics));
  result.output = TempFolder::Read(temp / "out.exe");
  // The output is parsed only when it has bytes, so after a failed append the after field stays
  // default-constructed.
  if (!result.output.empty()) result.after = kvtest::ParsePe(result.output);
  return result;
}

std::string Slice(const std::string& bytes, std::uint32_t at, std::uint32_t size) { return bytes.substr(at, size); }

// Every old section's raw data is in the output where the output's header says it is.
void ExpectSectionDataKept(const Appended& a) {
  ASSERT_EQ(a.after.sections.size(), a.before.sections.size() + 1);
  for (std::size_t i = 0; i < a.before.sections.size(); ++i) {
    const auto& old = a.before.sections[i];
    const auto& now = a.after.sections[i];
    SCOPED_TRACE(old.name);
    EXPECT_EQ(now.sizeOfRawData, old.sizeOfRawData);
    // Content is compared at each section's own pointer, so the check holds whether the raw data
    // stayed in place or moved.
    EXPECT_EQ(Slice(a.output, now.pointerToRawData, now.sizeOfRawData),
              Slice(a.input, old.pointerToRawData, old.sizeOfRawData));
  }
}

// The new section holds the payload, zero padded, and the file ends on a section boundary.
void ExpectPayloadSection(const Appended& a, const std::string& payload, std::uint32_t sectionAlignment = 0x1000) {
  const auto& added = a.after.sections.back();
  // The virtual size is the exact payload length; only the raw size is rounded up.
  EXPECT_EQ(added.virtualSize, payload.size());
  EXPECT_EQ(Slice(a.output, added.pointerToRawData, static_cast<std::uint32_t>(payload.size())), payload);
  // No byte after the payload is nonzero, so both the section's raw padding and any padding at the
  // end of the file are zeros.
  EXPECT_EQ(a.output.find_first_not_of('\0', added.pointerToRawData + payload.size()), std::string::npos);
  // The output length must be a multiple of the section alignment, which defaults to 0x1000 here.
  EXPECT_EQ(a.output.size() % sectionAlignment, 0u);
  EXPECT_GE(a.output.size(), std::size_t{added.pointerToRawData} + added.sizeOfRawData);
}

class AppendSection : public testing::TestWithParam<bool> {};

// A true parameter builds a PE32 image and false builds PE32+; the lambda names each instance
// accordingly.
INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, AppendSection, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Pe32" : "Pe32Plus"; });

// Seven sections, table ending at 0x2A0 (0x290 for PE32), first section at 0x400: there is
// room for one more header, so nothing moves.
TEST_P(AppendSection, KeepsOffsetsWhenTheNewHeaderFits) {
  TempFolder temp;
  const PeFixture fixture = PeFixture::Contiguous(GetParam(), 7);
  // A PE32 optional header is 16 bytes shorter than a PE32+ one, so its section table ends 16
  // bytes earlier.
  ASSERT_EQ(fixture.SectionTableEnd(), GetParam() ? 0x290u : 0x2A0u);
  const std::string payload = Payload(1000);
  // The times taken before and after the append bracket the new TimeDateStamp, so the header must
  // carry the time of the append.
  const auto before = static_cast<std::uint32_t>(std::time(nullptr));
  const Appended a = Append(temp, fixture.Bytes(), payload);
  const auto after = static_cast<std::uint32_t>(std::time(nullptr));
  ASSERT_EQ(a.after.sections.size(), 8u);

  // The seven existing 40-byte section headers stay identical, which shows that no raw data moved.
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(a.after.sections[i].raw, a.before.sections[i].raw) << i;
  const auto& added = a.after.sections[7];
  EXPECT_EQ(added.raw.substr(0, 8), "snapshot");
  EXPECT_EQ(added.virtualSize, 1000u);
  // 1000 bytes is 0x3E8, rounded up to 0x400.
  EXPECT_EQ(added.sizeOfRawData, 0x400u);
  EXPECT_EQ(added.virtualAddress, 0x8000u);  // after sect6 at 0x7000 + 0x1D0
  EXPECT_EQ(added.pointerToRawData, fixture.RawEnd());
  // kDiscardable, the default, is stored as 0x02000000, the PE discardable flag.
  EXPECT_EQ(added.characteristics, 0x02000000u);
  // Header bytes 24 to 35 are the relocation and line-number pointers and counts, which must all
  // be zero for the new section.
  EXPECT_EQ(added.raw.substr(24, 12), std::string(12, '\0'));
  // The new section at 0x8000 spans one 0x1000 page, so the image ends at 0x9000.
  EXPECT_EQ(a.after.sizeOfImage, 0x9000u);
  EXPECT_EQ(a.after.sizeOfHeaders, 0x400u);
  EXPECT_GE(a.after.timeDateStamp, before);
  EXPECT_LE(a.after.timeDateStamp, after);

  // DOS stub, data directories and raw data are copied as they were.
  EXPECT_EQ(a.output.substr(0, 0x80), a.input.substr(0, 0x80));
  // The 16 data directories of 8 bytes each end exactly where the section table begins.
  const std::size_t directories = a.before.sectionTableAt - 16 * 8;
  EXPECT_EQ(a.output.substr(directories, 16 * 8), a.input.substr(directories, 16 * 8));
  EXPECT_EQ(a.output.substr(0x400, fixture.RawEnd() - 0x400), a.input.substr(0x400));
  // The gap between the end of the new header and the first section's data at 0x400 must stay
  // zero.
  EXPECT_EQ(a.output.find_first_not_of('\0', fixture.SectionTableEnd() + 40), 0x400u);
  ExpectPayloadSection(a, payload);
}

// Fifteen sections with the table ending at 0x3F0 and the first section at 0x400: one more
// header passes the first section's data, so all raw data moves down to 0x600.
TEST_P(AppendSection, MovesRawDataWhenTheNewHeaderWouldOverrunIt) {
  TempFolder temp;
  PeFixture fixture = PeFixture::Contiguous(GetParam(), 15);
  // This lfanew makes the table end at 0x3F0 for both formats, because PE32+ has the longer
  // optional header. Adding 40 bytes reaches 0x418, past 0x400.
  fixture.lfanew = GetParam() ? 0xA0 : 0x90;
  ASSERT_EQ(fixture.SectionTableEnd(), 0x3F0u);
  const std::string payload = Payload(0x1234);
  const Appended a = Append(temp, fixture.Bytes(), payload);
  ASSERT_EQ(a.after.sections.size(), 16u);

  // After the move the sections stay packed in their old order from 0x600, each starting where the
  // previous one's raw data ends.
  std::uint32_t expected = 0x600;
  for (std::size_t i = 0; i < 15; ++i) {
    EXPECT_EQ(a.after.sections[i].pointerToRawData, expected) << i;
    expected += a.before.sections[i].sizeOfRawData;
  }
  ExpectSectionDataKept(a);
  EXPECT_EQ(a.after.sections[15].pointerToRawData, expected);
  // 0x1234 rounded up to a multiple of 0x200 is 0x1400.
  EXPECT_EQ(a.after.sections[15].sizeOfRawData, 0x1400u);
  // The headers now reach 0x418; the loader must be told they are longer.
  EXPECT_EQ(a.after.sizeOfHeaders, 0x600u);
  EXPECT_EQ(a.output.substr(0, fixture.lfanew), a.input.substr(0, fixture.lfanew));
  ExpectPayloadSection(a, payload);
}

// An unstripped image keeps its symbol table after the last section. The new section goes
// after it, and the symbol table stays where its pointer says.
TEST_P(AppendSection, KeepsDataAfterTheLastSection) {
  TempFolder temp;
  PeFixture fixture = PeFixture::Contiguous(GetParam(), 3);
  // 0x123 bytes of 'S' follow the last section, and the symbol-table pointer names their start.
  fixture.trailer = std::string(0x123, 'S');
  fixture.pointerToSymbolTable = fixture.RawEnd();
  const std::string payload = Payload(300);
  const Appended a = Append(temp, fixture.Bytes(), payload);
  ASSERT_EQ(a.after.sections.size(), 4u);

  ExpectSectionDataKept(a);
  EXPECT_EQ(a.after.pointerToSymbolTable, fixture.RawEnd());
  EXPECT_EQ(a.output.substr(fixture.RawEnd(), 0x123), fixture.trailer);
  // The trailer's 0x123 bytes are padded to 0x200 before the new section's raw data begins.
  EXPECT_EQ(a.after.sections[3].pointerToRawData, fixture.RawEnd() + 0x200);
  ExpectPayloadSection(a, payload);
}

TEST_P(AppendSection, SymbolTableFollowsMovedData) {
  TempFolder temp;
  PeFixture fixture = PeFixture::Contiguous(GetParam(), 15);
  fixture.lfanew = GetParam() ? 0xA0 : 0x90;
  fixture.trailer = std::string(0x40, 'S');
  fixture.pointerToSymbolTable = fixture.RawEnd();
  const Appended a = Append(temp, fixture.Bytes(), Payload(16));
  ASSERT_EQ(a.after.sections.size(), 16u);

  // All raw data moved down by 0x200, so the symbol-table pointer must grow by the same amount and
  // still find the trailer.
  EXPECT_EQ(a.after.pointerToSymbolTable, fixture.RawEnd() + 0x200);
  EXPECT_EQ(a.output.substr(a.after.pointerToSymbolTable, 0x40), fixture.trailer);
  ExpectSectionDataKept(a);
  ExpectPayloadSection(a, Payload(16));
}

std::size_t DirectoryAt(const PeFixture& fixture, int index) {
  // File offset of data-directory entry index: the 4-byte PE signature and 20-byte file header
  // come first, then the fixture's OptionalHeaderSize() bytes, then 8 bytes per entry.
  return fixture.lfanew + 24 + fixture.OptionalHeaderSize() + 8 * static_cast<std::size_t>(index);
}

// A signed image with debug data: when the raw data moves down, the certificate table (a
// file offset) and the debug entry's PointerToRawData move with it.
TEST_P(AppendSection, CertificatesAndDebugDataFollowMovedData) {
  TempFolder temp;
  PeFixture fixture = PeFixture::Contiguous(GetParam(), 15);
  fixture.lfanew = GetParam() ? 0xA0 : 0x90;
  fixture.trailer = std::string(0x40, 'C');
  std::string bytes = fixture.Bytes();
  const ParsedPe parsed = kvtest::ParsePe(bytes);
  const std::uint32_t debugAt = parsed.sections[0].pointerToRawData + 0x10;
  const std::uint32_t debugData = parsed.sections[1].pointerToRawData + 8;
  // Directory 4, the certificate table, holds a file offset rather than an RVA; here it names the
  // 0x40-byte trailer.
  kvtest::SetLeU32(bytes, DirectoryAt(fixture, 4), fixture.RawEnd());
  kvtest::SetLeU32(bytes, DirectoryAt(fixture, 4) + 4, 0x40);
  // Directory 6, the debug directory, points 0x10 bytes into section 0 with a size of 28, which is
  // one debug entry.
  kvtest::SetLeU32(bytes, DirectoryAt(fixture, 6), parsed.sections[0].virtualAddress + 0x10);
  kvtest::SetLeU32(bytes, DirectoryAt(fixture, 6) + 4, 28);
  // In the debug entry, offset 20 is AddressOfRawData (an RVA) and offset 24 is PointerToRawData
  // (a file offset); both name data 8 bytes into section 1.
  kvtest::SetLeU32(bytes, debugAt + 20, parsed.sections[1].virtualAddress + 8);
  kvtest::SetLeU32(bytes, debugAt + 24, debugData);

  const Appended a = Append(temp, bytes, Payload(16));
  ASSERT_EQ(a.after.sections.size(), 16u);
  ASSERT_EQ(a.after.sections[0].pointerToRawData, 0x600u);
  const std::uint32_t certificates = kvtest::LeU32(a.output, DirectoryAt(fixture, 4));
  EXPECT_EQ(certificates, fixture.RawEnd() + 0x200);
  EXPECT_EQ(a.output.substr(certificates, 0x40), fixture.trailer);
  // The debug entry itself lives in section 0's raw data, so after the move it is read 0x200 bytes
  // later.
  const std::uint32_t movedData = kvtest::LeU32(a.output, debugAt + 0x200 + 24);
  EXPECT_EQ(movedData, debugData + 0x200);
  EXPECT_EQ(a.output.substr(movedData, 0x20), a.input.substr(debugData, 0x20));
  // The in-memory layout is unchanged, so the entry's RVA must not move with the file data.
  EXPECT_EQ(kvtest::LeU32(a.output, debugAt + 0x200 + 20), parsed.sections[1].virtualAddress + 8);
}

// What the headers hold after the new section header's place (a bound-import table, say)
// stays where it was.
TEST_P(AppendSection, KeepsHeaderBytesBeyondTheNewHeader) {
  TempFolder temp;
  const PeFixture fixture = PeFixture::Contiguous(GetParam(), 3);
  std::string bytes = fixture.Bytes();
  // The bound-import bytes start right after the 40-byte slot of the new header, so that header
  // fits exactly without touching them.
  const std::uint32_t boundAt = fixture.SectionTableEnd() + 40;
  bytes.replace(boundAt, 0x20, std::string(0x20, 'B'));
  kvtest::SetLeU32(bytes, DirectoryAt(fixture, 11), boundAt);
  kvtest::SetLeU32(bytes, DirectoryAt(fixture, 11) + 4, 0x20);
  const Appended a = Append(temp, bytes, Payload(16));
  ASSERT_EQ(a.after.sections.size(), 4u);
  EXPECT_EQ(a.output.substr(boundAt, 0x20), std::string(0x20, 'B'));
  ExpectSectionDataKept(a);
}

// Uninitialised data has no raw data and a zero pointer; it takes no part in the copy.
TEST_P(AppendSection, SectionsWithoutRawDataStayEmpty) {
  // The section without raw data is tried first in the table, at index 0, and in the middle, at
  // index 4.
  for (const std::size_t empty : {std::size_t{0}, std::size_t{4}}) {
    SCOPED_TRACE(empty);
    TempFolder temp;
    PeFixture fixture = PeFixture::Contiguous(GetParam(), 15);
    fixture.lfanew = GetParam() ? 0xA0 : 0x90;
    fixture.sections[empty].name = ".bss";
    fixture.sections[empty].sizeOfRawData = 0;
    // Raw pointers are laid out again from 0x400 after the empty section's size has been set to
    // zero.
    fixture.LayOutRawData(0x400);
    const Appended a = Append(temp, fixture.Bytes(), Payload(64));
    ASSERT_EQ(a.after.sections.size(), 16u);
    // A zero pointer is not shifted with the others when the data moves.
    EXPECT_EQ(a.after.sections[empty].pointerToRawData, 0u);
    // The first section that does have raw data starts at the moved offset 0x600.
    EXPECT_EQ(a.after.sections[empty == 0 ? 1 : 0].pointerToRawData, 0x600u);
    ExpectSectionDataKept(a);
    ExpectPayloadSection(a, Payload(64));
  }
}

TEST(AppendSectionNames, NameAndCharacteristicsAsGiven) {
  struct Case {
    std::string name;
    std::uint32_t characteristics;
    std::string stored;
  };
  // A short name is zero-padded to 8 bytes, an eight-byte name is stored with no terminator, and
  // an empty name gives eight zero bytes. Characteristics, including 0, are stored as given.
  for (const Case& c : {Case{"kvrsrc", 0x02000000, std::string("kvrsrc\0\0", 8)},
                        Case{"eightchr", 0x40000040, "eightchr"}, Case{"", 0, std::string(8, '\0')}}) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const Appended a = Append(temp, PeFixture::Contiguous(false, 2).Bytes(), Payload(10), c.name, c.characteristics);
    ASSERT_EQ(a.after.sections.size(), 3u);
    EXPECT_EQ(a.after.sections[2].raw.substr(0, 8), c.stored);
    EXPECT_EQ(a.after.sections[2].characteristics, c.characteristics);
  }
}

// The pack tool appends to an executable that may already carry appended sections.
TEST(AppendSectionTwice, SecondSectionFollowsTheFirst) {
  TempFolder temp;
  const Appended first = Append(temp, PeFixture::Contiguous(false, 3).Bytes(), Payload(5000));
  TempFolder::Write(temp / "second.bin", Payload(77));
  KVExeFile image;
  ASSERT_TRUE(image.Read(temp / "out.exe"));
  // LastSectionOffset of the re-read output is the raw offset of the section the first append
  // added.
  EXPECT_EQ(image.LastSectionOffset(), first.after.sections.back().pointerToRawData);
  ASSERT_TRUE(image.AppendSection(temp / "twice.exe", temp / "second.bin", "kvrsrc"));

  // The first output and its parse serve as the before image, so the helpers measure the second
  // append against it.
  Appended second{first.output, TempFolder::Read(temp / "twice.exe"), first.after, {}};
  second.after = kvtest::ParsePe(second.output);
  ASSERT_EQ(second.after.sections.size(), 5u);
  ExpectSectionDataKept(second);
  ExpectPayloadSection(second, Payload(77));
  EXPECT_EQ(second.after.sections[4].virtualAddress, 0x6000u);  // 0x4000 + 5000 rounded up
  // 77 bytes at 0x6000 round up to one page.
  EXPECT_EQ(second.after.sizeOfImage, 0x7000u);
}

// Images the appender must refuse: writing them would give a broken executable. Nothing is
// written, and the input stays as it was.
struct Refusal {
  const char* name;
  // shape edits the fixture before it is serialised and damage edits the serialised bytes; either
  // may be null.
  std::function<void(PeFixture&)> shape;
  std::function<void(std::string&)> damage;
};

const Refusal kRefusals[] = {
    {"NoSections", [](PeFixture& f) { f.sections.clear(); }, nullptr},
    {"ZeroFileAlignment", [](PeFixture& f) { f.fileAlignment = 0; }, nullptr},
    {"ZeroSectionAlignment", [](PeFixture& f) { f.sectionAlignment = 0; }, nullptr},
    {"FileAlignmentNotPowerOfTwo", [](PeFixture& f) { f.fileAlignment = 0x300; }, nullptr},
    {"FileAlignmentAboveSectionAlignment", [](PeFixture& f) { f.fileAlignment = 0x2000; }, nullptr},
    {"SectionAlignmentAbove64K", [](PeFixture& f) { f.sectionAlignment = 0x20000; }, nullptr},
    {"RawDataPastTheEnd", nullptr, [](std::string& b) { b.resize(b.size() - 0x100); }},
    {"HeadersWouldReachTheFirstSectionInMemory",
     [](PeFixture& f) {
       f = PeFixture::Contiguous(false, 15);
       f.lfanew = 0x90;
       // With a section alignment of 0x200 and each section's address equal to its file offset,
       // section 0 sits at 0x400 in memory. Headers grown past 0x400 would overlap it.
       f.sectionAlignment = 0x200;
       for (auto& s : f.sections) s.virtualAddress = s.pointerToRawData;
     },
     nullptr},
    // The new header's place holds data: a bound-import table, or bytes a directory names.
    {"HeaderPlaceHoldsData", nullptr,
     [](std::string& b) {
       const PeFixture f = PeFixture::Contiguous(false, 3);
       // damage rebuilds the same three-section fixture the test uses, so SectionTableEnd()
       // matches the bytes it edits.
       b.replace(f.SectionTableEnd(), 8, "BOUNDIMP");
     }},
    {"DirectoryPointsAtTheHeaderPlace", nullptr,
     [](std::string& b) {
       const PeFixture f = PeFixture::Contiguous(false, 3);
       // Directory 11, the bound-import table, names 4 bytes starting 8 bytes into the new
       // header's slot.
       kvtest::SetLeU32(b, DirectoryAt(f, 11), f.SectionTableEnd() + 8);
       kvtest::SetLeU32(b, DirectoryAt(f, 11) + 4, 4);
     }},
    // Data that moves while its debug entry cannot be found to follow it.
    {"DebugDirectoryOutsideTheSectionsWhenDataMoves",
     [](PeFixture& f) {
       f = PeFixture::Contiguous(false, 15);
       f.lfanew = 0x90;
     },
     [](std::string& b) {
       PeFixture f = PeFixture::Contiguous(false, 15);
       f.lfanew = 0x90;
       // shape makes the 15-section image whose data must move, and the debug directory's RVA here
       // lies in none of its sections.
       kvtest::SetLeU32(b, DirectoryAt(f, 6), 0x7FFF0000);
       kvtest::SetLeU32(b, DirectoryAt(f, 6) + 4, 28);
     }},
    {"AddressSpaceExhausted", [](PeFixture& f) { f.sections.back().virtualAddress = 0xFFFFF000; }, nullptr},
    // NumberOfSections is 16 bits: one more would wrap to zero.
    {"SectionCountAtItsLimit",
     [](PeFixture& f) {
       f.sections.assign(0xFFFF, kvtest::PeFixtureSection{});
       for (std::uint32_t i = 0; i < 0xFFFF; ++i) {
         // Sections sit on consecutive 0x1000 pages from 0x4000000, so no two overlap in memory
         // and the last ends below 2^32.
         f.sections[i].virtualAddress = 0x4000000 + 0x1000 * i;
         f.sections[i].virtualSize = 0x10;
       }
     },
     nullptr},
};

// gtest uses this overload to print a Refusal parameter by its name.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class AppendSectionRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(AppendSectionRefuses, Image) {
  TempFolder temp;
  PeFixture fixture = PeFixture::Contiguous(false, 3);
  // Read must accept each of these images; the refusal has to come from AppendSection.
  if (GetParam().shape) GetParam().shape(fixture);
  std::string bytes = fixture.Bytes();
  if (GetParam().damage) GetParam().damage(bytes);
  TempFolder::Write(temp / "in.exe", bytes);
  TempFolder::Write(temp / "payload.bin", Payload(100));

  KVExeFile image;
  ASSERT_TRUE(image.Read(temp / "in.exe"));
  EXPECT_FALSE(image.AppendSection(temp / "out.exe", temp / "payload.bin"));
  EXPECT_FALSE(TempFolder::Exists(temp / "out.exe"));
  EXPECT_EQ(TempFolder::Read(temp / "in.exe"), bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppendSectionRefuses, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

class AppendSectionFails : public testing::Test {
protected:
  // gtest constructs the fixture's members in declaration order, so temp exists before the paths
  // derived from it and the bytes written here.
  void SetUp() override {
    TempFolder::Write(input, bytes);
    TempFolder::Write(payload, Payload(100));
    ASSERT_TRUE(image.Read(input));
  }
  void ExpectNothingWritten() {
    EXPECT_FALSE(TempFolder::Exists(output));
    EXPECT_EQ(TempFolder::Read(input), bytes);
  }

  TempFolder temp;
  const std::string bytes = PeFixture::Contiguous(false, 3).Bytes();
  const std::string input = temp / "in.exe";
  const std::string payload = temp / "payload.bin";
  const std::string output = temp / "out.exe";
  KVExeFile image;
};

TEST_F(AppendSectionFails, WithoutARead) {
  KVExeFile unread;
  EXPECT_FALSE(unread.AppendSection(output, payload));
  ExpectNothingWritten();
}

// A header pointing past the end of the file would be a broken executable.
TEST_F(AppendSectionFails, WhenThePayloadIsMissing) {
  EXPECT_FALSE(image.AppendSection(output, temp / "missing.bin"));
  ExpectNothingWritten();
}

TEST_F(AppendSectionFails, WhenTheInputIsGone) {
  // The image was read while the file existed. AppendSection still needs the file on disk, and its
  // failure must not create the output.
  ASSERT_TRUE(kvplatform::DeleteFileAt(input));
  EXPECT_FALSE(image.AppendSection(output, payload));
  EXPECT_FALSE(TempFolder::Exists(output));
}

// Opening the output would truncate the input before it is copied.
TEST_F(AppendSectionFails, OntoItsOwnInput) {
  EXPECT_FALSE(image.AppendSection(input, payload));
  EXPECT_EQ(TempFolder::Read(input), bytes);
}

TEST_F(AppendSectionFails, WhenTheOutputCannotBeCreated) {
  // The folder "no folder" is never created, so the output file cannot be opened.
  EXPECT_FALSE(image.AppendSection(temp / "no folder" + kvplatform::kPathSeparator + "out.exe", payload));
  EXPECT_EQ(TempFolder::Read(input), bytes);
}

TEST_F(AppendSectionFails, WithANameLongerThanEightBytes) {
  // "snapshots" is nine bytes, one more than the section name field holds.
  EXPECT_FALSE(image.AppendSection(output, payload, "snapshots"));
  ExpectNothingWritten();
}

}  // namespace
