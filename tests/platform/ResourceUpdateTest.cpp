/*
 * Tests the resource-stamping calls: the one-shot UpdateSingleResource, and the
 * BeginResourceUpdate, UpdateResourceEntry and EndResourceUpdate sequence that gathers several
 * entries into one update held by a ResourceUpdate handle. A file that is not an image, a missing
 * file and an empty handle must all fail without changing anything on disk. On POSIX a built PE
 * image is stamped and then parsed back with the pe resource reader. On Windows a copy of the
 * running test program is stamped and read back through the loader. Both sides look entries up in
 * language 1033.
 */
#include "platform/ResourceUpdate.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/Platform.h"
#ifndef _WIN32
#include "pe/ResourceImage.h"
#include "pe/ResourceSection.h"
#include "tests/packaging/PeFixture.h"
#endif
#include "tests/common/TempFolder.h"

#ifdef _WIN32
#include <windows.h>

#include "common/Text.h"
#endif

using kvtest::TempFolder;

namespace {

constexpr std::uint16_t kRcData = 10;
const std::string kBytes = "resource bytes \x01\x02\x03";

// Narrows a string's size to the std::uint32_t byte count the update calls are given; the test
// strings are far too short to lose anything in the cast.
std::uint32_t Size(const std::string& bytes) { return static_cast<std::uint32_t>(bytes.size()); }

TEST(ResourceUpdate, NotAnExecutableIsLeftAlone) {
  TempFolder temp;
  const std::string path = temp / "notes.txt";
  const std::string text = "MZ-less text, not an image\n";
  TempFolder::Write(path, text);
  // Both a readable non-image and a path that does not exist are refused.
  EXPECT_FALSE(kvplatform::UpdateSingleResource(path, kRcData, 1, kBytes.data(), Size(kBytes)));
  EXPECT_FALSE(kvplatform::UpdateSingleResource(temp / "missing.exe", kRcData, 1, kBytes.data(), Size(kBytes)));
  // The refused text file is unchanged byte for byte, and the refused missing path was not created
  // as a side effect.
  EXPECT_EQ(TempFolder::Read(path), text);
  EXPECT_FALSE(TempFolder::Exists(temp / "missing.exe"));
}

TEST(ResourceUpdate, EmptyUpdateFails) {
  // A default-constructed handle holds no update, so adding to it and ending it must both report
  // failure.
  kvplatform::ResourceUpdate none;
  EXPECT_FALSE(kvplatform::UpdateResourceEntry(none, kRcData, "name", kBytes.data(), Size(kBytes)));
  EXPECT_FALSE(kvplatform::EndResourceUpdate(none, false));
}

#ifndef _WIN32
// POSIX has a resource writer of its own (pe/ResourceImage, tested in depth by
// tests/pe/ResourceWriterTest.cpp): stamps reach the image and read back, and a file
// that is not an image is left alone.
TEST(ResourceUpdate, PosixStampsAnImage) {
  TempFolder temp;
  const std::string path = temp / "image.exe";
  // An in-memory image is written as the file to stamp, and its bytes are kept so its untouched
  // sections can be compared afterwards.
  const std::string bytes = kvtest::PeFixture::Contiguous(false, 3).Bytes();
  TempFolder::Write(path, bytes);
  const std::string second = "second";
  // The two calls cover both key forms in both places: a numeric type with a string name, then a
  // string type with a numeric name.
  ASSERT_TRUE(kvplatform::UpdateSingleResource(path, kRcData, "logo.bmp", kBytes.data(), Size(kBytes)));
  ASSERT_TRUE(kvplatform::UpdateSingleResource(path, "KV_DATA", 111, second.data(), Size(second)));
  const std::string stamped = TempFolder::Read(path);
  kvpe::ResourceImage image;
  kvpe::ResourceSection resources;
  // The stamped file must still parse as an image before its resource directory is read back.
  ASSERT_TRUE(image.Parse(stamped));
  ASSERT_TRUE(image.ReadResources(resources));
  using Key = kvpe::ResourceSection::Key;
  // Names are stored in upper case, as UpdateResourceW stores them.
  const auto* logo = resources.Find(Key::Id(kRcData), Key::Name(u"LOGO.BMP"), 1033);
  const auto* data = resources.Find(Key::Name(u"KV_DATA"), Key::Id(111), 1033);
  ASSERT_NE(logo, nullptr);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(logo->data, kBytes);
  EXPECT_EQ(data->data, second);
  // The sections before the new one are where they were.
  EXPECT_EQ(stamped.substr(0x400, 0x800), bytes.substr(0x400, 0x800));
}
#else

// A copy of this test program to stamp resources into.
class ResourceUpdateOnImage : public testing::Test {
protected:
  // Each test stamps its own fresh copy of the test program, so the running executable is never
  // written to and tests do not see one another's stamps.
  void SetUp() override { ASSERT_TRUE(kvplatform::CopyFileOverwrite(kvplatform::ExecutablePath(), image)); }

  // The resource's bytes as the loader finds them in language 1033; "<none>" when absent.
  std::string Find(LPCWSTR type, LPCWSTR name) const {
    const kvtext::WideString path = kvtext::Utf8ToWide(image);
    // As a data file the image is only mapped for resource lookup and none of its code runs; a
    // load failure returns its own marker so it cannot be confused with a missing resource.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return "<cannot load>";
    std::string bytes = "<none>";
    if (HRSRC found = FindResourceExW(module, type, name, 1033)) {
      HGLOBAL loaded = LoadResource(module, found);
      const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
      // Resource data is not terminated, so SizeofResource supplies the length; assign copies the
      // bytes, so the string stays valid after FreeLibrary unmaps the module.
      if (data != nullptr) bytes.assign(data, SizeofResource(module, found));
    }
    FreeLibrary(module);
    return bytes;
  }

  TempFolder temp;
  // Declared after temp because its initializer reads temp, and members are initialized in
  // declaration order.
  const std::string image = temp / "stamped.exe";
};

TEST_F(ResourceUpdateOnImage, SingleResourcesByNameAndId) {
  const std::string second = "second";
  ASSERT_TRUE(kvplatform::UpdateSingleResource(image, kRcData, "logo.bmp", kBytes.data(), Size(kBytes)));
  ASSERT_TRUE(kvplatform::UpdateSingleResource(image, "KV_DATA", 111, second.data(), Size(second)));
  EXPECT_EQ(Find(MAKEINTRESOURCEW(kRcData), L"logo.bmp"), kBytes);
  EXPECT_EQ(Find(L"KV_DATA", MAKEINTRESOURCEW(111)), second);
}

TEST_F(ResourceUpdateOnImage, SeveralEntriesInOneUpdate) {
  kvplatform::ResourceUpdate update = kvplatform::BeginResourceUpdate(image);
  ASSERT_TRUE(update);
  EXPECT_TRUE(kvplatform::UpdateResourceEntry(update, kRcData, 1, "one", 3));
  EXPECT_TRUE(kvplatform::UpdateResourceEntry(update, kRcData, 2, "two!", 4));
  EXPECT_TRUE(kvplatform::EndResourceUpdate(update, false));
  // A successful EndResourceUpdate empties the handle, so it tests false afterwards.
  EXPECT_FALSE(update);
  EXPECT_EQ(Find(MAKEINTRESOURCEW(kRcData), MAKEINTRESOURCEW(1)), "one");
  EXPECT_EQ(Find(MAKEINTRESOURCEW(kRcData), MAKEINTRESOURCEW(2)), "two!");
}

// One update is ended with discard set to true and the other is dropped at scope exit without
// ending it; the file must come out identical in both cases.
TEST_F(ResourceUpdateOnImage, DiscardedOrAbandonedUpdateChangesNothing) {
  const std::string before = TempFolder::Read(image);
  {
    kvplatform::ResourceUpdate update = kvplatform::BeginResourceUpdate(image);
    ASSERT_TRUE(update);
    EXPECT_TRUE(kvplatform::UpdateResourceEntry(update, kRcData, 3, "gone", 4));
    EXPECT_TRUE(kvplatform::EndResourceUpdate(update, true));
  }
  {
    kvplatform::ResourceUpdate update = kvplatform::BeginResourceUpdate(image);
    ASSERT_TRUE(update);
    EXPECT_TRUE(kvplatform::UpdateResourceEntry(update, kRcData, 4, "gone", 4));
  }
  // Comparing the whole file catches any partial write, not only the entries that were added.
  EXPECT_EQ(TempFolder::Read(image), before);
  EXPECT_EQ(Find(MAKEINTRESOURCEW(kRcData), MAKEINTRESOURCEW(3)), "<none>");
}
#endif

}  // namespace
