/*
 * Exercises kvversionform, which saves a fixed array of version fields as XML and loads it back.
 * The first four entries are the Release, Major, Minor and Build numbers, written inside
 * FixedFileVersion, and the rest are text fields such as the company name. Load and Save return
 * false on failure and can report why through an optional string, and NumberRefusal checks the
 * four numbers before Save writes anything.
 */
#include "resedit/VersionForm.h"

#include <gtest/gtest.h>

#include "../common/TempFolder.h"

namespace {

using kvtest::TempFolder;
using kvversionform::Values;

TEST(VersionForm, ValuesWithMarkupCharactersAndUtf8RoundTrip) {
  TempFolder folder;
  const std::string path = folder / "version.xml";
  // Build is left empty to show that an empty field is written as a self-closing element and read
  // back as empty.
  const Values written = {"2", "10", "0", "",
                          "Smith & Sons <Ltd>",
                          "A \"quoted\" tool; 'apostrophes' too",
                          "M\xC3\xBCller \xE2\x80\x94 Stra\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC",
                          "\xC2\xA9 2026 Smith & Sons",
                          "Demo.exe"};
  ASSERT_TRUE(kvversionform::Save(path, written));

  const std::string file = TempFolder::Read(path);
  // Markup characters are escaped on save and unescaped on load, so the round trip below compares
  // equal.
  EXPECT_NE(file.find("<CompanyName>Smith &amp; Sons &lt;Ltd&gt;</CompanyName>"), std::string::npos) << file;
  EXPECT_NE(file.find("<Build/>"), std::string::npos) << file;
  EXPECT_NE(file.find(written[6]), std::string::npos) << "UTF-8 is written as it is: " << file;
  EXPECT_NE(file.find("<FixedFileVersion><Release>2</Release><Major>10</Major><Minor>0</Minor><Build/>"
                      "</FixedFileVersion>"),
            std::string::npos)
      << file;

  Values read;
  ASSERT_TRUE(kvversionform::Load(path, read));
  EXPECT_EQ(read, written);
}

TEST(VersionForm, AMissingFileGivesEmptyFieldsAndSavingCreatesIt) {
  TempFolder folder;
  const std::string path = folder / "version.xml";
  Values read;
  read[0] = "left over";
  std::string why = "left over";
  // Load clears every field and the reason before reading, so the leftover values vanish even
  // though the file is absent.
  EXPECT_FALSE(kvversionform::Load(path, read, &why));
  EXPECT_EQ(read, Values{});
  EXPECT_EQ(why, "") << "a missing file is no fault";
  ASSERT_TRUE(kvversionform::Save(path, read));
  EXPECT_TRUE(kvversionform::Load(path, read));
  EXPECT_EQ(read, Values{});
}

TEST(VersionForm, AFileThatIsNotXmlGivesEmptyFieldsAndSaysSo) {
  TempFolder folder;
  const std::string path = folder / "version.xml";
  // The first text never closes its elements and the second has a bare ampersand; both are refused
  // with the same reason.
  for (const char* text : {"<Version><CompanyName>unterminated", "<Version><CompanyName>A & B</CompanyName></Version>"}) {
    TempFolder::Write(path, text);
    Values read;
    std::string why;
    EXPECT_FALSE(kvversionform::Load(path, read, &why));
    EXPECT_EQ(read, Values{});
    EXPECT_EQ(why, "its text could not be parsed as XML") << text;
  }
}

TEST(VersionForm, AFailedSaveSaysWhy) {
  TempFolder folder;
  // The target sits in a subfolder that was never created, so the write itself fails.
  const std::string missingFolder = folder / "gone" + kvplatform::kPathSeparator + "version.xml";
  std::string why;
  EXPECT_FALSE(kvversionform::Save(missingFolder, Values{}, &why));
  EXPECT_FALSE(why.empty());

}

// Each version number is empty or a whole number a file version holds (16 bits).
TEST(VersionForm, NumbersOutsideSixteenBitsAreRefusedAndNotWritten) {
  const struct {
    const char* number;
    bool accepted;
  } cases[] = {{"", true},       {"0", true},       {"65535", true},  {"0065535", true}, {"65536", false},
               {"99999", false}, {"4294967297", false}, {"1a", false}, {"-1", false},     {" 1", false}};
  for (const auto& c : cases) {
    Values values;
    values[3] = c.number;
    const std::string refusal = kvversionform::NumberRefusal(values);
    EXPECT_EQ(refusal.empty(), c.accepted) << c.number << ": " << refusal;
    if (!c.accepted) {
      EXPECT_EQ(refusal, std::string("the Build number \"") + c.number + "\" is not a whole number from 0 to 65535");
    }
  }
  TempFolder folder;
  const std::string path = folder / "version.xml";
  // The file already holding other text shows that a refused number stops Save before it touches
  // the file.
  TempFolder::Write(path, "kept");
  Values values;
  values[0] = "70000";
  std::string why;
  EXPECT_FALSE(kvversionform::Save(path, values, &why));
  EXPECT_EQ(why, "the Release number \"70000\" is not a whole number from 0 to 65535");
  EXPECT_EQ(TempFolder::Read(path), "kept");
}

}  // namespace
