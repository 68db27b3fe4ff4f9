// Extraction from the runtime pack in the last section of an executable built in memory.
#include "packaging/RuntimePack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ByteIO.h"
#include "tests/packaging/PackFixture.h"
#include "tests/packaging/PeFixture.h"
#include "tests/common/TempFolder.h"

namespace {

using kvtest::Pack;
using kvtest::TempFolder;
using kvtest::Xz;

// SetUp writes an image whose last section holds a pack: slot 0 is the icon stored as it is, and
// slots 1 to 3 are xz streams of the three runtimes.
class RuntimePackTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The first runtime is 300002 bytes, much the largest, so that at least one extraction is not
    // tiny.
    runtimes = {"ICON-BYTES", std::string(300000, 'W') + "64", "PE32 runtime", "Mach-O runtime"};
    writeIde(Pack({runtimes[0], Xz(runtimes[1]), Xz(runtimes[2]), Xz(runtimes[3])}));
  }

  // The pack is found only in a last section named exactly "kvrsrc"; other names are passed only
  // to show that they are refused.
  void writeIde(const std::string& pack, const char* lastSection = "kvrsrc") {
    TempFolder::Write(ide, kvtest::IdeWithPack(pack, lastSection));
  }
  // "<failed>" equals no runtime, so a failed extraction shows up in the comparison's message.
  std::string extracted(std::int32_t target) {
    if (!kvbuild::ExtractRuntime(ide, target, out)) return "<failed>";
    return TempFolder::Read(out);
  }

  TempFolder folder;
  // These are declared after folder, so they are initialised once the folder exists.
  std::string ide = folder / "KelVoxStudio.exe";
  std::string out = folder / "App.exe";
  std::vector<std::string> runtimes;
};

// Target 1 reads slot 1, target 3 reads slot 2, and target 2 reads slot 3, as do 0, 42 and any
// other value.
TEST_F(RuntimePackTest, EachTargetReadsItsOwnSlot) {
  EXPECT_EQ(extracted(1), runtimes[1]);
  EXPECT_EQ(extracted(3), runtimes[2]);
  EXPECT_EQ(extracted(2), runtimes[3]);
  EXPECT_EQ(extracted(0), runtimes[3]);   // unknown targets take the macOS runtime
  EXPECT_EQ(extracted(42), runtimes[3]);
  // No file with the ".kvs_" suffix is left beside the destination once the extraction has
  // succeeded.
  EXPECT_FALSE(TempFolder::Exists(out + ".kvs_"));
}

TEST_F(RuntimePackTest, ExtractingAgainReplacesTheDestination) {
  // A destination larger than any runtime: an exact match afterwards shows the file was replaced,
  // with no old tail left behind.
  TempFolder::Write(out, std::string(1000000, 'x'));
  EXPECT_EQ(extracted(3), runtimes[2]);
  EXPECT_EQ(extracted(1), runtimes[1]);
}

// Every file in the folder, to show that no temporary file stays behind.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder))) {
    names.push_back(entry.path().filename().u8string());
  }
  // Sorted because directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(RuntimePackTest, DamagedOrTruncatedStreamsKeepThePreviousBuild) {
  // Each target meets one kind of bad stream: 1 a flipped middle byte, 3 a stream missing its last
  // 9 bytes, and 2 bytes with no xz header at all.
  std::string damaged = Xz(runtimes[1]);
  damaged[damaged.size() / 2] ^= 0x55;
  std::string truncated = Xz(runtimes[2]);
  truncated.resize(truncated.size() - 9);
  const std::string notXz = "plain bytes, no stream header";
  writeIde(Pack({runtimes[0], damaged, truncated, notXz}));
  for (std::int32_t target : {1, 3, 2}) {
    // Written fresh on each round, so every target separately shows that a failure leaves the old
    // output in place.
    TempFolder::Write(out, "previous build");
    kvplatform::FileError error;
    EXPECT_FALSE(kvbuild::ExtractRuntime(ide, target, out, &error)) << target;
    EXPECT_FALSE(error.reason.empty()) << target;
    EXPECT_EQ(TempFolder::Read(out), "previous build") << target;
    // Only the two original files remain, so no temporary file from the failed extraction stays.
    EXPECT_EQ(FilesIn(folder / ""), (std::vector<std::string>{"App.exe", "KelVoxStudio.exe"})) << target;
  }
}

TEST_F(RuntimePackTest, SlotsPointingPastTheFileFail) {
  std::string pack = Pack({runtimes[0], Xz(runtimes[1]), Xz(runtimes[2]), Xz(runtimes[3])});
  pack[8] = '\xF0';  // entry 1 offset far beyond the end
  pack[11] = '\x7F';
  writeIde(pack);
  EXPECT_FALSE(kvbuild::ExtractRuntime(ide, 1, out));
  EXPECT_FALSE(TempFolder::Exists(out + ".kvs_"));
  // The damage is confined to one entry: another slot of the same pack still extracts.
  EXPECT_EQ(extracted(3), runtimes[2]);
}

// The pack of a large IDE lies beyond what a 32-bit seek reaches (long is 32 bits on
// Windows). The file is sparse: the gap takes no disk space.
TEST_F(RuntimePackTest, APackBeyondTwoGibIsRead) {
  const std::string pack = Pack({runtimes[0], Xz(runtimes[1]), Xz(runtimes[2]), Xz(runtimes[3])});
  std::string image = kvtest::IdeWithPack(pack);
  // Taken from a PE32+ fixture of three sections: the third section header, plus 20 to reach its
  // raw-data file offset.
  const std::size_t pointerAt = kvtest::PeFixture::Contiguous(false, 3).SectionTableAt() + 2 * 40 + 20;
  const std::uint32_t packStart = kvtest::LeU32(image, pointerAt);
  // For example, packStart 0x1000 gives 0x80001000, which still fits the 32-bit field but lies
  // past what a signed 32-bit offset reaches.
  const std::uint64_t farStart = 0x80000000ull + packStart;
  kvtest::SetLeU32(image, pointerAt, static_cast<std::uint32_t>(farStart));
  // Only the bytes before the pack are written here; the pack itself is written after seeking to
  // farStart.
  TempFolder::Write(ide, image.substr(0, packStart));
  {
    // The scope closes the file before the extraction opens it.
    kvplatform::UniqueFile file(kvplatform::OpenFile(ide, "r+b"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(kvplatform::SeekFile(file.get(), farStart));
    ASSERT_EQ(std::fwrite(pack.data(), 1, pack.size(), file.get()), pack.size());
  }
  EXPECT_EQ(extracted(3), runtimes[2]);
  // The icon in slot 0 is also read from the far pack.
  EXPECT_TRUE(kvbuild::CopyDefaultIcon(ide, folder / "Demo.ico"));
  EXPECT_EQ(TempFolder::Read(folder / "Demo.ico"), runtimes[0]);
}

TEST_F(RuntimePackTest, NoExecutableOrNoImageFails) {
  EXPECT_FALSE(kvbuild::ExtractRuntime(folder / "missing.exe", 1, out));
  // Starts with MZ but has no headers behind it.
  TempFolder::Write(ide, "MZ but nothing else");
  EXPECT_FALSE(kvbuild::ExtractRuntime(ide, 1, out));
  EXPECT_FALSE(kvbuild::CopyDefaultIcon(ide, out));
  EXPECT_FALSE(TempFolder::Exists(out));
}

TEST_F(RuntimePackTest, DefaultIconIsCopiedAsItIs) {
  ASSERT_TRUE(kvbuild::CopyDefaultIcon(ide, folder / "Demo.ico"));
  EXPECT_EQ(TempFolder::Read(folder / "Demo.ico"), runtimes[0]);
}

TEST_F(RuntimePackTest, AnExecutableWithoutThePackSectionHasNoPack) {
  // A different name, one a character longer and one a character shorter: the name must match
  // whole, not as a prefix.
  for (const char* last : {".reloc", "kvrsrc2", "kvrsr"}) {
    writeIde(Pack({runtimes[0], Xz(runtimes[1]), Xz(runtimes[2]), Xz(runtimes[3])}), last);
    EXPECT_FALSE(kvbuild::CopyDefaultIcon(ide, out)) << last;
    EXPECT_FALSE(kvbuild::ExtractRuntime(ide, 1, out)) << last;
    EXPECT_FALSE(TempFolder::Exists(out)) << last;
  }
}

TEST(CopyBytes, CopiesUpToTheCountAndStopsAtTheEnd) {
  TempFolder folder;
  TempFolder::Write(folder / "src", "0123456789");
  // A raw FILE* that is closed at the end. The copies read from its current position, so the
  // zero-byte copy leaves "0123" for the next one.
  FILE* source = kvplatform::OpenFile(folder / "src", "rb");
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(kvbuild::CopyBytes(source, folder / "none", 0));
  EXPECT_EQ(TempFolder::Read(folder / "none"), "");
  EXPECT_TRUE(kvbuild::CopyBytes(source, folder / "four", 4));
  EXPECT_EQ(TempFolder::Read(folder / "four"), "0123");
  // A destination in a folder that does not exist fails.
  EXPECT_FALSE(kvbuild::CopyBytes(source, folder / "missing-folder" + kvplatform::kPathSeparator + "x", 1));
  std::fclose(source);
}

// A source that ends before count bytes is a damaged pack entry, not a shorter file: the
// destination keeps what it held, and no partial copy is left.
TEST(CopyBytes, ASourceEndingEarlyFailsAndKeepsTheDestination) {
  TempFolder folder;
  TempFolder::Write(folder / "src", "0123456789");
  TempFolder::Write(folder / "dest", "old icon");
  kvplatform::UniqueFile source(kvplatform::OpenFile(folder / "src", "rb"));
  ASSERT_TRUE(source);
  // Seeking to 4 leaves 6 bytes, far fewer than the 100000 asked for.
  ASSERT_TRUE(kvplatform::SeekFile(source.get(), 4));
  kvplatform::FileError error;
  EXPECT_FALSE(kvbuild::CopyBytes(source.get(), folder / "dest", 100000, &error));
  EXPECT_FALSE(error.reason.empty());
  EXPECT_EQ(TempFolder::Read(folder / "dest"), "old icon");
  // Neither a partial copy nor a temporary file stays in the folder.
  EXPECT_EQ(FilesIn(folder / ""), (std::vector<std::string>{"dest", "src"}));
}

}  // namespace
