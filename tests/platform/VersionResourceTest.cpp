/*
 * Tests the version-resource reader. BuildVersionBlock makes a known-good version block that
 * ParseVersionBlock turns into a FileVersionInfo and that QueryVersionValue walks by a path of
 * keys. Damaged copies are made by overwriting one 16-bit field at an offset listed in the comment
 * over GoodBlockReads. Structural damage must fail the whole parse and leave the output untouched,
 * a damaged string entry must hide only itself and what follows it, and every strict prefix of the
 * block must fail. When Wine executables are installed, FindVersionResource and KVVersion are
 * checked on those real images, with and without truncation, and on Windows the result is also
 * compared with the system's reader.
 */
#include "platform/VersionResource.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packaging/Version.h"
#include "packaging/VersionBlock.h"
#include "common/ByteIO.h"
#include "pe/VersionResource.h"
#include "platform/Platform.h"
#include "tests/common/TempFolder.h"

#ifdef _WIN32
#include <windows.h>

#include "common/Text.h"
#endif

using kvtest::TempFolder;

namespace {

std::string GoodBlock() {
  std::string block;
  // The string entries chosen here fix the byte offsets listed over GoodBlockReads, so changing a
  // key or a value moves every offset the damage cases use.
  EXPECT_TRUE(kvversion::BuildVersionBlock({1, 2, 3, 4}, {5, 6, 7, 8},
                                           {{"CompanyName", "Kel & Vox"}, {"FileVersion", "1.2.3.4"},
                                            {"ProductName", "Caf\xC3\xA9"}},
                                           block));
  // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros can only be used in
  // functions that return void and this helper returns the block.
  return block;
}

// Offsets in GoodBlock: the root at 0, StringFileInfo at 92, its table at 128, CompanyName
// at 152 (52 bytes), FileVersion at 204 (48), ProductName at 252 (42 and 2 of padding),
// VarFileInfo at 296 and Translation at 328.
TEST(VersionResource, GoodBlockReads) {
  kvplatform::FileVersionInfo info;
  ASSERT_TRUE(kvplatform::ParseVersionBlock(GoodBlock(), info));
  // Each pair of 16-bit parts is packed high first into one 32-bit word: file version {1, 2, 3, 4}
  // gives MS 0x00010002 and LS 0x00030004.
  EXPECT_EQ(info.fileVersionMS, 0x00010002u);
  EXPECT_EQ(info.fileVersionLS, 0x00030004u);
  EXPECT_EQ(info.productVersionMS, 0x00050006u);
  EXPECT_EQ(info.productVersionLS, 0x00070008u);
  EXPECT_EQ(info.companyName, "Kel & Vox");
  EXPECT_EQ(info.productName, "Caf\xC3\xA9");
  // Fields the block does not hold stay empty optionals rather than empty strings.
  EXPECT_FALSE(info.fileDescription);
  EXPECT_FALSE(info.legalCopyright);
  EXPECT_FALSE(info.originalFilename);
}

TEST(VersionResource, KeysCompareWithoutCase) {
  std::string_view value;
  bool isText = false;
  // Case is ignored at every level of the key path, and a string-table value is reported as text.
  ASSERT_TRUE(kvpe::QueryVersionValue(GoodBlock(), {"stringfileinfo", "040904B0", "PRODUCTNAME"}, value, isText));
  EXPECT_TRUE(isText);
  // A table key that is not in the block makes the query fail.
  EXPECT_FALSE(kvpe::QueryVersionValue(GoodBlock(), {"StringFileInfo", "04090000"}, value, isText));
}

TEST(VersionResource, DamagedBlocksFailCleanly) {
  struct Case {
    const char* what;
    std::uint64_t at;  // where a 16-bit field is overwritten
    std::uint16_t value;
  };
  // Each case breaks one size or key field, by the offsets above: for example 0xFFFF at offset 0
  // claims a root longer than the whole block, and 0xFFF0 at 92 lets StringFileInfo run past the
  // root that holds it.
  const std::vector<Case> cases = {
      {"root length zero", 0, 0},
      {"root length shorter than its header", 0, 5},
      {"root length past the end", 0, 0xFFFF},
      {"root key without terminator", 0, 20},
      {"root key not VS_VERSION_INFO", 6, 'W'},
      {"fixed info shorter than its structure", 2, 40},
      {"fixed info past its node", 2, 0xFFFF},
      {"fixed info signature", 40, 0x1234},
      {"StringFileInfo length zero", 92, 0},
      {"StringFileInfo past its parent", 92, 0xFFF0},
      {"VarFileInfo past its parent", 296, 200},
      {"Translation value past its node", 330, 0xFFFF},
      {"Translation value too short", 330, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string block = GoodBlock();
    ASSERT_TRUE(kvbytes::SetU16(block, c.at, c.value));
    kvplatform::FileVersionInfo info;
    // The field is pre-set before the parse, so a failed parse is shown to write nothing,
    // including no partial result.
    info.productName = "kept";
    EXPECT_FALSE(kvplatform::ParseVersionBlock(block, info));
    EXPECT_EQ(info.productName, "kept");
  }
}

// A text value whose declared length runs past its node is cut at the node's end, as some
// writers count it in bytes; a damaged entry hides only itself and what follows it.
TEST(VersionResource, DamagedStringEntries) {
  struct Case {
    const char* what;
    std::uint64_t at;
    std::uint16_t value;
    std::optional<std::string> company, product;
  };
  // Unlike the cases above, these must still parse; 154 is CompanyName's value length, so both an
  // over-long count in units and one past the node still give the full text, while damage at 252
  // loses only ProductName, the last entry.
  const std::vector<Case> cases = {
      {"value length counted in bytes", 154, 20, "Kel & Vox", "Caf\xC3\xA9"},
      {"value length past the node", 154, 0xFFFF, "Kel & Vox", "Caf\xC3\xA9"},
      {"value without terminator, the rest then misread", 152, 48, "Kel & Vo", std::nullopt},
      {"string table length shorter than its header", 128, 3, std::nullopt, std::nullopt},
      {"last entry past the table", 252, 60, "Kel & Vox", std::nullopt},
      {"first entry length zero", 152, 0, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string block = GoodBlock();
    ASSERT_TRUE(kvbytes::SetU16(block, c.at, c.value));
    kvplatform::FileVersionInfo info;
    ASSERT_TRUE(kvplatform::ParseVersionBlock(block, info));
    EXPECT_EQ(info.companyName, c.company);
    EXPECT_EQ(info.productName, c.product);
  }
}

TEST(VersionResource, EveryTruncationFails) {
  const std::string block = GoodBlock();
  // Sizes run from 0 to one byte short of the full block, so every strict prefix is tried.
  for (std::size_t size = 0; size < block.size(); ++size) {
    kvplatform::FileVersionInfo info;
    EXPECT_FALSE(kvplatform::ParseVersionBlock(std::string_view(block).substr(0, size), info)) << size;
  }
}

// Wine's own programs carry version resources: 64-bit (PE32+) and 32-bit (PE32) images.
std::vector<std::string> WineImages() {
  const std::vector<std::string> candidates = {
#ifdef _WIN32
      "C:\\windows\\system32\\explorer.exe",
#else
      "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/explorer.exe",
      "/usr/lib/i386-linux-gnu/wine/i386-windows/explorer.exe",
      "/usr/lib/wine/x86_64-windows/explorer.exe",
      "/usr/lib/wine/i386-windows/explorer.exe",
#endif
  };
  // Only readable candidates are kept, so the list is empty on machines without Wine and the tests
  // that use it skip.
  std::vector<std::string> present;
  for (const std::string& path : candidates) {
    if (kvplatform::CanRead(path)) present.push_back(path);
  }
  return present;
}

TEST(VersionResource, RealImages) {
  const std::vector<std::string> images = WineImages();
  if (images.empty()) GTEST_SKIP() << "no Wine images here";
  for (const std::string& path : images) {
    SCOPED_TRACE(path);
    KVVersion version;
    ASSERT_TRUE(version.ReadFromFile(path));
    EXPECT_EQ(version.description, "Wine Explorer");
    EXPECT_EQ(version.originalFilename, "explorer.exe");
    EXPECT_EQ(version.productName, "Wine");
    EXPECT_EQ(version.companyName, "Microsoft Corporation");
    EXPECT_NE(version.legalCopyright.find("Wine project authors"), std::string::npos);

    // The fixed info agrees with the FileVersion text the same resource holds.
    const std::string image = TempFolder::Read(path);
    std::string_view block, text;
    bool isText = false;
    ASSERT_TRUE(kvpe::FindVersionResource(image, block));
    // The table key is given in lower case here, which also relies on the case-insensitive match
    // tested above.
    ASSERT_TRUE(kvpe::QueryVersionValue(block, {"StringFileInfo", "040904b0", "FileVersion"}, text, isText));
    std::string fileVersion;
    // The value is UTF-16LE, so taking every other byte up to the first NUL keeps the low byte of
    // each code unit, which is enough for an ASCII version string: bytes '1',0,'.',0,'0',0 give
    // "1.0". The check i + 1 < size makes sure both bytes of a unit exist.
    for (std::size_t i = 0; i + 1 < text.size() && text[i] != '\0'; i += 2) fileVersion.push_back(text[i]);
    EXPECT_EQ(version.fileVersionText, fileVersion);
  }
}

// Cut anywhere, an image either still holds its whole version resource or reads as having
// none; nothing is read outside the bytes given.
TEST(VersionResource, TruncatedRealImages) {
  const std::vector<std::string> images = WineImages();
  if (images.empty()) GTEST_SKIP() << "no Wine images here";
  const std::string image = TempFolder::Read(images.front());
  std::string_view whole;
  ASSERT_TRUE(kvpe::FindVersionResource(image, whole));
  // The offset of the block inside the image plus its length gives the first byte past the version
  // resource, which is the smallest prefix still able to hold all of it.
  const std::size_t end = static_cast<std::size_t>(whole.data() - image.data()) + whole.size();
  // Every size is tried up to 4096, then steps of 509 keep a large image down to a manageable
  // number of parses.
  for (std::size_t size = 0; size < image.size(); size += size < 4096 ? 1 : 509) {
    std::string_view block;
    const bool found = kvpe::FindVersionResource(std::string_view(image).substr(0, size), block);
    EXPECT_EQ(found, size >= end) << size;
    if (found) {
      // A prefix that holds the resource must yield exactly the same bytes at the same place as
      // the whole image does.
      EXPECT_EQ(block, whole);
    }
  }
}

#ifdef _WIN32
// The portable reader and VERSION.dll agree on the same files.
TEST(VersionResource, AgreesWithVersionDll) {
  const std::vector<std::string> images = WineImages();
  if (images.empty()) GTEST_SKIP() << "no Wine images here";
  for (const std::string& path : images) {
    SCOPED_TRACE(path);
    kvplatform::FileVersionInfo system, ours;
    // The system reader supplies the reference values; the portable path then finds and parses the
    // same file's block itself.
    ASSERT_TRUE(kvplatform::ReadFileVersionInfo(path, system));
    const std::string image = TempFolder::Read(path);
    std::string_view block;
    ASSERT_TRUE(kvpe::FindVersionResource(image, block));
    ASSERT_TRUE(kvplatform::ParseVersionBlock(block, ours));
    EXPECT_EQ(ours.fileVersionMS, system.fileVersionMS);
    EXPECT_EQ(ours.fileVersionLS, system.fileVersionLS);
    EXPECT_EQ(ours.productVersionMS, system.productVersionMS);
    EXPECT_EQ(ours.productVersionLS, system.productVersionLS);
    EXPECT_EQ(ours.companyName, system.companyName);
    EXPECT_EQ(ours.fileDescription, system.fileDescription);
    EXPECT_EQ(ours.legalCopyright, system.legalCopyright);
    EXPECT_EQ(ours.originalFilename, system.originalFilename);
    EXPECT_EQ(ours.productName, system.productName);
  }
}
#endif

}  // namespace
